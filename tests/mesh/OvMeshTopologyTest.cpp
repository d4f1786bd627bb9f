// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <type_traits>
#include <vector>

#include "OvEdgeGraph.h"
#include "OvMeshModel.h"
#include "OvMeshShells.h"
#include "OvMeshTopology.h"
#include "OvRepairReference.h"
#include "OvTestMeshes.h"
#include "OvShellDivision.h"
#include "OvShellOrientation.h"

namespace {

// Tests the mesh topology pipeline: edges with a direction flag on each facet side, the
// facet-per-edge and edge-per-vertex indexes built on them, the breadth-first split into shells
// under facet and vertex limits, the flip list, and UnifyShellNormals, which inverts facets
// through a callback and returns a count. Small hand-built meshes check exact numbers. Seeded
// random tori, Möbius strips and soups compare every structure with a step-by-step reference, the
// orientation forest with the per-shell walk, the 32-bit edge graph with the 64-bit one, and the
// lean neighbours graph with the full graph. Flips and ShellFacets copy chunked results into
// vectors so they compare with EXPECT_EQ.
std::vector<size_t> Flips(OvMeshTopology& topology)
{
    OvChunkedArray<OvIndex32> flips;
    topology.CollectFlips(flips);
    std::vector<size_t> out;
    for (size_t i = 0; i < flips.count; ++i)
        out.push_back(flips[i]);
    return out;
}

std::vector<std::vector<size_t>> ShellFacets(const OvMeshShells& shells)
{
    std::vector<std::vector<size_t>> out;
    for (size_t s = 0; s < shells.ShellCount(); ++s) {
        std::vector<size_t> facets;
        for (size_t i = 0; i < shells.Shell(s).FacetCount(); ++i)
            facets.push_back(shells.Shell(s).ParentFacet(i));
        out.push_back(facets);
    }
    return out;
}

std::vector<std::vector<size_t>> ShellFacets(const OvMesh3d& mesh, size_t maxFacets, size_t maxVertices)
{
    // Each structure is built from the one before: topology from the mesh, the edge index from the
    // topology, then the shells. OvNoIndex in either limit leaves that limit off, as the strip
    // cases show.
    const OvMeshTopology topology(mesh);
    const OvEdgeFacetIndex index(topology);
    const OvMeshShells shells(index, maxFacets, maxVertices);
    return ShellFacets(shells);
}

size_t Unify(OvMesh3d& mesh)
{
    // Inverts facets in the mesh itself through FlipMeshFacet, with the mesh as context, and
    // returns the count.
    return UnifyShellNormals(mesh, {FlipMeshFacet, &mesh});
}

TEST(OvMeshTopology, ClosedTetrahedron)
{
    OvMesh3d mesh;
    TestTetrahedron().Build(mesh);
    OvMeshTopology topology(mesh);
    // A closed tetrahedron has six edges, each of them shared by two facets.
    ASSERT_EQ(topology.edges.count, 6u);
    EXPECT_EQ(topology.edges[0], (OvEdge {0, 2}));
    EXPECT_EQ(topology.facetEdges[1][0], (OvFacetEdge {2, 1})); // facet 0 ran it 1 to 0
    EXPECT_EQ(topology.facetEdges[1][1], (OvFacetEdge {3, 0})); // new in facet 1
    const OvEdgeFacetIndex index(topology);
    for (size_t e = 0; e < 6; ++e) {
        ASSERT_EQ(index.facetsOfEdge.Size(e), 2u);
        // On a consistently wound closed mesh the two facets of each edge run it in opposite
        // directions, so exactly one side of each edge is flagged reversed.
        int reversedSum = 0;
        for (const size_t f : index.facetsOfEdge[e])
            for (const OvFacetEdge& side : topology.facetEdges[f])
                if (side.edge == e)
                    reversedSum += side.reversed;
        EXPECT_EQ(reversedSum, 1) << "edge " << e;
    }
    const OvVertexEdgeIndex vertexEdges(topology);
    ASSERT_EQ(vertexEdges.edgesOfVertex.Count(), 4u);
    EXPECT_EQ(std::vector<size_t>(vertexEdges.edgesOfVertex[0].begin(), vertexEdges.edgesOfVertex[0].end()),
              (std::vector<size_t> {0, 2, 4}));
    EXPECT_EQ(ShellFacets(mesh, OvNoIndex, OvNoIndex),
              (std::vector<std::vector<size_t>> {{0, 3, 2, 1}})); // breadth first
    // Already consistent, so there is no flip list and Unify inverts nothing.
    EXPECT_TRUE(Flips(topology).empty());
    EXPECT_EQ(Unify(mesh), 0u);
}

TEST(OvMeshTopology, TetrahedronWithOneInvertedFacet)
{
    for (const size_t inverted : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(inverted);
        OvTestMesh tet = TestTetrahedron();
        // Swapping two corners reverses that facet's winding.
        std::swap(tet.facets[inverted].v[1], tet.facets[inverted].v[2]);
        OvMesh3d mesh;
        tet.Build(mesh);
        OvMeshTopology topology(mesh);
        // The walk keeps facet 0: it lists the inverted facet, or all three others.
        EXPECT_EQ(Flips(topology), inverted == 0 ? (std::vector<size_t> {1, 2, 3}) : std::vector<size_t> {inverted});
        std::vector<int> calls(4, 0);
        // This callback only counts calls per facet and leaves the mesh unchanged, so the later
        // Unify still sees the inverted facet.
        const size_t result = UnifyShellNormals(
            mesh, {[](void* context, size_t facet) { ++(*static_cast<std::vector<int>*>(context))[facet]; }, &calls});
        EXPECT_EQ(result, 1u);
        for (size_t f = 0; f < 4; ++f)
            EXPECT_EQ(calls[f] % 2, f == inverted ? 1 : 0) << "facet " << f;
        // With the real flip, every facet ends equal to the original, since three facets outweigh
        // the one inverted.
        Unify(mesh);
        const OvTestMesh original = TestTetrahedron();
        for (size_t f = 0; f < 4; ++f)
            EXPECT_EQ(mesh.Facet(f), original.facets[f]);
    }
}

TEST(OvMeshTopology, TwoFacetsRunningTheirEdgeAlike)
{
    OvMesh3d mesh;
    // Two triangles share the edge between vertices 1 and 2, each running it in the opposite
    // direction.
    OvTestMesh {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{{0, 1, 2}}, {{1, 3, 2}}}}.Build(mesh);
    std::swap(mesh.Facet(1).v[1], mesh.Facet(1).v[2]); // now (1, 2, 3): runs 1-2 like facet 0
    EXPECT_EQ(ShellFacets(mesh, OvNoIndex, OvNoIndex).size(), 1u);
    // In a tie of one facet against one, facet 0 keeps its winding and facet 1 is inverted.
    EXPECT_EQ(Unify(mesh), 1u);
    EXPECT_EQ(mesh.Facet(0), (OvFacet {{0, 1, 2}}));
    EXPECT_EQ(mesh.Facet(1), (OvFacet {{1, 3, 2}}));
}

