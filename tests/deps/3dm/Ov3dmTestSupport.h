// SPDX-License-Identifier: MIT
// Shared by the 3DM tests: the real files, a temporary folder per test and the
// independent reader (rhino3dm run with node).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "OvRunProgram.h"
#include "OvTestFolder.h"

namespace ov3dmtest {

namespace fs = std::filesystem;

// Root of the 3DM fixtures, below the folder the build passes in OV_TEST_FIXTURES_DIR.
inline fs::path FixturesDir()
{
    return fs::path(OV_TEST_FIXTURES_DIR) / "3dm";
}

// Every real .3dm file, sorted; fails the test when the folder is missing.
inline std::vector<std::string> FixtureFiles()
{
    std::vector<std::string> files;
    std::error_code ec;
    // The error_code overloads stop the walk at the first error instead of throwing. The extension
    // test is exact, so only lower-case ".3dm" names are taken.
    for (fs::recursive_directory_iterator it(FixturesDir(), ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".3dm")
            files.push_back(it->path().string());
    // Directory order is unspecified, so sorting gives the same list on every run.
    std::sort(files.begin(), files.end());
    return files;
}

inline std::string Fixture(const std::string& relative)
{
    return (FixturesDir() / relative).string();
}

// The bytes of a text and back, for the library's byte-vector interfaces.
inline std::vector<uint8_t> AsBytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

inline std::string AsText(const std::vector<uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// One "layer" line of the probe: index, the two flags as 0 or 1, four colour components, then the
// name to the end of the line.
struct RhinoLayer
{
    int index = 0;
    bool visible = false, locked = false;
    int r = 0, g = 0, b = 0, a = 0;
    std::string name;
};

// One "object" line: a type word, the layer index and the mesh counts.
struct RhinoObject
{
    std::string type;
    int layer = 0;
    size_t vertices = 0, faces = 0, quads = 0;
};

// readable stays false for files the probe reports as "unreadable"; a "file" line sets it for the
// rest.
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
    const fs::path folder = OV_TEST_RHINO3DM_DIR;
    // Without the package the probe is not run and an empty output is returned, so parsers see no
    // lines.
    if (!fs::exists(folder / "node_modules" / "rhino3dm" / "package.json")) {
        ADD_FAILURE() << "rhino3dm is missing from " << folder << ": run scripts/setup.sh (needs npm)";
        return {};
    }
    // The probe gets the package folder first, then the caller's arguments.
    std::vector<std::string> args = {"node", OV_TEST_RHINO3DM_PROBE, folder.string()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    const OvProgramRun run = OvRunProgram(args);
    // A failed run is recorded, but its output is still returned, so any lines written before the
    // failure are parsed.
    if (run.exitCode != 0)
        ADD_FAILURE() << "rhino3dm probe failed (exit " << run.exitCode << "): " << run.err;
    return run.out;
}

// rhino3dm's view of each file, by path.
inline std::map<std::string, RhinoFile> RhinoSummary(const std::vector<std::string>& files)
{
    std::vector<std::string> args = {"summary"};
    args.insert(args.end(), files.begin(), files.end());
    std::istringstream in(RunProbe(args));
    std::map<std::string, RhinoFile> result;
    // Points into the map. std::map never moves its entries, so the pointer stays valid while
    // later files are added.
    RhinoFile* current = nullptr;
    std::string line;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        const std::string word = line.substr(0, space);
        // Split at the first space: "layer 0 1 0 ..." gives word "layer", and a line without a
        // space leaves rest empty.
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
            // Skips the one blank after the alpha value, so getline keeps any further leading
            // blanks of the name and gives "" for an empty name.
            fields.get();
            std::getline(fields, l.name);
            current->layers.push_back(l);
        } else if (word == "object") {
            RhinoObject o;
            // Lines with other first words fall through every branch and are ignored.
            fields >> o.type >> o.layer >> o.vertices >> o.faces >> o.quads;
            current->objects.push_back(o);
        }
    }
    return result;
}

} // namespace ov3dmtest
