// SPDX-License-Identifier: MIT
// OBJ filer benchmark: the 1000 x 1000 torus (2,000,000 triangles) written as an
// OBJ file with "%.9g" coordinates, read into groups and into one mesh, and
// written back; assimp's raw import of the same file (`assimp info -r`) is timed
// in the same run for comparison. Every step runs in a child process of its own,
// so the peak resident memory printed is that step's alone.
//
//   usage: ov_obj_bench [rings segments]
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "OvBenchTorus.h"
#include "OvMeshObjFiler.h"
#include "OvPath.h"

namespace {

struct StepResult
{
    double seconds = -1;
    double peakMegabytes = 0;
    bool ok = false;
};

// Seconds a child measured for a part of its step, seen by the parent.
double* sharedSeconds = nullptr;

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs step in a child process; its wall time and peak resident memory.
StepResult RunStep(const std::function<bool()>& step)
{
    StepResult result;
    // Flushing before fork keeps buffered output from being copied into the child and printed a
    // second time when the child flushes.
    std::fflush(nullptr);
    *sharedSeconds = -1;
    // The clock starts before fork, so the wall time covers the fork, the child's whole run and
    // the wait.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0)
        return result;
    if (child == 0) {
        bool ok = false;
        try {
            // An exception is caught here so the child reports failure through its exit status and
            // still flushes its output.
            ok = step();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "step failed: %s\n", e.what());
        }
        std::fflush(nullptr);
        // _exit skips the static destructors and atexit handlers the child copied from the parent,
        // which is why output is flushed just above.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    rusage usage {};
    // wait4 both reaps the child and fills usage; on Linux ru_maxrss is in kilobytes, so 512000
    // becomes 500 MB below.
    if (wait4(child, &status, 0, &usage) != child)
        return result;
    result.seconds = SecondsSince(start);
    result.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    // Only a normal exit with status 0 counts as success; a child killed by a signal is a failure.
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

// Vertices go out ring by ring, so vertex (i, j) has the 1-based OBJ index i * segments + j + 1,
// and each grid cell becomes two triangles.
bool WriteTorusObj(const std::string& path, size_t rings, size_t segments)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::fprintf(file, "# benchmark torus %zu x %zu\r\n", rings, segments);
    for (size_t i = 0; i < rings; ++i)
        for (size_t j = 0; j < segments; ++j) {
            const OvPoint3d p = BenchTorusPoint(i, j, rings, segments);
            std::fprintf(file, "v %.9g %.9g %.9g\r\n", p.x, p.y, p.z);
        }
    std::fprintf(file, "g torus\r\n");
    // The modulo wraps the last ring and segment back to the first, closing the torus; with 1000 x
    // 1000, at(1000, 1000) is 0 * 1000 + 0 + 1 = 1.
    const auto at = [&](size_t i, size_t j) { return (i % rings) * segments + (j % segments) + 1; };
    for (size_t i = 0; i < rings; ++i)
        for (size_t j = 0; j < segments; ++j) {
            std::fprintf(file, "f %zu %zu %zu\r\n", at(i, j), at(i + 1, j), at(i + 1, j + 1));
            std::fprintf(file, "f %zu %zu %zu\r\n", at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    // fclose flushes the buffered writes, so a late write error shows up only in its result.
    return std::fclose(file) == 0;
}

void Print(const char* what, const StepResult& r, const StepResult& reference)
{
    std::printf("%-28s %8.3f s  %8.1f MB", what, r.seconds, r.peakMegabytes);
    // The ratio is printed only when the reference succeeded with a positive time; a default
    // StepResult as the reference suppresses it.
    if (reference.ok && reference.seconds > 0 && r.ok)
        std::printf("   time x%.2f, memory x%.2f of assimp", r.seconds / reference.seconds,
                    r.peakMegabytes / reference.peakMegabytes);
    std::printf("%s\n", r.ok ? "" : "   FAILED");
}

} // namespace

int main(int argc, char** argv)
{
    // Both sizes are read only when two arguments are given; a single argument is ignored and 1000
    // x 1000 is used.
    const size_t rings = argc > 2 ? std::strtoul(argv[1], nullptr, 10) : 1000;
    const size_t segments = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1000;
    const std::string folder = GetTempFolder();
    const std::string input = folder + "torus.obj";
    const std::string output = folder + "torus-out.obj";
    // A shared anonymous mapping stays shared across fork, so a child's write to sharedSeconds is
    // visible to the parent after wait4. RunStep resets it to -1 before each fork.
    void* shared = mmap(nullptr, sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED)
        return 1;
    sharedSeconds = static_cast<double*>(shared);

    const StepResult made = RunStep([&] { return WriteTorusObj(input, rings, segments); });
    if (!made.ok) {
        std::fprintf(stderr, "cannot write %s\n", input.c_str());
        return 1;
    }
    std::printf("torus %zu x %zu: %zu triangles, file %s\n", rings, segments, 2 * rings * segments, input.c_str());

    // std::system returns nonzero when assimp cannot run, so this step's ok flag doubles as the
    // test for assimp being installed.
    const StepResult assimp = RunStep([&] {
        const std::string command = "assimp info '" + input + "' -r >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    });
    OvMeshObjFiler filer;
    const StepResult groups = RunStep([&] {
        OvMeshModel model;
        const bool ok = filer.ReadGroups(input, model);
        // Exactly one group is expected, matching the single "g torus" line, and two facets per
        // grid cell.
        return ok && model.mesh.FacetCount() == 2 * rings * segments && model.groups.size() == 1;
    });
    const StepResult mesh = RunStep([&] {
        OvMesh3d target;
        // The vertex count must equal the number of "v" lines, rings * segments: 1,000,000 for
        // 1000 x 1000.
        return filer.ReadMesh(input, target) && target.FacetCount() == 2 * rings * segments &&
            target.VertexCount() == rings * segments;
    });
    const StepResult readAndWrite = RunStep([&] {
        OvMeshModel model;
        if (!filer.ReadGroups(input, model))
            return false;
        // The write is timed separately inside the child, because the step's wall time also
        // includes the read.
        const auto start = std::chrono::steady_clock::now();
        const bool ok = filer.WriteGroups(model, output);
        *sharedSeconds = SecondsSince(start);
        return ok;
    });
    // This is read right after the step; it stays -1 if the child failed before timing its write.
    const double writeGroups = *sharedSeconds;
    const StepResult readAndWriteMesh = RunStep([&] {
        OvMesh3d target;
        if (!filer.ReadMesh(input, target))
            return false;
        const auto start = std::chrono::steady_clock::now();
        const bool ok = filer.WriteMesh(target, output);
        *sharedSeconds = SecondsSince(start);
        return ok;
    });
    const double writeMesh = *sharedSeconds;

    std::printf("%-28s %10s  %11s\n", "step", "wall", "peak RSS");
    Print("assimp info -r", assimp, StepResult {});
    if (!assimp.ok)
        std::printf("  (assimp is not installed: no comparison)\n");
    Print("ReadGroups", groups, assimp);
    Print("ReadMesh", mesh, assimp);
    Print("ReadGroups + WriteGroups", readAndWrite, assimp);
    Print("ReadMesh + WriteMesh", readAndWriteMesh, assimp);
    std::printf("%-28s %8.3f s  (timed inside the step above)\n", "WriteGroups alone", writeGroups);
    std::printf("%-28s %8.3f s\n", "WriteMesh alone", writeMesh);
    // Both write steps wrote to the same output file, so one removal clears it.
    std::remove(input.c_str());
    std::remove(output.c_str());
    return 0;
}
