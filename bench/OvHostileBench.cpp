// SPDX-License-Identifier: MIT
// Inputs made to be slow or large, each beside an input of a tenth of its size or
// of the same size in a friendly order, so that the ratio shows whether the cost
// grows linearly:
// - PLY headers with 40,000 elements and with 200,000 properties, against 4,000
//   and 20,000 (a linear parser takes about ten times as long);
// - an OBJ group of 30,000 vertices whose parent vertex numbers come in an order
//   crafted to make a group's index map change its form on every other vertex,
//   against the same numbers shuffled (about the same time when linear);
// - an OBJ of 1,000,000 groups of one triangle each, against 100,000: heap bytes
//   per group beyond what the same file costs read into one mesh, and the time
//   to write those groups as OBJ, VRML and Open Inventor (about ten times as
//   long when linear).
// Every figure comes from a process of its own. With --before, each measurement
// is also run by another build of this benchmark (say, of the previous commit),
// side by side. Prints figures and ratios; asserts nothing.
//
//   ov_hostile_bench [--before <other ov_hostile_bench>] [folder]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "OvBenchSpawn.h"
#include "OvBenchUtil.h"
#include "OvMeshIvFiler.h"
#include "OvMeshObjFiler.h"
#include "OvMeshPlyFiler.h"
#include "OvMeshVrmlFiler.h"

