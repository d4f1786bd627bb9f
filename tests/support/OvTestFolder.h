// SPDX-License-Identifier: MIT
// A private temporary folder per test, and whole-file reads and writes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// A fresh folder under the temporary folder, removed with its contents when the
// object goes.
class OvTestFolder
{
public:
    OvTestFolder();
    ~OvTestFolder();
    OvTestFolder(const OvTestFolder&) = delete;
    OvTestFolder& operator=(const OvTestFolder&) = delete;

    // The path of name inside the folder.
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    // Writes the bytes as the file name in the folder; its path.
    std::string Write(const std::string& name, std::string_view bytes) const;
    // The names of the entries in the folder, sorted.
    std::vector<std::string> Entries() const;

    std::string path; // without a trailing "/"
};

// A test with a private folder of its own.
class OvFolderTest : public testing::Test
{
protected:
    OvTestFolder folder;
};

// A shell script (the body follows "#!/bin/sh") named name in the folder,
// runnable by its owner and group; its path.
std::string WriteScript(const OvTestFolder& folder, const std::string& name, const std::string& body);

// The names in the program's private temporary folder (GetTempFolder), for
// checking that a run left nothing behind there.
std::set<std::string> TempFolderEntries();

// Writes the bytes as the whole file (a failure is a test failure).
void WriteFileBytes(const std::string& path, std::string_view bytes);
// The whole file; empty when it can't be read.
std::string ReadFileBytes(const std::string& path);
// True for an existing regular file.
bool FileExists(const std::string& path);

// UTF-16 bytes of an ASCII text, with its byte-order mark first.
std::string Utf16Bytes(const std::u16string& text, bool bigEndian = false);
