// SPDX-License-Identifier: MIT
// The format readers on the benchmark torus (2,000,000 triangles): binary STL
// against a bulk parse with an exact-hash weld of the same file, ASCII STL
// against `assimp info -r`, and OFF. Text files carry "%.9g" numbers so that
// every corner is the float that was written. Each reading runs in a process of
// its own, so the peak memory printed is that reading's alone; each is run
// three times, interleaved with the reading it is compared with, and the best
// time counts (the machine is shared). Prints figures; asserts nothing.
//
//   ov_formats_bench [folder]     (the files go to a temporary folder by default)
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "OvBenchSpawn.h"
#include "OvBenchTorus.h"
#include "OvBenchUtil.h"
#include "OvMeshOffFiler.h"
#include "OvMeshStlFiler.h"

namespace {

// The baseline reader: the whole file in one read, records decoded in place,
// corners welded by their exact bit pattern (open addressing), flat vectors.
size_t BulkParseExactWeld(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return 0;
    std::vector<unsigned char> bytes(std::filesystem::file_size(path));
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    if (got != bytes.size() || bytes.size() < 84)
        return 0;
    uint32_t count;
    std::memcpy(&count, bytes.data() + 80, 4);
    struct Slot
    {
        uint32_t bits[3];
        uint32_t vertex = UINT32_MAX;
    };
    size_t size = 1;
    while (size < count)
        size *= 2;
    std::vector<Slot> slots(size);
    std::vector<OvPoint3d> vertices;
    std::vector<uint32_t> corners;
    vertices.reserve(count / 2);
    corners.reserve(size_t(count) * 3);
    for (uint32_t r = 0; r < count; ++r) {
        const unsigned char* record = bytes.data() + 84 + 50 * size_t(r);
        for (int c = 0; c < 3; ++c) {
            uint32_t bits[3];
            std::memcpy(bits, record + 12 + 12 * c, 12);
            uint64_t h = (uint64_t(bits[0]) * 0x9E3779B97F4A7C15ULL) ^ (uint64_t(bits[1]) * 0xC2B2AE3D27D4EB4FULL) ^
                (uint64_t(bits[2]) * 0x165667B19E3779F9ULL);
            h ^= h >> 29;
            for (size_t s = h & (size - 1);; s = (s + 1) & (size - 1)) {
                Slot& slot = slots[s];
                if (slot.vertex == UINT32_MAX) {
                    std::memcpy(slot.bits, bits, 12);
                    slot.vertex = static_cast<uint32_t>(vertices.size());
                    OvPoint3d p;
                    std::memcpy(&p, bits, 12);
                    vertices.push_back(p);
                    corners.push_back(slot.vertex);
                    break;
                }
                if (std::memcmp(slot.bits, bits, 12) == 0) {
                    corners.push_back(slot.vertex);
                    break;
                }
            }
        }
    }
    return corners.size() / 3;
}

// One reading in this process; prints "<seconds> <facets>".
int Measure(const std::string& kind, const std::string& path)
{
    size_t facets = 0;
    const double seconds = BenchSeconds([&] {
        if (kind == "bulk") {
            facets = BulkParseExactWeld(path);
            return;
        }
        OvMesh3d mesh;
        if (kind == "off")
            OvMeshOffFiler().ReadMesh(path, mesh);
        else if (kind == "stl-binary")
            OvMeshStlBinaryFiler().ReadMesh(path, mesh);
        else
            OvMeshStlFiler().ReadMesh(path, mesh);
        facets = mesh.FacetCount();
    });
    std::printf("%.6f %zu\n", seconds, facets);
    return 0;
}

using Run = OvBenchRun;

// The best of three runs of each program, run in turn.
std::pair<Run, Run> BestOfThree(const std::vector<std::string>& first, const std::vector<std::string>& second)
{
    std::pair<Run, Run> best;
    for (int round = 0; round < 3; ++round) {
        KeepBest(best.first, BenchSpawn(first));
        KeepBest(best.second, BenchSpawn(second));
    }
    return best;
}

void WriteText(const std::string& path, const std::vector<OvTriangle3d>& triangles, bool off, const OvMesh3d& mesh)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return;
    if (off) {
        std::fprintf(file, "OFF\r\n%zu %zu 0\r\n", mesh.VertexCount(), mesh.FacetCount());
        for (size_t i = 0; i < mesh.VertexCount(); ++i) {
            const OvPoint3d& p = mesh.Vertex(i);
            std::fprintf(file, "%.9g %.9g %.9g\r\n", p.x, p.y, p.z);
        }
        for (size_t i = 0; i < mesh.FacetCount(); ++i) {
            const OvFacet& f = mesh.Facet(i);
            std::fprintf(file, "3 %u %u %u\r\n", f.v[0], f.v[1], f.v[2]);
        }
    } else {
        std::fputs("solid torus\r\n", file);
        for (const OvTriangle3d& t : triangles) {
            const OvPoint3d n = TriangleNormal(t);
            std::fprintf(file, "   facet normal %.9g %.9g %.9g\r\n      outer loop\r\n", n.x, n.y, n.z);
            for (const OvPoint3d& p : t.p)
                std::fprintf(file, "         vertex %.9g %.9g %.9g\r\n", p.x, p.y, p.z);
            std::fputs("      endloop\r\n   endfacet\r\n", file);
        }
        std::fputs("endsolid torus\r\n", file);
    }
    std::fclose(file);
}