namespace {

void WriteText(const std::string& path, const std::string& text)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

// A PLY header of `count` empty elements, or of one element with `count`
// properties; x, y and z come last, so the filer looks through all of them.
std::string PlyHeader(size_t count, bool manyElements)
{
    std::string text = "ply\nformat ascii 1.0\n";
    if (manyElements) {
        for (size_t i = 0; i < count; ++i)
            text += "element e" + std::to_string(i) + " 0\nproperty float v\n";
        text += "element vertex 0\n";
    } else {
        text += "element vertex 0\n";
        for (size_t i = 0; i < count; ++i)
            text += "property float p" + std::to_string(i) + "\n";
    }
    return text + "property float x\nproperty float y\nproperty float z\nend_header\n";
}

// Parent vertex numbers in the order that made the earlier index map change form
// at every other insert: after 1,024 dense numbers, a number just beyond four per
// entry (the map left its array form) alternates with the smallest unused one
// (which brought it back).
std::vector<size_t> CraftedOrder(size_t count)
{
    std::vector<size_t> keys;
    std::set<size_t> taken;
    size_t smallest = 0;
    const auto take = [&](size_t key) {
        keys.push_back(key);
        taken.insert(key);
        while (taken.count(smallest) != 0)
            ++smallest;
    };
    while (keys.size() < std::min<size_t>(count, 1024))
        take(smallest);
    while (keys.size() < count) {
        size_t high = 4 * (keys.size() + 1);
        while (taken.count(high) != 0)
            ++high;
        take(high);
        if (keys.size() < count)
            take(smallest);
    }
    return keys;
}

// An OBJ file whose one group uses the given parent vertex numbers in that order,
// three per face; every vertex of the file is a point of its own.
std::string GroupObj(const std::vector<size_t>& keys)
{
    const size_t vertexCount = *std::max_element(keys.begin(), keys.end()) + 1;
    std::string text;
    for (size_t i = 0; i < vertexCount; ++i)
        text += "v " + std::to_string(i) + " " + std::to_string(i % 7) + " 0\n";
    text += "g crafted\n";
    for (size_t k = 0; k + 2 < keys.size(); k += 3)
        text += "f " + std::to_string(keys[k] + 1) + " " + std::to_string(keys[k + 1] + 1) + " " +
            std::to_string(keys[k + 2] + 1) + "\n";
    return text;
}

std::string TinyGroupsObj(size_t groups)
{
    std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    for (size_t i = 0; i < groups; ++i)
        text += "g g" + std::to_string(i) + "\nf 1 2 3\n";
    return text;
}

int WriteFiles(const std::string& folder)
{
    WriteText(folder + "/elements-40000.ply", PlyHeader(40000, true));
    WriteText(folder + "/elements-4000.ply", PlyHeader(4000, true));
    WriteText(folder + "/properties-200000.ply", PlyHeader(200000, false));
    WriteText(folder + "/properties-20000.ply", PlyHeader(20000, false));
    std::vector<size_t> keys = CraftedOrder(30000);
    WriteText(folder + "/group-crafted.obj", GroupObj(keys));
    std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
    WriteText(folder + "/group-shuffled.obj", GroupObj(keys));
    WriteText(folder + "/groups-1000000.obj", TinyGroupsObj(1000000));
    WriteText(folder + "/groups-100000.obj", TinyGroupsObj(100000));
    return 0;
}

// One reading in this process; prints "<seconds> <heap bytes in use after it> <groups>".
int Measure(const std::string& kind, const std::string& path)
{
    OvMeshModel model;
    const double heapBefore = BenchHeapMegabytes();
    double seconds = -1;
    try {
        if (kind == "ply")
            seconds = BenchSeconds([&] { OvMeshPlyFiler().ReadMesh(path, model.mesh); });
        else if (kind == "groups")
            seconds = BenchSeconds([&] { OvMeshObjFiler().ReadGroups(path, model); });
        else if (kind == "write-obj" || kind == "write-vrml" || kind == "write-iv") {
            // The groups are read first; only the writing is timed.
            OvMeshObjFiler().ReadGroups(path, model);
            std::unique_ptr<OvMeshFiler> writer;
            if (kind == "write-obj")
                writer = std::make_unique<OvMeshObjFiler>();
            else if (kind == "write-vrml")
                writer = std::make_unique<OvMeshVrmlFiler>();
            else
                writer = std::make_unique<OvMeshIvFiler>();
            const std::string out = path + ".written";
            seconds = BenchSeconds([&] { writer->WriteGroups(model, out); });
            std::filesystem::remove(out);
        } else
            seconds = BenchSeconds([&] { OvMeshObjFiler().ReadMesh(path, model.mesh); });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
        return 1;
    }
    const double heapBytes = (BenchHeapMegabytes() - heapBefore) * 1024.0 * 1024.0;
    std::printf("%.6f %.0f %zu\n", seconds, heapBytes, model.groups.size());
    return 0;
}

struct Figures
{
    double seconds = -1;
    double heapBytes = 0;
    double groups = 0;
    double peakMegabytes = -1;
};

Figures Run(const std::string& program, const std::string& kind, const std::string& path)
{
    Figures f;
    const OvBenchRun run = BenchSpawnBestOf3({program, "--measure", kind, path});
    if (run.seconds < 0 || std::sscanf(run.output.c_str(), "%lf %lf %lf", &f.seconds, &f.heapBytes, &f.groups) != 3)
        return Figures {};
    f.peakMegabytes = run.peakMegabytes;
    return f;
}

void TimePair(const char* name, const std::vector<std::string>& programs, const std::vector<std::string>& labels,
              const std::string& kind, const std::string& large, const std::string& small, const char* against)
{
    for (size_t p = 0; p < programs.size(); ++p) {
        const Figures a = Run(programs[p], kind, large);
        const Figures b = Run(programs[p], kind, small);
        if (a.seconds < 0 || b.seconds < 0) {
            std::printf("%-34s %-7s failed\n", name, labels[p].c_str());
            continue;
        }
        std::printf("%-34s %-7s %8.3f s against %8.3f s %s: ratio %6.1fx\n", name, labels[p].c_str(), a.seconds,
                    b.seconds, against, a.seconds / b.seconds);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> child = BenchChildRole(argc, argv, Measure, WriteFiles))
        return *child;

    std::vector<std::string> programs = {BenchSelf()};
    std::vector<std::string> labels = {"this"};
    int first = 1;
    if (argc >= 3 && std::strcmp(argv[1], "--before") == 0) {
        programs.push_back(argv[2]);
        labels.push_back("before");
        first = 3;
    }
    const bool ownFolder = argc > first;
    char* folderArgs[2] = {argv[0], ownFolder ? argv[first] : nullptr};
    const std::string folder = BenchWorkFolder(ownFolder ? 2 : 1, folderArgs);
    if (folder.empty())
        return 1;
    BenchSpawn({programs[0], "--write", folder});

    TimePair("PLY header, elements", programs, labels, "ply", folder + "/elements-40000.ply",
             folder + "/elements-4000.ply", "(40k vs 4k elements, linear: 10x)");
    TimePair("PLY header, properties", programs, labels, "ply", folder + "/properties-200000.ply",
             folder + "/properties-20000.ply", "(200k vs 20k, linear: 10x)");
    TimePair("OBJ group of 30k vertices", programs, labels, "groups", folder + "/group-crafted.obj",
             folder + "/group-shuffled.obj", "(crafted order vs shuffled, linear: 1x)");

    for (size_t p = 0; p < programs.size(); ++p) {
        for (const char* size : {"1000000", "100000"}) {
            const std::string path = folder + "/groups-" + size + ".obj";
            const Figures groups = Run(programs[p], "groups", path);
            const Figures mesh = Run(programs[p], "mesh", path);
            if (groups.seconds < 0 || mesh.seconds < 0 || groups.groups <= 0) {
                std::printf("%-34s %-7s failed\n", "tiny OBJ groups", labels[p].c_str());
                continue;
            }
            std::printf("%-34s %-7s %8.3f s, peak %7.1f MB, %6.0f bytes per group beyond the mesh"
                        " (file %.1f MB)\n",
                        (std::string(size) + " groups of one triangle").c_str(), labels[p].c_str(), groups.seconds,
                        groups.peakMegabytes, (groups.heapBytes - mesh.heapBytes) / groups.groups,
                        std::filesystem::file_size(path) / 1e6);
        }
    }
    std::printf("(goal: under 200 bytes per group beyond its facets)\n");
    for (const char* kind : {"write-obj", "write-vrml", "write-iv"})
        TimePair(kind, programs, labels, kind, folder + "/groups-1000000.obj", folder + "/groups-100000.obj",
                 "(1M vs 100k groups, linear: 10x)");
    if (!ownFolder)
        std::filesystem::remove_all(folder);
    return 0;
}
