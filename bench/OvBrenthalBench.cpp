// SPDX-License-Identifier: MIT
// Brenthal's two roads on tori of growing size: OBJ -> STEP and STEP -> OBJ,
// each run as the viewer runs it (one process, wall time and peak memory of
// that process), then the ways of turning a mesh into shells in this process,
// timed one by one: the sewing of the whole group (the road before shells were
// kept apart), sewing each shell on its own, and building each shell on the
// welded edges (the road Brenthal takes). Beside OBJ -> STEP, the library
// floor: OpenCASCADE alone writing the same torus (ov_step_floor). Sizes in triangles may be given as
// arguments (default 1000 10000 50000 100000); "--base PROGRAM" runs a second
// Brenthal (a build of an earlier commit) on the same files, side by side.
#include "OvBenchTorus.h"
#include "OvMeshObjFiler.h"
#include "OvMeshSolidConversion.h"
#include "OvPath.h"

#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct ProcessFigures
{
    double seconds = -1.0; // wall time
    double cpuSeconds = -1.0; // user and system time of the process
    double peakMegabytes = -1.0;
};

// CPU seconds of this process taken by fn() (the steps run in one thread, so
// on a busy machine this is the figure to compare).
template <typename Fn> double CpuSeconds(Fn&& fn)
{
    timespec start {}, end {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
    fn();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
    return double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) * 1e-9;
}

// Runs a program with its arguments; its wall time, CPU time and peak resident set.
ProcessFigures RunProcess(const std::vector<std::string>& arguments)
{
    if (arguments.empty() || arguments.front().empty())
        return {};
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ProcessFigures figures;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return figures;
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    figures.peakMegabytes = usage.ru_maxrss / 1024.0;
    return figures;
}

// Runs a Brenthal program on one conversion.
ProcessFigures RunBrenthal(const std::string& program, const std::string& input, const std::string& output)
{
    return RunProcess({program, "/ovi:" + input, "/ovo:" + output, "/ovx:xyz"});
}

// Peak kilobytes per triangle, or a dash.
std::string PerTriangle(const ProcessFigures& f, size_t triangles)
{
    char text[32];
    if (f.peakMegabytes < 0.0)
        std::snprintf(text, sizeof text, "%6s", "-");
    else
        std::snprintf(text, sizeof text, "%6.2f", f.peakMegabytes * 1024.0 / static_cast<double>(triangles));
    return text;
}

// A torus grid of the given number of triangles (two per cell) when the count
// allows it, with rings at least twice the segments.
void TorusGrid(size_t triangles, size_t& rings, size_t& segments)
{
    const size_t cells = std::max<size_t>(triangles / 2, 9);
    segments = std::max<size_t>(3, static_cast<size_t>(std::sqrt(cells / 2.0)));
    while (segments > 3 && cells % segments != 0)
        --segments;
    rings = cells / segments;
}

// "wall / CPU (peak MB)" of a process run, or dashes when it did not run.
std::string Figures(const ProcessFigures& f)
{
    char text[64];
    if (f.seconds < 0.0)
        std::snprintf(text, sizeof text, "%25s", "-");
    else
        std::snprintf(text, sizeof text, "%7.2f / %7.2f (%6.0f)", f.seconds, f.cpuSeconds, f.peakMegabytes);
    return text;
}