TEST(OvMeshShells, ThreeFacetsOnOneEdge)
{
    OvMesh3d mesh;
    // Three facets share edge 0-1. Facets 0 and 2 run it the same way and facet 1 the other way,
    // and facet 2 is expected in a shell of its own.
    OvTestMesh {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}}, {{{0, 1, 2}}, {{1, 0, 3}}, {{0, 1, 4}}}}
        .Build(mesh);
    EXPECT_EQ(ShellFacets(mesh, OvNoIndex, OvNoIndex), (std::vector<std::vector<size_t>> {{0, 1}, {2}}));
    const OvMeshTopology topology(mesh);
    const OvEdgeFacetIndex index(topology);
    const OvMeshShells shells(index, OvNoIndex, OvNoIndex);
    EXPECT_EQ(shells.shellOfFacet[2], 1u);
    // Shell 1 holds only facet 2, so it has its three corners.
    EXPECT_EQ(shells.Shell(1).VertexCount(), 3u);
}

TEST(OvMeshShells, StripWithLimits)
{
    OvTestMesh strip;
    for (int i = 0; i < 7; ++i)
        strip.points.push_back({float(i / 2), float(i % 2), 0});
    for (size_t i = 0; i < 5; ++i)
        strip.facets.push_back(i % 2 ? OvFacet::Of(i, i + 2, i + 1) : OvFacet::Of(i, i + 1, i + 2));
    OvMesh3d mesh;
    strip.Build(mesh);
    struct Case
    {
        size_t maxFacets, maxVertices;
        std::vector<std::vector<size_t>> shells;
    };
    // A facet limit of 2 closes each shell after two facets, and a vertex limit of 3 allows only
    // one triangle per shell. Limits 3 and 4 give pairs, because a third facet would bring a fifth
    // vertex.
    const Case cases[] = {
        {OvNoIndex, OvNoIndex, {{0, 1, 2, 3, 4}}},
        {2, OvNoIndex, {{0, 1}, {2, 3}, {4}}},
        {OvNoIndex, 3, {{0}, {1}, {2}, {3}, {4}}},
        {3, 4, {{0, 1}, {2, 3}, {4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxFacets << " " << c.maxVertices);
        EXPECT_EQ(ShellFacets(mesh, c.maxFacets, c.maxVertices), c.shells);
    }
}

TEST(OvMeshShells, SeparateTrianglesAndEmptyMesh)
{
    OvMesh3d mesh;
    OvTestMesh {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}}, {{{0, 1, 2}}, {{3, 4, 5}}}}.Build(
        mesh);
    EXPECT_EQ(ShellFacets(mesh, OvNoIndex, OvNoIndex), (std::vector<std::vector<size_t>> {{0}, {1}}));
    // Two facets with no shared edge need no flips.
    EXPECT_EQ(Unify(mesh), 0u);

    OvMesh3d empty;
    EXPECT_TRUE(ShellFacets(empty, OvNoIndex, OvNoIndex).empty());
    // An empty mesh gives no shells, no flips and a count of 0.
    EXPECT_EQ(Unify(empty), 0u);
    OvMeshTopology topology(empty);
    EXPECT_TRUE(Flips(topology).empty());
}

