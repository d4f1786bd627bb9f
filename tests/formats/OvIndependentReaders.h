// SPDX-License-Identifier: MIT
// What the independent readers (admesh, assimp) say about a file we wrote.
#pragma once

#include <regex>
#include <string>

#include "OvFormatsTestSupport.h"
#include "OvMeshFiler.h"
#include "OvNeedReader.h"

// The whole number that the pattern's first group captures in a reader's
// output, or -1 when the pattern is not found.
inline long CapturedNumber(const std::string& output, const char* pattern)
{
    std::smatch m;
    return std::regex_search(output, m, std::regex(pattern)) ? std::stol(m[1]) : -1;
}

struct OvAdmeshReport
{
    bool ran = false;
    long facets = -1; // as read from the file
    long backwardsEdges = -1; // neighbours that run a shared edge the same way
    double volume = 0.0;
};

// admesh with exact edge matching only: nothing is repaired, so the figures
// describe the file as written (the volume is negative when facets face inward).
inline OvAdmeshReport RunAdmesh(const std::string& path)
{
    OvAdmeshReport report;
    const OvProgramRun run = OvRunProgram({"admesh", "--exact", path});
    const std::string out = run.Printed();
    if (run.exitCode != 0)
        return report;
    report.facets = CapturedNumber(out, R"(Number of facets\s*:\s*(\d+))");
    report.backwardsEdges = CapturedNumber(out, R"(Backwards edges\s*:\s*(\d+))");
    std::smatch m;
    if (std::regex_search(out, m, std::regex(R"(Volume\s*:\s*(-?[0-9.eE+-]+))")))
        report.volume = std::stod(m[1]);
    report.ran = report.facets >= 0;
    return report;
}

struct OvAssimpReport
{
    bool ran = false;
    long vertices = -1;
    long faces = -1;
};

// `assimp info -r`: the raw import, without post-processing.
inline OvAssimpReport RunAssimpInfo(const std::string& path)
{
    OvAssimpReport report;
    const OvProgramRun run = OvRunProgram({"assimp", "info", path, "-r"});
    const std::string out = run.Printed();
    if (run.exitCode != 0)
        return report;
    report.vertices = CapturedNumber(out, R"(\nVertices:\s*(\d+))");
    report.faces = CapturedNumber(out, R"(\nFaces:\s*(\d+))");
    report.ran = report.faces >= 0;
    return report;
}

struct OvCoinReport
{
    bool ran = false;
    long triangles = -1;
    long shapes = -1;
};

// Coin's SoDB::readAll over an Open Inventor or VRML file (a helper program
// built beside the tests when Coin is installed).
inline OvCoinReport RunCoinCount(const std::string& path)
{
    OvCoinReport report;
#ifdef OV_TEST_COIN_COUNT
    OvProgramOptions options;
    options.environment = {"ASAN_OPTIONS=detect_leaks=0"}; // Coin keeps global state it never frees.
    const OvProgramRun run = OvRunProgram({OV_TEST_COIN_COUNT, path}, options);
    const std::string out = run.Printed();
    if (run.exitCode != 0)
        return report;
    report.triangles = CapturedNumber(out, R"(triangles (\d+))");
    report.shapes = CapturedNumber(out, R"(shapes (\d+))");
    report.ran = report.triangles >= 0;
#else
    (void)path;
#endif
    return report;
}

inline bool CoinAvailable()
{
#ifdef OV_TEST_COIN_COUNT
    return true;
#else
    return false;
#endif
}

// Coin reads what a scene writer (Open Inventor, VRML) writes: two tetrahedra
// as one shape from the whole mesh, and as two shapes from two groups, the first
// holding the first firstGroupFacets facets.
inline void ExpectCoinReadsSceneWriter(OvMeshFiler& filer, const OvTestFolder& folder, const std::string& extension,
                                       size_t firstGroupFacets)
{
    OvMeshModel model;
    AddTetrahedron(model.mesh);
    AddTetrahedron(model.mesh, 3.0f);
    const std::string meshPath = folder / ("mesh." + extension);
    ASSERT_TRUE(filer.WriteMesh(model.mesh, meshPath));
    OvCoinReport coin = RunCoinCount(meshPath);
    ASSERT_TRUE(coin.ran);
    EXPECT_EQ(coin.triangles, 8);
    EXPECT_EQ(coin.shapes, 1);

    for (size_t i = 0; i < 8; ++i)
        model.Group(i < firstGroupFacets ? "first" : "second")->AddParentFacet(i);
    const std::string groupsPath = folder / ("groups." + extension);
    ASSERT_TRUE(filer.WriteGroups(model, groupsPath));
    coin = RunCoinCount(groupsPath);
    ASSERT_TRUE(coin.ran);
    EXPECT_EQ(coin.triangles, 8);
    EXPECT_EQ(coin.shapes, 2);
}
