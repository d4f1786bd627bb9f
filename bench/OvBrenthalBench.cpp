// SPDX-License-Identifier: MIT
// Brenthal's two roads on tori of growing size: OBJ -> STEP and STEP -> OBJ,
// each run as the viewer runs it (one process, wall time and peak memory of
// that process), then the same steps in this process, timed one by one, to
// show where the time goes. Sizes in triangles may be given as arguments
// (default 1000 10000 40000).
#include "OvBenchTorus.h"
#include "OvMeshObjFiler.h"
#include "OvMeshSolidConversion.h"
#include "OvPath.h"
#include "OvShapeList.h"
#include "OvStepFiler.h"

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

// Runs Brenthal on one conversion; its wall time and peak resident set.
ProcessFigures RunBrenthal(const std::string& input, const std::string& output)
{
    const std::string in = "/ovi:" + input, out = "/ovo:" + output, mode = "/ovx:xyz";
    char* argv[] = {const_cast<char*>(OV_BENCH_BRENTHAL), const_cast<char*>(in.c_str()), const_cast<char*>(out.c_str()),
                    const_cast<char*>(mode.c_str()), nullptr};
    ProcessFigures figures;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[0], argv);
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

} // namespace

int main(int argc, char** argv)
{
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
    std::vector<size_t> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::strtoul(argv[i], nullptr, 10));
    if (sizes.empty())
        sizes = {1000, 10000, 40000};

    const std::string folder = GetTempFolder();
    std::printf("Process runs: wall s / CPU s (peak MB). Steps in this process: CPU s.\n");
    std::printf("%9s | %-26s | %-26s | OBJ->STEP steps: faces, sew, fix, STEP write | STEP->OBJ steps: STEP read, "
                "sew, mesh+walk, OBJ write\n",
                "triangles", "OBJ->STEP", "STEP->OBJ");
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
        const std::string obj = folder + "bench.obj", step = folder + "bench.step", back = folder + "back.obj";
        OvMeshObjFiler().WriteGroups(model, obj);

        const ProcessFigures toStep = RunBrenthal(obj, step);
        const ProcessFigures toObj = RunBrenthal(step, back);

        // The same road step by step.
        TopoDS_Shape faces, sewn, fixed;
        const double facesSeconds = CpuSeconds([&] { faces = MakeFacetCompound(*model.currentGroup); });
        const double sewSeconds = CpuSeconds([&] { sewn = SewShape(faces); });
        const double fixSeconds = CpuSeconds([&] { fixed = FixShape(sewn); });
        OvShapeList written;
        written.Add(fixed, "torus");
        const double writeSeconds = CpuSeconds([&] { OvStepFiler().Write(folder + "steps.step", written); });
        OvShapeList read;
        const double readSeconds = CpuSeconds([&] { OvStepFiler().Read(folder + "steps.step", read); });
        const double resewSeconds = CpuSeconds([&] { SewShape(read.ShapeAt(0)); });
        OvMeshModel result;
        const double meshSeconds = CpuSeconds([&] { ShapesToMeshModel(read, result); }) - resewSeconds;
        const double objSeconds = CpuSeconds([&] { OvMeshObjFiler().WriteGroups(result, folder + "steps.obj"); });

        std::printf(
            "%9zu | %7.2f / %7.2f (%6.0f) | %7.2f / %7.2f (%6.0f) | %.2f, %.2f, %.2f, %.2f | %.2f, %.2f, %.2f, %.2f\n",
            model.currentGroup->FacetCount(), toStep.seconds, toStep.cpuSeconds, toStep.peakMegabytes, toObj.seconds,
            toObj.cpuSeconds, toObj.peakMegabytes, facesSeconds, sewSeconds, fixSeconds, writeSeconds, readSeconds,
            resewSeconds, meshSeconds, objSeconds);
        std::fflush(stdout);
    }
    return 0;
}
