// SPDX-License-Identifier: MIT
// Helpers of the format tests: a temporary folder per test, whole-file reads and
// writes, small meshes, and running the independent command-line readers.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "OvMesh3d.h"
#include "OvMeshModel.h"

class OvTempFolderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ovformats-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string PathOf(const std::string& name) const { return (folder / name).string(); }

    std::filesystem::path folder;
};

inline std::string ReadFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFileText(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
}

// Runs a shell command line built by the test itself (fixed tool names and
// paths inside the test's own folder) and returns its standard output and error.
inline std::string RunCommand(const std::string& commandLine, int* exitCode = nullptr)
{
    std::string output;
    FILE* pipe = popen((commandLine + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return output;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        output.append(chunk, n);
    const int status = pclose(pipe);
    if (exitCode != nullptr)
        *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

inline bool ToolExists(const std::string& tool)
{
    return RunCommand("command -v " + tool + " >/dev/null && echo yes") == "yes\n";
}

// A closed tetrahedron with outward-facing facets: 4 vertices, 4 facets, 6 edges.
inline void AddTetrahedron(OvMesh3d& mesh, float offset = 0.0f)
{
    const OvPoint3d a {offset, 0, 0}, b {offset + 1, 0, 0}, c {offset, 1, 0}, d {offset, 0, 1};
    mesh.AddTriangle({{a, c, b}});
    mesh.AddTriangle({{a, b, d}});
    mesh.AddTriangle({{a, d, c}});
    mesh.AddTriangle({{b, c, d}});
}

inline std::vector<std::string> SplitLines(const std::string& text, const std::string& end = "\r\n")
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = text.find(end, start)) != std::string::npos; start = at + end.size())
        lines.push_back(text.substr(start, at - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

inline const char* kAssimpModels = "/usr/share/assimp/models";
