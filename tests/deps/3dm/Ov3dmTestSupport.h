// SPDX-License-Identifier: MIT
// Shared by the 3DM tests: the real files, a temporary folder per test and the
// independent reader (rhino3dm run with node).
#pragma once

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace ov3dmtest {

namespace fs = std::filesystem;

inline fs::path FixturesDir()
{
    return fs::path(VELMORA_FIXTURES_DIR) / "3dm";
}

// Every real .3dm file, sorted; fails the test when the folder is missing.
inline std::vector<std::string> FixtureFiles()
{
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(FixturesDir(), ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".3dm")
            files.push_back(it->path().string());
    std::sort(files.begin(), files.end());
    return files;
}

inline std::string Fixture(const std::string& relative)
{
    return (FixturesDir() / relative).string();
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// A private folder removed with its contents when the test ends.
class TempDir
{
public:
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "ov3dm-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path = pattern;
    }
    ~TempDir()
    {
        std::error_code ec;
        if (!path.empty())
            fs::remove_all(path, ec);
    }
    std::string File(const std::string& name) const { return (fs::path(path) / name).string(); }
    std::string path;
};

struct RhinoLayer
{
    int index = 0;
    bool visible = false, locked = false;
    int r = 0, g = 0, b = 0, a = 0;
    std::string name;
};

struct RhinoObject
{
    std::string type;
    int layer = 0;
    size_t vertices = 0, faces = 0, quads = 0;
};

struct RhinoFile
{
    bool readable = false;
    int archiveVersion = 0, revision = 0, unitSystem = 0;
    double absoluteTolerance = 0, angleTolerance = 0, relativeTolerance = 0;
    std::string application, url;
    std::vector<RhinoLayer> layers;
    std::vector<RhinoObject> objects;
};

// Runs the probe script with node; its standard output. Fails the test when
// node or rhino3dm is missing or the script fails.
inline std::string RunProbe(const std::vector<std::string>& arguments)
{
    const fs::path folder = VELMORA_RHINO3DM_DIR;
    if (!fs::exists(folder / "node_modules" / "rhino3dm" / "package.json")) {
        ADD_FAILURE() << "rhino3dm is missing from " << folder << ": run scripts/setup.sh (needs npm)";
        return {};
    }
    std::vector<std::string> args = {"node", VELMORA_RHINO3DM_PROBE, folder.string()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "node", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[65536];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    if (rc != 0) {
        ADD_FAILURE() << "node could not be started";
        return {};
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        ADD_FAILURE() << "rhino3dm probe failed";
    return text;
}

// rhino3dm's view of each file, by path.
inline std::map<std::string, RhinoFile> RhinoSummary(const std::vector<std::string>& files)
{
    std::vector<std::string> args = {"summary"};
    args.insert(args.end(), files.begin(), files.end());
    std::istringstream in(RunProbe(args));
    std::map<std::string, RhinoFile> result;
    RhinoFile* current = nullptr;
    std::string line;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        const std::string word = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        std::istringstream fields(rest);
        if (word == "unreadable") {
            result[rest] = RhinoFile {};
        } else if (word == "file") {
            current = &result[rest];
            current->readable = true;
        } else if (!current) {
            continue;
        } else if (word == "model") {
            fields >> current->archiveVersion >> current->revision >> current->unitSystem >>
                current->absoluteTolerance >> current->angleTolerance >> current->relativeTolerance;
        } else if (word == "application") {
            current->application = rest;
        } else if (word == "url") {
            current->url = rest;
        } else if (word == "layer") {
            RhinoLayer l;
            fields >> l.index >> l.visible >> l.locked >> l.r >> l.g >> l.b >> l.a;
            fields.get();
            std::getline(fields, l.name);
            current->layers.push_back(l);
        } else if (word == "object") {
            RhinoObject o;
            fields >> o.type >> o.layer >> o.vertices >> o.faces >> o.quads;
            current->objects.push_back(o);
        }
    }
    return result;
}

} // namespace ov3dmtest