// Closed shells with scattered inverted facets end consistently oriented, each
// keeping its majority's (here: the outward) orientation, and the count is the
// number of facets that disagreed with the majority.
TEST(UnifyShellNormals, ClosedShellsEndConsistentlyOriented)
{
    // A fixed seed keeps the inversions, and so the expected count, the same every run.
    std::mt19937 rng(7);
    OvTestMesh scene = TestTorus(12, 9);
    OvTestMesh second = TestTorus(7, 5, 2.0f, 0.5f);
    second.Translate(20, 0, 0);
    scene.Append(second);
    OvTestMesh tet = TestTetrahedron();
    tet.Translate(0, 20, 0);
    scene.Append(tet);
    std::vector<bool> inverted(scene.facets.size(), false);
    std::bernoulli_distribution flip(0.2);
    size_t expected = 0;
    for (size_t f = 0; f < scene.facets.size(); ++f)
        if (f < 216 + 70 && flip(rng)) { // the tetrahedron stays as it is
            std::swap(scene.facets[f].v[1], scene.facets[f].v[2]);
            inverted[f] = true;
            ++expected;
        }
    OvMesh3d mesh;
    scene.Build(mesh);
    EXPECT_EQ(Unify(mesh), expected);

    const OvMeshTopology topology(mesh);
    const OvEdgeFacetIndex index(topology);
    const OvMeshShells shells(index, OvNoIndex, OvNoIndex);
    ASSERT_EQ(shells.ShellCount(), 3u);
    // After unifying, every edge of the closed scene has two facets running it in opposite
    // directions.
    for (size_t e = 0; e < topology.edges.count; ++e) {
        ASSERT_EQ(index.facetsOfEdge.Size(e), 2u);
        const auto facets = index.facetsOfEdge[e];
        int reversedSum = 0;
        for (const size_t f : facets)
            for (const OvFacetEdge& side : topology.facetEdges[f])
                reversedSum += side.edge == e ? side.reversed : 0;
        EXPECT_EQ(reversedSum, 1) << "edge " << e;
    }
    for (size_t s = 0; s < 3; ++s)
        EXPECT_GT(SignedVolume(mesh, shells.Shell(s)), 0.0) << "shell " << s;
}

