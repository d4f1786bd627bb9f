// SPDX-License-Identifier: MIT
#include "OvTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "OvPath.h"

OvTestFolder::OvTestFolder()
{
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder with mode 0700, so
    // afterwards pattern holds the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "ovtest-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a test folder in " + std::filesystem::temp_directory_path().string());
    path = pattern;
}

OvTestFolder::~OvTestFolder()
{
    // The error_code overload doesn't throw, as a destructor must not; a failed removal is
    // ignored.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string OvTestFolder::Write(const std::string& name, std::string_view bytes) const
{
    std::string file = *this / name;
    WriteFileBytes(file, bytes);
    return file;
}

std::vector<std::string> OvTestFolder::Entries() const
{
    std::vector<std::string> names;
    // Without an error_code this throws when the folder can't be read. Iteration order is
    // unspecified, hence the sort.
    for (const auto& entry : std::filesystem::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string WriteScript(const OvTestFolder& folder, const std::string& name, const std::string& body)
{
    namespace fs = std::filesystem;
    std::string path = folder / name;
    WriteFileBytes(path, "#!/bin/sh\n" + body);
    // This sets the whole mode to 0750: owner rwx, group r-x, nothing for others.
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    return path;
}

std::set<std::string> TempFolderEntries()
{
    std::set<std::string> names;
    std::error_code error;
    // With the error_code, a missing or unreadable folder gives an empty set instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(GetTempFolder(), error))
        names.insert(entry.path().filename().string());
    return names;
}

void WriteFileBytes(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the check lets a failed flush of the buffered bytes show up in the stream
    // state.
    out.close();
    if (!out.good())
        ADD_FAILURE() << "cannot write " << path;
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A stream that failed to open reads as empty, because its iterator already equals the end
    // iterator.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
}

std::string Utf16Bytes(const std::u16string& text, bool bigEndian)
{
    std::string bytes = bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE");
    for (const char16_t unit : text) {
        // Each unit is split into its low and high bytes. 'A' (0x0041) gives 41 00 after FF FE, or
        // 00 41 after FE FF when big-endian.
        const char lo = static_cast<char>(unit & 0xFF), hi = static_cast<char>(unit >> 8);
        bytes += bigEndian ? hi : lo;
        bytes += bigEndian ? lo : hi;
    }
    return bytes;
}
