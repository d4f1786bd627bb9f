// SPDX-License-Identifier: MIT
// 3DM reading and writing: the benchmark torus written by our writer and read
// back, the same triangles read from binary STL for comparison, and the largest
// real files. Each step runs in its own child process so that its peak memory
// (maximum resident set) is its own. Prints figures; asserts nothing.
//   ov3dm_bench [real 3DM files...]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "OvBenchTorus.h"
#include "OvMesh3dmFiler.h"
#include "OvPath.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs the step in a child and prints its time (from the step's start, or from
// where it restarts the clock after its preparations) and its peak memory.
void Measure(const std::string& name, const std::function<std::string(Clock::time_point&)>& step)
{
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        auto start = Clock::now();
        const std::string result = step(start);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%-44s %8.3f s  peak %7.1f MiB  %s\n", name.c_str(), seconds, usage.ru_maxrss / 1024.0,
                    result.c_str());
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
}

// A binary STL of the triangles: 80-byte header, count, 50 bytes per facet.
void WriteBinaryStl(const std::vector<OvTriangle3d>& triangles, const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    char header[80] = {};
    std::fwrite(header, 1, 80, f);
    const auto count = static_cast<uint32_t>(triangles.size());
    std::fwrite(&count, 4, 1, f);
    for (const OvTriangle3d& t : triangles) {
        const OvPoint3d n = TriangleNormal(t);
        float record[12] = {n.x, n.y, n.z};
        for (int c = 0; c < 3; ++c) {
            record[3 + 3 * c] = t.p[c].x;
            record[4 + 3 * c] = t.p[c].y;
            record[5 + 3 * c] = t.p[c].z;
        }
        const uint16_t attributes = 0;
        std::fwrite(record, 4, 12, f);
        std::fwrite(&attributes, 2, 1, f);
    }
    std::fclose(f);
}

// What a binary STL reader does: every facet's corners through AddTriangle.
std::string ReadBinaryStl(const std::string& path)
{
    OvMesh3d mesh;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "cannot open";
    char header[80];
    uint32_t count = 0;
    if (std::fread(header, 1, 80, f) != 80 || std::fread(&count, 4, 1, f) != 1) count = 0;
    mesh.vertices.Reserve(count / 2);
    mesh.facets.Reserve(count);
    unsigned char record[50];
    for (uint32_t i = 0; i < count && std::fread(record, 1, 50, f) == 50; ++i) {
        float v[9];
        std::memcpy(v, record + 12, 36);
        mesh.AddTriangle({{{v[0], v[1], v[2]}, {v[3], v[4], v[5]}, {v[6], v[7], v[8]}}});
    }
    std::fclose(f);
    return std::to_string(mesh.FacetCount()) + " facets";
}

long FileSize(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    return size;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = GetTempFolder();
    const std::string torus3dm = folder + "torus.3dm", torusStl = folder + "torus.stl";
    {
        std::printf("benchmark torus: 1000 x 1000, 2,000,000 triangles\n");
        Measure("write 3DM (version 4), torus built first", [&](Clock::time_point& start) {
            OvMesh3d mesh;
            AddBenchTorus(mesh);
            start = Clock::now();
            const bool ok = OvMesh3dmFiler().WriteMesh(mesh, torus3dm);
            return std::string(ok ? "ok, " : "FAILED, ") + std::to_string(FileSize(torus3dm)) + " bytes";
        });
        WriteBinaryStl(BenchTorusTriangles(), torusStl);
        Measure("read 3DM mesh object", [&](Clock::time_point&) {
            OvMesh3d mesh;
            OvMesh3dmFiler().ReadMesh(torus3dm, mesh);
            return std::to_string(mesh.FacetCount()) + " facets";
        });
        Measure("read the same triangles from binary STL", [&](Clock::time_point&) { return ReadBinaryStl(torusStl); });
    }
    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        Measure("read " + GetPathTitle(path) + ".3dm", [&](Clock::time_point&) {
            OvMeshModel model;
            try {
                OvMesh3dmFiler().ReadGroups(path, model);
            } catch (const OvMeshFilerException& e) {
                return e.ErrorMessage();
            }
            return std::to_string(model.mesh.FacetCount()) + " facets, " + std::to_string(model.groups.size()) +
                   " groups, " + std::to_string(FileSize(path)) + " bytes";
        });
    }
    std::remove(torus3dm.c_str());
    std::remove(torusStl.c_str());
    return 0;
}
