// SPDX-License-Identifier: MIT
// Helpers of the PLY and 3DS filer tests: a temporary folder per test, whole-file
// reads and writes, and the independent command-line readers.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace ply3dstest {

class FilerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ovfiler-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string PathOf(const std::string& name) const { return (folder / name).string(); }

    std::string WriteFile(const std::string& name, const std::string& bytes) const
    {
        const std::string path = PathOf(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Names in the folder (to see that no temporary file is left behind).
    size_t EntryCount() const
    {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                 std::filesystem::directory_iterator()));
    }

    std::filesystem::path folder;
};

// Standard output and error of a command line built from paths of the test's own
// temporary folder and fixed words only.
inline std::string RunTool(const std::string& commandLine)
{
    std::string output;
    FILE* pipe = popen((commandLine + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return output;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        output.append(chunk, got);
    pclose(pipe);
    return output;
}

// The number after "<label>" in a tool's report ("Faces:   12"), or -1.
inline long CountAfter(const std::string& report, const std::string& label)
{
    std::smatch match;
    if (!std::regex_search(report, match, std::regex(label + R"(\s+(\d+))")))
        return -1;
    return std::stol(match[1].str());
}

inline std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

} // namespace ply3dstest