// base / ours, or a dash.
std::string Ratio(double base, double ours)
{
    char text[32];
    if (base < 0.0 || ours <= 0.0)
        std::snprintf(text, sizeof text, "%6s", "-");
    else
        std::snprintf(text, sizeof text, "%6.2f", base / ours);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
    std::vector<size_t> sizes;
    std::string base;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--base" && i + 1 < argc)
            base = argv[++i];
        else
            sizes.push_back(std::strtoul(argv[i], nullptr, 10));
    }
    if (sizes.empty())
        sizes = {1000, 10000, 50000, 100000};

    const std::string folder = GetTempFolder();
    std::printf("Process runs: wall s / CPU s (peak MB); ratio = base CPU / this CPU; KB/tri = peak KB per "
                "triangle of OBJ->STEP (ours, base). Library floor: ov_step_floor, OpenCASCADE alone writing the "
                "same torus as one shell (plain, and letting go of the shape map and shell before writing as "
                "Brenthal does): peak MB, KB/tri. Mesh to shells in this process: CPU s.\n");
    std::printf("%9s | %-25s | %-25s | %6s | %6s | %-13s | %-27s | %-25s | %-25s | %6s | %-31s\n", "triangles",
                "OBJ->STEP", "OBJ->STEP base", "ratio", "us/tri", "KB/tri", "library floor", "STEP->OBJ",
                "STEP->OBJ base", "ratio", "sew group, sew shells, welded");
    for (const size_t wanted : sizes) {
        size_t rings = 0, segments = 0;
        TorusGrid(wanted, rings, segments);
        OvMeshModel model;
        model.currentGroup = model.Group("torus");
        for (const OvTriangle3d& t : BenchTorusTriangles(rings, segments)) {
            const size_t facet = model.mesh.AddTriangle(t);
            if (facet != OvNoIndex)
                model.currentGroup->AddParentFacet(facet);
        }
        const size_t triangles = model.currentGroup->FacetCount();
        const std::string obj = folder + "bench.obj", step = folder + "bench.step", back = folder + "back.obj";
        const std::string baseStep = folder + "base.step", baseBack = folder + "base.obj";
        OvMeshObjFiler().WriteGroups(model, obj);

        const ProcessFigures toStep = RunBrenthal(OV_BENCH_BRENTHAL, obj, step);
        const ProcessFigures toStepBase = RunBrenthal(base, obj, baseStep);
        const std::string floorStep = folder + "floor.step";
        const ProcessFigures floorPlain =
            RunProcess({OV_BENCH_STEP_FLOOR, std::to_string(rings), std::to_string(segments), floorStep});
        const ProcessFigures floorReleased =
            RunProcess({OV_BENCH_STEP_FLOOR, std::to_string(rings), std::to_string(segments), floorStep, "--release"});
        // Both read the same file.
        const ProcessFigures toObj = RunBrenthal(OV_BENCH_BRENTHAL, step, back);
        const ProcessFigures toObjBase = RunBrenthal(base, step, baseBack);

        const OvSubmesh3d& group = *model.currentGroup;
        const double sewGroup = CpuSeconds([&] { SewAndFixShape(MakeFacetCompound(group)); });
        const double sewShells = CpuSeconds([&] {
            for (const std::vector<size_t>& facets : DivideIntoSolidShells(group)) {
                OvSubmesh3d shell(const_cast<OvSubmesh3d*>(&group));
                for (const size_t j : facets)
                    shell.AddParentFacet(j);
                SewAndFixShape(MakeFacetCompound(shell));
            }
        });
        const double welded = CpuSeconds([&] { MeshToShells(group); });

        std::printf("%9zu | %s | %s | %s | %6.0f | %s %s | %5.0f %5.0f %s %s | %s | %s | %s | %9.2f, %9.2f, %9.2f\n",
                    triangles, Figures(toStep).c_str(), Figures(toStepBase).c_str(),
                    Ratio(toStepBase.cpuSeconds, toStep.cpuSeconds).c_str(), toStep.cpuSeconds * 1e6 / triangles,
                    PerTriangle(toStep, triangles).c_str(), PerTriangle(toStepBase, triangles).c_str(),
                    floorPlain.peakMegabytes, floorReleased.peakMegabytes, PerTriangle(floorPlain, triangles).c_str(),
                    PerTriangle(floorReleased, triangles).c_str(), Figures(toObj).c_str(), Figures(toObjBase).c_str(),
                    Ratio(toObjBase.cpuSeconds, toObj.cpuSeconds).c_str(), sewGroup, sewShells, welded);
        std::fflush(stdout);
    }
    return 0;
}