void Report(const char* name, const Run& run, double reference, const char* goal)
{
    if (run.seconds < 0) {
        std::printf("%-28s failed\n", name);
        return;
    }
    std::printf("%-28s %7.3f s  peak %6.1f MB", name, run.seconds, run.peakMegabytes);
    if (reference > 0)
        std::printf("  ratio %.2fx %s", run.seconds / reference, goal);
    std::printf("  [%s]\n", run.output.substr(0, run.output.find('\n')).c_str());
}

} // namespace

// Writes the three files into the folder.
int WriteFiles(const std::string& folder)
{
    const std::vector<OvTriangle3d> triangles = BenchTorusTriangles();
    OvMesh3d mesh;
    AddBenchTorus(mesh);
    const std::string binaryPath = folder + "/torus-binary.stl";
    const double binaryWrite = BenchSeconds([&] { OvMeshStlFiler(OvFixedAnswer(true)).WriteMesh(mesh, binaryPath); });
    const double asciiWrite =
        BenchSeconds([&] { OvMeshStlFiler(OvFixedAnswer(false)).WriteMesh(mesh, folder + "/torus-e.stl"); });
    std::filesystem::remove(folder + "/torus-e.stl");
    const double offWrite = BenchSeconds([&] { OvMeshOffFiler().WriteMesh(mesh, folder + "/torus-g.off"); });
    std::filesystem::remove(folder + "/torus-g.off");
    WriteText(folder + "/torus-ascii.stl", triangles, false, mesh);
    WriteText(folder + "/torus.off", triangles, true, mesh);
    std::printf("benchmark torus: %zu triangles, %zu vertices\n", mesh.FacetCount(), mesh.VertexCount());
    std::printf("writers: binary STL %.3f s, ASCII STL (%%#e) %.3f s, OFF (%%g, with its edge count) %.3f s\n",
                binaryWrite, asciiWrite, offWrite);
    std::printf("files: binary STL %.1f MB, ASCII STL %.1f MB, OFF %.1f MB\n",
                std::filesystem::file_size(binaryPath) / 1e6,
                std::filesystem::file_size(folder + "/torus-ascii.stl") / 1e6,
                std::filesystem::file_size(folder + "/torus.off") / 1e6);
    return 0;
}

namespace {

// The parent: the files written and measured in children, the figures printed.
int Compare(const std::string& folder)
{
    const std::string binaryPath = folder + "/torus-binary.stl";
    const std::string asciiPath = folder + "/torus-ascii.stl";
    const std::string offPath = folder + "/torus.off";
    // Each step in a process of its own: a child's peak resident set starts from
    // its parent's, so the parent stays small.
    const std::string program = BenchSelf();
    std::fputs(BenchSpawn({program, "--write", folder}).output.c_str(), stdout);

    const auto [bulk, binary] =
        BestOfThree({program, "--measure", "bulk", binaryPath}, {program, "--measure", "stl", binaryPath});
    Report("bulk parse + exact weld", bulk, 0, "");
    Report("binary STL reader", binary, bulk.seconds, "(goal: at most 1.5x)");

    const auto [assimp, ascii] =
        BestOfThree({"assimp", "info", asciiPath, "-r"}, {program, "--measure", "stl", asciiPath});
    if (assimp.seconds >= 0) {
        std::printf("%-28s %7.3f s  peak %6.1f MB\n", "assimp info -r (ASCII STL)", assimp.seconds,
                    assimp.peakMegabytes);
    } else {
        std::printf("assimp info -r: not available\n");
    }
    Report("ASCII STL reader", ascii, assimp.seconds, "(goal: below 1x)");

    const Run off = BestOfThree({program, "--measure", "off", offPath}, {"true"}).first;
    Report("OFF reader", off, 0, "");

    std::printf("(goals: OFF below 1.4 s; every reader's peak below 250 MB)\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return BenchMain(argc, argv, Measure, WriteFiles, Compare);
}