// UnifyShellNormals inverts the facets the reference inverts and returns the
// same count. Either may pass a facet to the callback twice (flipped by the
// walk, then back with the rest of a shell whose majority disagreed with its
// first facet): what counts is whether a facet ends inverted.
void ExpectSameUnifyAsReference(const OvMesh3d& mesh)
{
    // Each flag toggles on every call, so it ends true only for facets called an odd number of
    // times.
    std::vector<bool> inverted(mesh.FacetCount(), false), literalInverted(mesh.FacetCount(), false);
    const size_t result = UnifyShellNormals(mesh,
                                            {[](void* c, size_t f) {
                                                 std::vector<bool>& flags = *static_cast<std::vector<bool>*>(c);
                                                 flags[f] = !flags[f];
                                             },
                                             &inverted});
    const size_t literalResult = reference::Unify(mesh, [&](size_t f) { literalInverted[f] = !literalInverted[f]; });
    EXPECT_EQ(result, literalResult);
    EXPECT_EQ(inverted, literalInverted);
    // The facets left inverted must number exactly the returned count.
    EXPECT_EQ(static_cast<size_t>(std::count(inverted.begin(), inverted.end(), true)), result);
}

// The production structures against the step-by-step reference.
void ExpectSameAsReference(const OvMesh3d& mesh)
{
    OvMeshTopology topology(mesh);
    reference::Topology literal(mesh);
    // Edges and facet sides must match the reference in count, order and flags, not only as sets.
    ASSERT_EQ(topology.edges.count, literal.edges.size());
    for (size_t e = 0; e < literal.edges.size(); ++e)
        ASSERT_EQ(topology.edges[e], literal.edges[e]) << "edge " << e;
    ASSERT_EQ(topology.facetEdges.count, literal.facetEdges.size());
    for (size_t f = 0; f < literal.facetEdges.size(); ++f)
        ASSERT_EQ(topology.facetEdges[f], literal.facetEdges[f]) << "facet " << f;

    const OvEdgeFacetIndex index(topology);
    const auto facetsOfEdge = literal.FacetsOfEdge();
    for (size_t e = 0; e < facetsOfEdge.size(); ++e)
        ASSERT_EQ(std::vector<size_t>(index.facetsOfEdge[e].begin(), index.facetsOfEdge[e].end()), facetsOfEdge[e]);
    const OvVertexEdgeIndex vertexEdges(topology);
    const auto edgesOfVertex = literal.EdgesOfVertex();
    ASSERT_EQ(vertexEdges.edgesOfVertex.Count(), edgesOfVertex.size());
    for (size_t v = 0; v < edgesOfVertex.size(); ++v)
        ASSERT_EQ(std::vector<size_t>(vertexEdges.edgesOfVertex[v].begin(), vertexEdges.edgesOfVertex[v].end()),
                  edgesOfVertex[v]);

    // The limits cover no limit, facets only, both, and vertices only.
    const std::pair<size_t, size_t> limits[] = {{OvNoIndex, OvNoIndex}, {2, OvNoIndex}, {5, 6}, {OvNoIndex, 4}};
    for (const auto& [maxFacets, maxVertices] : limits) {
        SCOPED_TRACE(testing::Message() << "limits " << maxFacets << " " << maxVertices);
        const OvMeshShells shells(index, maxFacets, maxVertices);
        const reference::Shells literalShells(literal, maxFacets, maxVertices);
        ASSERT_EQ(shells.ShellCount(), literalShells.shells.size());
        for (size_t f = 0; f < literalShells.shellOfFacet.size(); ++f)
            ASSERT_EQ(shells.shellOfFacet[f], literalShells.shellOfFacet[f]);
        for (size_t s = 0; s < shells.ShellCount(); ++s) {
            const OvSubmesh3d &a = shells.Shell(s), &b = *literalShells.shells[s];
            ASSERT_EQ(a.FacetCount(), b.FacetCount());
            ASSERT_EQ(a.VertexCount(), b.VertexCount());
            for (size_t i = 0; i < a.FacetCount(); ++i)
                ASSERT_EQ(a.ParentFacet(i), b.ParentFacet(i));
        }
    }

    // After both sides collect flips, the facet sides are compared again, so any flag change
    // CollectFlips makes must agree with the reference.
    if (mesh.FacetCount() > 0) {
        std::vector<size_t> literalFlips;
        literal.CollectFlips(literalFlips);
        EXPECT_EQ(Flips(topology), literalFlips);
        for (size_t f = 0; f < literal.facetEdges.size(); ++f)
            ASSERT_EQ(topology.facetEdges[f], literal.facetEdges[f]) << "flags of facet " << f;
    }

    ExpectSameUnifyAsReference(mesh);
}

