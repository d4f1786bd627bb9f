// SPDX-License-Identifier: MIT
// The PLY and 3DS filers on the benchmark torus (2,000,000 triangles): the torus
// written as binary little-endian PLY and as 3DS (split by the writer's 32767
// caps), then each file read back by our reader and by the independent readers
// (ctmconv and `assimp info -r` for PLY, `assimp info -r` for 3DS), each in a
// process of its own so that every peak memory figure is that reading's alone.
// Prints figures and ratios; asserts nothing.
//
//   ov_ply3ds_bench [folder]     (the files go to a temporary folder by default)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "OvBenchSpawn.h"
#include "OvBenchTorus.h"
#include "OvBenchUtil.h"
#include "OvMesh3dsFiler.h"
#include "OvMeshPlyFiler.h"

namespace {

// One reading in this process; prints "<seconds> <facets> <vertices>".
int Measure(const std::string& kind, const std::string& path)
{
    OvMesh3d mesh;
    const double seconds = BenchSeconds([&] {
        if (kind == "ply")
            OvMeshPlyFiler().ReadMesh(path, mesh);
        else
            OvMesh3dsFiler().ReadMesh(path, mesh);
    });
    std::printf("%.6f %zu %zu\n", seconds, mesh.FacetCount(), mesh.VertexCount());
    return 0;
}

int WriteFiles(const std::string& folder)
{
    OvMesh3d mesh;
    AddBenchTorus(mesh);
    const std::string plyPath = folder + "/torus.ply";
    const std::string tdsPath = folder + "/torus.3ds";
    const double plyWrite = BenchSeconds([&] { OvMeshPlyFiler(OvFixedAnswer(true)).WriteMesh(mesh, plyPath); });
    const double tdsWrite = BenchSeconds([&] { OvMesh3dsFiler().WriteMesh(mesh, tdsPath); });
    std::printf("benchmark torus: %zu triangles, %zu vertices\n", mesh.FacetCount(), mesh.VertexCount());
    std::printf("writers: binary PLY %.3f s (%.1f MB), 3DS %.3f s (%.1f MB)\n", plyWrite,
                std::filesystem::file_size(plyPath) / 1e6, tdsWrite, std::filesystem::file_size(tdsPath) / 1e6);
    return 0;
}

void Report(const char* name, const OvBenchRun& run, double reference = 0, const char* against = "")
{
    if (run.seconds < 0) {
        std::printf("%-30s not available or failed\n", name);
        return;
    }
    std::printf("%-30s %7.3f s  peak %6.1f MB", name, run.seconds, run.peakMegabytes);
    if (reference > 0)
        std::printf("  ratio %.2fx %s", run.seconds / reference, against);
    std::printf("\n");
}

// ctmconv prints "Loading <file>... 260.59 ms".
double CtmconvLoadSeconds(const std::string& output)
{
    const size_t at = output.find("Loading ");
    const size_t dots = output.find("... ", at);
    if (at == std::string::npos || dots == std::string::npos)
        return -1;
    return std::atof(output.c_str() + dots + 4) / 1000.0;
}

// The parent: the files written and measured in children, the figures printed.
int Compare(const std::string& folder)
{
    const std::string program = BenchSelf();
    const std::string plyPath = folder + "/torus.ply";
    const std::string tdsPath = folder + "/torus.3ds";
    std::fputs(BenchSpawn({program, "--write", folder}).output.c_str(), stdout);

    const OvBenchRun ply = BenchSpawnBestOf3({program, "--measure", "ply", plyPath});
    const OvBenchRun ctm = BenchSpawnBestOf3({"ctmconv", plyPath, folder + "/torus.ctm", "--method", "RAW"});
    const OvBenchRun assimpPly = BenchSpawnBestOf3({"assimp", "info", plyPath, "-r"});
    const double ctmLoad = CtmconvLoadSeconds(ctm.output);
    Report("ctmconv (PLY to raw CTM)", ctm);
    if (ctmLoad > 0)
        std::printf("%-30s %7.3f s  (its own figure for loading the PLY)\n", "ctmconv loading", ctmLoad);
    Report("assimp info -r (PLY)", assimpPly);
    Report("PLY reader (process)", ply, ctm.seconds, "of ctmconv's process");
    const double plyRead = std::atof(ply.output.c_str());
    if (plyRead > 0 && ctmLoad > 0)
        std::printf("%-30s %7.3f s  ratio %.2fx of ctmconv's loading\n", "PLY reader (reading alone)", plyRead,
                    plyRead / ctmLoad);
    if (assimpPly.seconds > 0)
        std::printf("%-30s ratio %.2fx of assimp's process\n", "", ply.seconds / assimpPly.seconds);
    std::printf("%-30s [seconds facets vertices: %s]\n", "", ply.output.substr(0, ply.output.find('\n')).c_str());

    const OvBenchRun tds = BenchSpawnBestOf3({program, "--measure", "3ds", tdsPath});
    const OvBenchRun assimpTds = BenchSpawnBestOf3({"assimp", "info", tdsPath, "-r"});
    Report("assimp info -r (3DS)", assimpTds);
    Report("3DS reader", tds, assimpTds.seconds, "of assimp");
    std::printf("%-30s [seconds facets vertices: %s]\n", "", tds.output.substr(0, tds.output.find('\n')).c_str());
    std::printf("(goals: PLY reader faster than ctmconv and MeshLab (0.35 s and 0.59 s on the reference machine);"
                " peak below 200 MB)\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return BenchMain(argc, argv, Measure, WriteFiles, Compare);
}
