// SPDX-License-Identifier: MIT
// Test helpers: a private temporary folder per test and whole-file byte access.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class OvTestFolder
{
public:
    OvTestFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ovtest.XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path = pattern + "/";
    }
    ~OvTestFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    OvTestFolder(const OvTestFolder&) = delete;
    OvTestFolder& operator=(const OvTestFolder&) = delete;

    std::string operator/(const std::string& name) const { return path + name; }

    std::string path; // ends with "/"
};

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.good())
        throw std::runtime_error("cannot write " + path);
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// UTF-16 bytes of an ASCII text, with its byte-order mark first.
inline std::string Utf16Bytes(const std::u16string& text, bool bigEndian = false)
{
    std::string bytes = bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE");
    for (const char16_t unit : text) {
        const char lo = static_cast<char>(unit & 0xFF), hi = static_cast<char>(unit >> 8);
        bytes += bigEndian ? hi : lo;
        bytes += bigEndian ? lo : hi;
    }
    return bytes;
}