TEST(OvMeshTopology, SameResultsAsReferenceOnRandomMeshes)
{
    std::mt19937 rng(20261212);
    size_t nonManifold = 0; // the rounds must exercise edges with three or more facets
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        OvTestMesh scene;
        // The round number modulo 5 picks the scene kind, so each kind runs twelve times.
        switch (round % 5) {
        case 0: // manifold, closed, with random inversions
            scene = TestTorus(6 + round % 7, 5 + round % 4);
            Scramble(rng, scene, 0.3, 0.0);
            break;
        case 1: // open manifold pieces: holes everywhere
            scene = TestTorus(9, 7);
            Scramble(rng, scene, 0.2, 0.15);
            break;
        case 2: // edges with three or more facets
            scene = TestSoup(rng, 8 + round % 12, 10 + round % 40);
            break;
        case 3: // a Möbius strip beside a torus
            scene = TestMobius(7 + round % 5);
            {
                OvTestMesh torus = TestTorus(5, 4);
                torus.Translate(15, 0, 0);
                scene.Append(torus);
            }
            Scramble(rng, scene, 0.25, 0.05);
            break;
        default: // several shells, interleaved in facet order, some non-manifold
            scene = TestTorus(5, 5);
            for (int k = 0; k < 3; ++k) {
                OvTestMesh more = k == 2 ? TestSoup(rng, 10, 25) : TestMobius(6 + k);
                more.Translate(10.0f * float(k + 1), 0, 0);
                scene.Append(more);
            }
            Scramble(rng, scene, 0.3, 0.1);
            break;
        }
        OvMesh3d mesh;
        scene.Build(mesh);
        ExpectSameAsReference(mesh);
        // A fatal failure inside the helper does not end this test by itself, so stop rather than
        // repeat it over the remaining rounds.
        if (HasFatalFailure())
            return;

        // The model's split gives the same shells, one group each.
        OvMeshModel model;
        model.modelName = "m";
        // The scene is built again into the model's own mesh, so SplitShells works on an identical
        // copy.
        scene.Build(model.mesh);
        model.SplitShells();
        const reference::Topology literal(mesh);
        const reference::Shells literalShells(literal, OvNoIndex, OvNoIndex);
        // Group names are matched to the reference shells by position, so the names SplitShells
        // gives must sort in shell order.
        const std::vector<std::string> names = model.GroupNames();
        ASSERT_EQ(names.size(), literalShells.shells.size());
        for (size_t s = 0; s < names.size(); ++s) {
            const OvSubmesh3d& group = *model.GroupMesh(names[s]);
            const OvSubmesh3d& shell = *literalShells.shells[s];
            ASSERT_EQ(group.FacetCount(), shell.FacetCount());
            ASSERT_EQ(group.VertexCount(), shell.VertexCount());
            EXPECT_EQ(group.BoundingBox().min, shell.BoundingBox().min);
            EXPECT_EQ(group.BoundingBox().max, shell.BoundingBox().max);
            for (size_t v = 0; v < shell.VertexCount(); ++v) {
                ASSERT_EQ(group.ParentVertex(v), shell.ParentVertex(v));
                // LocalVertexOf must invert ParentVertex for every shell vertex.
                ASSERT_EQ(group.LocalVertexOf(shell.ParentVertex(v)), v);
            }
            for (size_t i = 0; i < shell.FacetCount(); ++i) {
                ASSERT_EQ(group.ParentFacet(i), shell.ParentFacet(i));
                ASSERT_EQ(group.Facet(i), shell.Facet(i));
            }
        }
        const OvMeshTopology topology(mesh);
        const OvEdgeFacetIndex index(topology);
        for (size_t e = 0; e < topology.edges.count; ++e)
            nonManifold += index.facetsOfEdge.Size(e) > 2;
    }
    EXPECT_GT(nonManifold, 100u);
}

