// SPDX-License-Identifier: MIT
// 3DM reading and writing: the benchmark torus written by our writer and read
// back, the same mesh read by the binary STL filer for comparison, and the largest
// real files. Each step runs in its own child process so that its peak memory
// (maximum resident set) is its own; the parent allocates nothing large.
// Prints figures; asserts nothing.
//   ov3dm_bench [real 3DM files...]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "OvBenchTorus.h"
#include "OvMesh3dmFiler.h"
#include "OvMeshStlFiler.h"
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
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%-44s %8.3f s  peak %7.1f MiB  %s\n", name.c_str(), seconds, usage.ru_maxrss / 1024.0,
                    result.c_str());
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
}

long FileSize(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return -1;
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
        Measure("write binary STL, torus built first", [&](Clock::time_point& start) {
            OvMesh3d mesh;
            AddBenchTorus(mesh);
            start = Clock::now();
            const bool ok = OvMeshStlFiler(OvFixedAnswer(true)).WriteMesh(mesh, torusStl);
            return std::string(ok ? "ok, " : "FAILED, ") + std::to_string(FileSize(torusStl)) + " bytes";
        });
        Measure("read 3DM mesh object", [&](Clock::time_point&) {
            OvMesh3d mesh;
            OvMesh3dmFiler().ReadMesh(torus3dm, mesh);
            return std::to_string(mesh.FacetCount()) + " facets";
        });
        Measure("read the same mesh from binary STL", [&](Clock::time_point&) {
            OvMesh3d mesh;
            OvMeshStlFiler().ReadMesh(torusStl, mesh);
            return std::to_string(mesh.FacetCount()) + " facets, " + std::to_string(FileSize(torusStl)) + " bytes";
        });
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
