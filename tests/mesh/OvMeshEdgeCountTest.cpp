// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "OvMeshEdgeCount.h"
#include "OvMeshTopology.h"
#include "OvSubmesh3d.h"
#include "OvTestMeshes.h"

namespace {

struct EdgeCountCase
{
    std::string name;
    std::function<void(OvMesh3d&)> build;
};

std::vector<EdgeCountCase> EdgeCountCases()
{
    std::vector<EdgeCountCase> cases;
    cases.push_back({"empty mesh", [](OvMesh3d&) {}});
    cases.push_back({"points without facets", [](OvMesh3d& m) {
                         m.AddVertex({0, 0, 0});
                         m.AddVertex({1, 0, 0});
                     }});
    cases.push_back({"tetrahedron", [](OvMesh3d& m) { TestTetrahedron().Build(m); }});
    cases.push_back({"two tetrahedra and a lone vertex", [](OvMesh3d& m) {
                         AddTetrahedron(m);
                         AddTetrahedron(m, 3.0f);
                         m.AddVertex({9, 9, 9});
                     }});
    cases.push_back({"cube", [](OvMesh3d& m) { TestCube({0, 0, 0}, 1.0f).Build(m); }});
    cases.push_back({"torus", [](OvMesh3d& m) { TestTorus(12, 9).Build(m); }});
    cases.push_back({"torus cut open along a ring", [](OvMesh3d& m) { TestSeamTorus(10, 7).Build(m); }});
    cases.push_back({"Moebius strip", [](OvMesh3d& m) { TestMobius(15).Build(m); }});
    cases.push_back({"unwelded cube: every triangle on corners of its own", [](OvMesh3d& m) {
                         OvTestMesh soup;
                         for (const OvTriangle3d& t : CubeTriangles({0, 0, 0}, 1.0f)) {
                             for (const OvPoint3d& p : t.p)
                                 soup.points.push_back(p);
                             const size_t n = soup.points.size();
                             soup.facets.push_back(OvFacet::Of(n - 3, n - 2, n - 1));
                         }
                         soup.BuildUnwelded(m);
                     }});
    cases.push_back({"torus shuffled, inverted and holed", [](OvMesh3d& m) {
                         std::mt19937 rng(7);
                         OvTestMesh torus = TestTorus(20, 13);
                         Scramble(rng, torus, 0.3, 0.1);
                         torus.Build(m);
                     }});
    cases.push_back({"non-manifold soup, few vertices", [](OvMesh3d& m) {
                         std::mt19937 rng(11);
                         TestSoup(rng, 12, 200).Build(m);
                     }});
    cases.push_back({"non-manifold soup, many repeated facets", [](OvMesh3d& m) {
                         std::mt19937 rng(12);
                         OvTestMesh soup = TestSoup(rng, 32, 900);
                         soup.Append(TestSoup(rng, 5, 40));
                         soup.BuildUnwelded(m);
                     }});
    cases.push_back({"degenerate facets, one with a corner twice", [](OvMesh3d& m) {
                         TestTetrahedron().Build(m);
                         // Readers never store these, but the facet list may hold them.
                         OvMesh3dTestAccess::Facets(m).PushBack({{0, 0, 1}});
                         OvMesh3dTestAccess::Facets(m).PushBack({{2, 2, 2}});
                     }});
    return cases;
}

// The count agrees with the topology's edge list for every test mesh and for
// every split of the vertices into ranges (down to one vertex per range).
TEST(CountMeshEdges, EqualsTheTopologysEdgeCount)
{
    for (const EdgeCountCase& c : EdgeCountCases()) {
        SCOPED_TRACE(c.name);
        OvMesh3d mesh;
        c.build(mesh);
        const size_t expected = OvMeshTopology(mesh).edges.count;
        EXPECT_EQ(CountMeshEdges(mesh), expected);
        for (const size_t budget : {size_t(1), size_t(5), size_t(64), 3 * mesh.FacetCount()}) {
            SCOPED_TRACE("budget " + std::to_string(budget));
            EXPECT_EQ(CountMeshEdges(mesh, budget), expected);
        }
    }
}

// Meshes of many blocks of facets, split into ranges of vertices: facets that
// run through the vertices in order (most blocks belong to one range), in no
// order, and both together; through the mesh and through a view of all of it.
TEST(CountMeshEdges, LargeMeshesInAnyFacetOrder)
{
    std::mt19937 rng(5);
    OvTestMesh ordered = TestTorus(200, 150);
    OvTestMesh shuffled = TestTorus(90, 70);
    Scramble(rng, shuffled, 0.2, 0.05);
    OvTestMesh both = ordered;
    both.Append(shuffled);
    both.Append(TestSoup(rng, 40, 3000));
    // A fan round vertex 0, listed last in every facet: the least corner of
    // each block is the third one.
    OvTestMesh fan;
    constexpr size_t kFanFacets = 30000;
    fan.points.push_back({0, 0, 0});
    for (size_t i = 0; i <= kFanFacets; ++i) {
        const float angle = float(i) * 1e-4f;
        fan.points.push_back({std::cos(angle), std::sin(angle), 0});
        if (i > 0)
            fan.facets.push_back(OvFacet::Of(i, i + 1, 0));
    }
    const std::pair<const char*, const OvTestMesh*> cases[] = {
        {"ordered", &ordered}, {"shuffled", &shuffled}, {"ordered, shuffled and a soup", &both}, {"fan", &fan}};
    for (const auto& [name, testMesh] : cases) {
        SCOPED_TRACE(name);
        OvMesh3d mesh;
        testMesh->BuildUnwelded(mesh);
        OvSubmesh3d view(&mesh);
        for (size_t f = 0; f < mesh.FacetCount(); ++f)
            view.AddParentFacet(f);
        const size_t expected = OvMeshTopology(mesh).edges.count;
        for (const size_t budget : {size_t(3000), size_t(40000), 3 * mesh.FacetCount()}) {
            SCOPED_TRACE("budget " + std::to_string(budget));
            EXPECT_EQ(CountMeshEdges(mesh, budget), expected);
            EXPECT_EQ(CountMeshEdges(view, budget), expected);
        }
    }
}

// A group view of part of a mesh counts its own facets' edges only.
TEST(CountMeshEdges, GroupViewCountsItsOwnEdges)
{
    OvMesh3d mesh;
    TestTorus(9, 8).Build(mesh);
    OvSubmesh3d part(&mesh);
    for (size_t f = 0; f < mesh.FacetCount() / 3; ++f)
        part.AddParentFacet(f);
    const size_t expected = OvMeshTopology(part).edges.count;
    ASSERT_LT(expected, OvMeshTopology(mesh).edges.count);
    EXPECT_EQ(CountMeshEdges(part), expected);
    EXPECT_EQ(CountMeshEdges(part, 4), expected);
}

} // namespace