// The orientation forest against the walk of every shell on one mesh, over
// the graph UnifyShellNormals builds: the forest answers exactly where the
// case says it must, and there every facet ends as the walks leave it and the
// counts agree; where it does not answer it has inverted nothing.
void ExpectForestGivesWhatTheWalkGives(const OvMesh3d& mesh, bool forestAnswers)
{
    const auto toggle = [](void* c, size_t f) {
        std::vector<bool>& flags = *static_cast<std::vector<bool>*>(c);
        flags[f] = !flags[f];
    };
    // The callback is generic over the graph it receives, so Graph is taken from the argument's
    // type.
    WithEdgeGraph(mesh, OvEdgeGraphParts::kNeighbours, [&](const auto& graph) {
        using Graph = std::decay_t<decltype(graph)>;
        std::vector<bool> byForest(mesh.FacetCount(), false), byWalk(mesh.FacetCount(), false);
        // No value means the forest could not decide, and in that case it must not have called the
        // toggle.
        const std::optional<size_t> forest = OvOrientationForest<Graph>().Unify(graph, {toggle, &byForest});
        const OvShellLayout<typename Graph::Index> layout(graph);
        // The walk needs a shell layout built from the same graph.
        const size_t walk = UnifyShells(graph, layout, {toggle, &byWalk});
        ASSERT_EQ(forest.has_value(), forestAnswers);
        if (!forest) {
            EXPECT_EQ(std::count(byForest.begin(), byForest.end(), true), 0);
            return;
        }
        EXPECT_EQ(*forest, walk);
        EXPECT_EQ(byForest, byWalk);
    });
}

// The orientation forest and the walk on the same meshes, each also against
// the step-by-step reference: shells interleaved in facet order, already
// consistent, all inverted, most of a shell inverted (its majority wins over
// its first facet), holes, lone facets; and where the forest must leave the
// answer to the walk: facets repeated alike and reversed on one edge, a
// Möbius strip among tori, soups with edges of three or more facets.
TEST(UnifyShellNormals, OrientableShellsInAnyFacetOrderEndAsTheWalkLeavesThem)
{
    std::mt19937 rng(20261213);
    // A large torus, two smaller tori and a tetrahedron, placed ten units apart along x and
    // scrambled at the given rates.
    const auto tori = [&](double flip, double drop) {
        OvTestMesh scene = TestTorus(11, 7);
        for (int k = 1; k < 4; ++k) {
            OvTestMesh more = k == 3 ? TestTetrahedron() : TestTorus(6 + k, 5, 2.0f, 0.5f);
            more.Translate(10.0f * float(k), 0, 0);
            scene.Append(more);
        }
        Scramble(rng, scene, flip, drop);
        return scene;
    };
    const auto repeated = [&] {
        OvTestMesh scene {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {5, 5, 5}, {6, 5, 5}, {5, 6, 5}},
                          {{{0, 1, 2}}, {{0, 1, 2}}, {{4, 5, 6}}, {{4, 6, 5}}, {{1, 3, 2}}, {{2, 3, 1}}}};
        Scramble(rng, scene, 0.5, 0.0);
        return scene;
    };
    const auto mobiusAmongTori = [&] {
        OvTestMesh scene = tori(0.3, 0.0);
        OvTestMesh strip = TestMobius(9);
        strip.Translate(0, 30, 0);
        scene.Append(strip);
        Scramble(rng, scene, 0.3, 0.0);
        return scene;
    };
    const auto torusBesideASoup = [&] {
        OvTestMesh scene = TestTorus(8, 6);
        OvTestMesh soup = TestSoup(rng, 10, 30);
        soup.Translate(20.0f, 0, 0);
        scene.Append(soup);
        Scramble(rng, scene, 0.3, 0.05);
        return scene;
    };
    struct Case
    {
        const char* name;
        std::function<OvTestMesh()> make;
        bool forestAnswers;
    };
    const Case cases[] = {
        {"tori, a third inverted", [&] { return tori(0.3, 0.0); }, true},
        {"tori with holes, most inverted", [&] { return tori(0.8, 0.1); }, true},
        {"facets repeated alike and reversed", repeated, false},
        {"a Moebius strip among tori", mobiusAmongTori, false},
        {"tori already consistent", [&] { return tori(0.0, 0.0); }, true},
        {"tori all inverted", [&] { return tori(1.0, 0.0); }, true},
        {"lone facets and holes", [&] { return tori(0.5, 0.6); }, true},
        {"a torus beside a soup", torusBesideASoup, false},
    };
    // Each case runs six times, drawing new random values each time from the shared generator.
    for (int round = 0; round < 6; ++round)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", round " << round);
            const OvTestMesh scene = c.make();
            OvMesh3d mesh;
            scene.Build(mesh);
            ExpectSameUnifyAsReference(mesh);
            ExpectForestGivesWhatTheWalkGives(mesh, c.forestAnswers);
        }
}

} // namespace

