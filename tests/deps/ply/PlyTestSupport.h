// SPDX-License-Identifier: MIT
// Shared helpers of the PLY library tests: a temporary folder per test, whole-file
// reads and writes, and an error callback that records every message it gets.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ply.h"

namespace plytest {

// Every message the recording callback got, in order (the tests are single-threaded).
inline std::vector<std::string>& Messages()
{
    static std::vector<std::string> messages;
    return messages;
}

// Records the message and whether a handle came with it.
inline std::vector<bool>& MessageHadHandle()
{
    static std::vector<bool> handles;
    return handles;
}

inline void RecordError(p_ply ply, const char* message)
{
    Messages().emplace_back(message);
    MessageHadHandle().push_back(ply != nullptr);
}

class PlyTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Messages().clear();
        MessageHadHandle().clear();
        std::string pattern = (std::filesystem::temp_directory_path() / "ovply-XXXXXX").string();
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

    std::filesystem::path folder;
};

} // namespace plytest