namespace {

// Meshes too large for 32-bit numbers take the 64-bit instantiation of the
// edge graph and shell layout; both must agree on every answer.
TEST(OvEdgeGraph, WideIndicesGiveTheSameAnswers)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        OvTestMesh scene = round % 2 ? TestSoup(rng, 20, 60) : TestTorus(6, 5);
        Scramble(rng, scene, 0.2, 0.1);
        OvMesh3d mesh;
        scene.Build(mesh);
        // Both widths are built from the same small mesh, so every edge, side and shell answer can
        // be compared.
        const OvEdgeGraph<uint32_t> narrow(mesh);
        const OvEdgeGraph<uint64_t> wide(mesh);
        ASSERT_EQ(narrow.EdgeCount(), wide.EdgeCount());
        for (size_t e = 0; e < narrow.EdgeCount(); ++e) {
            EXPECT_EQ(narrow.EdgeFrom(e), wide.EdgeFrom(e));
            EXPECT_EQ(narrow.EdgeTo(e), wide.EdgeTo(e));
            EXPECT_TRUE(std::equal(narrow.EdgeFacets(e).begin(), narrow.EdgeFacets(e).end(), wide.EdgeFacets(e).begin(),
                                   wide.EdgeFacets(e).end()));
        }
        for (size_t f = 0; f < mesh.FacetCount(); ++f)
            for (size_t k = 0; k < 3; ++k) {
                EXPECT_EQ(narrow.SideEdge(f, k), wide.SideEdge(f, k));
                EXPECT_EQ(narrow.SideReversed(f, k), wide.SideReversed(f, k));
                const uint32_t other = narrow.SideOther(f, k);
                const uint64_t wideOther = wide.SideOther(f, k);
                // Narrow values at or above kMany are markers: kMany must map to the wide kMany
                // and anything above it to the wide kNone, not to an equal number.
                if (other >= OvEdgeGraph<uint32_t>::kMany)
                    EXPECT_EQ(wideOther,
                              other == OvEdgeGraph<uint32_t>::kMany ? OvEdgeGraph<uint64_t>::kMany
                                                                    : OvEdgeGraph<uint64_t>::kNone);
                else
                    EXPECT_EQ(wideOther, other);
            }
        const OvShellLayout<uint32_t> narrowShells(narrow);
        const OvShellLayout<uint64_t> wideShells(wide);
        // The shell layouts must list the same facets in the same order, with the same start
        // offsets.
        EXPECT_TRUE(std::equal(narrowShells.facets.begin(), narrowShells.facets.end(), wideShells.facets.begin(),
                               wideShells.facets.end()));
        EXPECT_TRUE(std::equal(narrowShells.start.begin(), narrowShells.start.end(), wideShells.start.begin(),
                               wideShells.start.end()));
    }
}

// The shell walks' graph (kNeighbours) keeps only the neighbours, the sides'
// edges and flags, and the facet lists of edges with three or more facets; each
// must equal the full graph's. Returns the sides on such edges.
size_t ExpectNeighboursGraphAgrees(const OvMesh3d& mesh)
{
    const OvEdgeGraph<uint32_t> full(mesh);
    const OvEdgeGraph<uint32_t> lean(mesh, OvEdgeGraphParts::kNeighbours);
    EXPECT_EQ(lean.FacetCount(), full.FacetCount());
    size_t manySides = 0;
    for (size_t f = 0; f < mesh.FacetCount(); ++f)
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(lean.SideEdge(f, k), full.SideEdge(f, k));
            EXPECT_EQ(lean.SideReversed(f, k), full.SideReversed(f, k));
            EXPECT_EQ(lean.SideOther(f, k), full.SideOther(f, k));
            // Only sides whose edge has three or more facets keep an edge facet list in the lean
            // graph, so only those lists are compared.
            if (full.SideOther(f, k) != OvEdgeGraph<uint32_t>::kMany)
                continue;
            ++manySides;
            const auto e = full.SideEdge(f, k);
            EXPECT_TRUE(std::equal(lean.EdgeFacets(e).begin(), lean.EdgeFacets(e).end(), full.EdgeFacets(e).begin(),
                                   full.EdgeFacets(e).end()));
        }
    return manySides;
}

// Soups have many edges with three or more facets, tori none.
TEST(OvEdgeGraph, NeighboursGraphAgreesWithTheFullGraph)
{
    std::mt19937 rng(9);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        OvTestMesh scene = round % 3 ? TestSoup(rng, 8 + round, 40) : TestTorus(6, 5);
        Scramble(rng, scene, 0.2, 0.1);
        OvMesh3d mesh;
        scene.Build(mesh);
        const size_t manySides = ExpectNeighboursGraphAgrees(mesh);
        if (round % 3) {
            // Two rounds in three are soups and must reach the many-facet path; torus rounds may
            // have none.
            EXPECT_GT(manySides, 0u);
        }
    }
}

// The lean graph keeps its temporaries in the bucket storage when the edges
// leave room there (up to 0.8 edges a side) and in storage of their own past
// that: meshes on both sides of the limit, with and without edges of three or
// more facets, from a few facets to a few thousand.
TEST(OvEdgeGraph, NeighboursGraphAgreesWhereEdgesOutnumberFacets)
{
    // Every facet on three vertices of its own (built unwelded): each of its
    // edges has one facet.
    const auto scatter = [](const OvTestMesh& source) {
        OvTestMesh out;
        for (const OvFacet& f : source.facets) {
            // Each facet gets three new points copied from its corners, so no two facets share a
            // vertex when the mesh is built unwelded.
            const OvIndex32 first = static_cast<OvIndex32>(out.points.size());
            for (const OvIndex32 v : f.v)
                out.points.push_back(source.points[v]);
            out.facets.push_back({{first, first + 1, first + 2}});
        }
        return out;
    };
    std::mt19937 rng(17);
    struct Case
    {
        const char* name;
        size_t rings, segments;
        double share; // of the facets kept welded, the rest scattered
        bool soup;
    };
    const Case cases[] = {
        {"scattered triangles", 20, 30, 0.0, false},
        {"scattered with a welded soup", 20, 30, 0.0, true},
        {"a tenth welded", 40, 40, 0.1, true},
        {"a third welded", 30, 20, 0.33, false},
        {"half welded", 30, 30, 0.5, true},
        {"torus with holes", 40, 40, 1.0, false},
        {"torus with holes and a soup", 12, 9, 1.0, true},
        {"one triangle", 1, 1, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Torus sizes are raised to at least 3, and the one-triangle case then keeps only the
        // first facet.
        OvTestMesh torus = TestTorus(std::max<size_t>(c.rings, 3), std::max<size_t>(c.segments, 3));
        if (c.rings == 1)
            torus.facets.resize(1);
        // Holes are made only in the fully welded cases.
        Scramble(rng, torus, 0.2, c.share == 1.0 ? 0.2 : 0.0);
        OvTestMesh welded, scattered;
        welded.points = scattered.points = torus.points;
        // The share of facets is rounded down; the first keep facets stay welded and the rest are
        // scattered.
        const size_t keep = static_cast<size_t>(c.share * static_cast<double>(torus.facets.size()));
        welded.facets.assign(torus.facets.begin(), torus.facets.begin() + static_cast<std::ptrdiff_t>(keep));
        scattered.facets.assign(torus.facets.begin() + static_cast<std::ptrdiff_t>(keep), torus.facets.end());
        OvTestMesh scene = welded;
        scene.Append(scatter(scattered));
        if (c.soup) {
            OvTestMesh soup = TestSoup(rng, 12, 60);
            soup.Translate(40.0f, 0, 0);
            scene.Append(soup);
        }
        OvMesh3d mesh;
        // BuildUnwelded keeps the copied points distinct, so scattered facets give three edges
        // each, and the count check shows no facet was lost in building.
        scene.BuildUnwelded(mesh);
        ASSERT_EQ(mesh.FacetCount(), scene.facets.size());
        const size_t manySides = ExpectNeighboursGraphAgrees(mesh);
        if (c.soup) {
            EXPECT_GT(manySides, 0u);
        }
    }
}

} // namespace
