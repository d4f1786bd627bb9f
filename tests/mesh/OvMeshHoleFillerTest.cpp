// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "OvMeshHoleFiller.h"
#include "OvMeshModel.h"
#include "OvRepairReferenceBoundary.h"
#include "OvTestMeshes.h"

namespace {

// True when b holds the corners of a in the same cyclic order.
bool SameOrientation(const OvFacet& a, const OvFacet& b)
{
    // Tries each of the three rotations of a against b; for a = (0, 1, 2), b = (1, 2, 0) matches
    // at r = 1, while the reversed (0, 2, 1) matches at no r and gives false.
    for (size_t r = 0; r < 3; ++r)
        if (b.v[0] == a.v[r] && b.v[1] == a.v[(r + 1) % 3] && b.v[2] == a.v[(r + 2) % 3])
            return true;
    return false;
}

TEST(SegmentsOverlap, Cases)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        OvSegment3d s, o;
        bool collinear, overlap;
    };
    const Case cases[] = {
        {{{0, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {3, 0, 0}}, true, true}, // half of each overlaps
        {{{1, 0, 0}, {3, 0, 0}}, {{0, 0, 0}, {2, 0, 0}}, true, true}, // the same, swapped
        {{{0, 0, 0}, {0.5f, 0, 0}}, {{0.5f, 0, 0}, {1, 0, 0}}, true, false}, // they only touch
        {{{0, 0, 0}, {2, 0, 0}}, {{2, 0, 0}, {4, 0, 0}}, true, false},
        {{{0, 0, 0}, {2, 0, 0}}, {{2.5f, 0, 0}, {3, 0, 0}}, true, false}, // beyond the end
        {{{0, 0, 0}, {2, 0, 0}}, {{-1, 0, 0}, {5, 0, 0}}, true, true}, // o covers s
        {{{0, 0, 0}, {2, 0, 0}}, {{0.5f, 0, 0}, {1, 0, 0}}, true, true}, // s covers o
        {{{0, 0, 0}, {200, 0, 0}}, {{150, 0, 0}, {300, 0, 0}}, true, true}, // long segments
        {{{0, 0, 0}, {0.1f, 0, 0}}, {{0.1f, 0, 0}, {0.2f, 0, 0}}, true, false},
        {{{0, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {3, 0.01f, 0}}, false, false}, // 0.005 rad apart
        {{{0, 0, 0}, {2, 0, 0}}, {{1, 2e-6f, 0}, {3, 2e-6f, 0}}, false, false}, // parallel, 2e-6 apart
        {{{0, 0, 0}, {2, 0, 0}}, {{1, 0.5e-6f, 0}, {3, 0.5e-6f, 0}}, true, true},
        {{{0, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}, false, false},
        {{{0, 0, 0}, {inf, 0, 0}}, {{1, 0, 0}, {3, 0, 0}}, false, false},
    };
    for (const Case& c : cases) {
        // The trace names each row by the x ranges of both segments and the y of o's end, where
        // the rows differ.
        SCOPED_TRACE(testing::Message() << c.s.start.x << ".." << c.s.end.x << " / " << c.o.start.x << ".." << c.o.end.x
                                        << "," << c.o.end.y);
        EXPECT_EQ(IsCollinear(c.s, c.o), c.collinear);
        EXPECT_EQ(SegmentsOverlap(c.s, c.o), c.overlap);
    }
    // A segment and its own reverse overlap at any length.
    for (const float length : {1e-3f, 0.5f, 1.0f, 7.0f, 1e4f}) {
        // A diagonal segment away from the origin, tested against its reverse, shows that the
        // order of start and end does not matter for lengths from 1e-3 to 1e4.
        const OvSegment3d s {{1, 2, 3}, {1 + length, 2 + length, 3}};
        EXPECT_TRUE(SegmentsOverlap(s, {s.end, s.start})) << length;
    }
}

// Removing any one of the four facets leaves a hole of three boundary edges; the filler plans one
// facet with the removed facet's winding, FillMeshHoles adds it as facet 3 without new vertices,
// and UnifyShellNormals then has nothing to flip.
TEST(OvMeshHoleFiller, TetrahedronWithOneFacetRemoved)
{
    for (size_t removed = 0; removed < 4; ++removed) {
        SCOPED_TRACE(removed);
        OvTestMesh tet = TestTetrahedron();
        const OvFacet missing = tet.facets[removed];
        tet.facets.erase(tet.facets.begin() + static_cast<std::ptrdiff_t>(removed));
        OvMesh3d mesh;
        tet.Build(mesh);
        const OvMeshHoleFiller filler(mesh);
        EXPECT_EQ(filler.boundary.count, 3u);
        ASSERT_EQ(filler.newFacets.count, 1u);
        EXPECT_TRUE(SameOrientation(missing, filler.newFacets[0]));

        // The return value counts the facets added, here the single planned one.
        EXPECT_EQ(FillMeshHoles(mesh, mesh), 1u);
        ASSERT_EQ(mesh.FacetCount(), 4u);
        EXPECT_TRUE(SameOrientation(missing, mesh.Facet(3)));
        EXPECT_EQ(mesh.VertexCount(), 4u);
        EXPECT_EQ(UnifyShellNormals(mesh, {FlipMeshFacet, &mesh}), 0u);
    }
}

// Open sheets have outlines but no holes to close: for a lone triangle, a square of two triangles
// and a fan of three, nothing is planned, nothing is added and the facet list is unchanged.
TEST(OvMeshHoleFiller, OutlinesThatAreNoHoles)
{
    struct Case
    {
        const char* name;
        OvTestMesh mesh;
    };
    const Case cases[] = {
        {"lone triangle", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}}}},
        {"square", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{{0, 1, 2}}, {{0, 2, 3}}}}},
        {"fan of three",
         {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}, {{{0, 1, 2}}, {{0, 2, 3}}, {{0, 3, 4}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OvMesh3d mesh;
        c.mesh.Build(mesh);
        EXPECT_EQ(OvMeshHoleFiller(mesh).newFacets.count, 0u);
        EXPECT_EQ(FillMeshHoles(mesh, mesh), 0u);
        EXPECT_EQ(FacetsOf(mesh), c.mesh.facets);
    }
}

TEST(OvMeshBoundary, OverlappingEdgesAreDropped)
{
    // Two triangles meeting along the x axis without sharing vertices there: the
    // parts of their edges on the axis overlap and are not boundary.
    OvMesh3d mesh;
    // Triangle (0, 1, 2) has edge 0-1 on x from 0 to 2 and triangle (3, 4, 5) has edge 3-4 from 3
    // to 1; they share only the stretch from 1 to 2, yet both edges are dropped whole, leaving 4
    // of the 6 edges.
    OvTestMesh {{{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {3, 0, 0}, {1, 0, 0}, {2, -1, 0}}, {{{0, 1, 2}}, {{3, 4, 5}}}}.Build(
        mesh);
    const OvMeshBoundary boundary(mesh);
    ASSERT_EQ(boundary.boundary.count, 4u);
    for (size_t k = 0; k < 4; ++k) {
        const OvEdge& e = boundary.edges[boundary.boundary[k]];
        EXPECT_FALSE(mesh.Vertex(e.from).y == 0 && mesh.Vertex(e.to).y == 0) << e.from << "-" << e.to;
    }
    // A torus cut open along a ring: both rims overlap, nothing is left open.
    OvMesh3d seam;
    // Unwelded, the two rims have different vertex numbers, but their edges lie on each other and
    // are dropped as overlapping, so the boundary is empty.
    TestSeamTorus(6, 5).BuildUnwelded(seam);
    EXPECT_EQ(OvMeshBoundary(seam).boundary.count, 0u);
}

// Two tetrahedra, the first missing facet 3 and the second, moved 5 along x, missing facet 0, form
// mesh facets 0-2 and 3-5, held by groups first and second. Filling first adds mesh facet 6 and
// appends it to first as its local facet 3 with the missing facet's winding; second keeps its
// three facets even after FillMeshHoles closes its hole as mesh facet 7.
TEST(FillGroupHoles, TrianglesGoToTheWholeMeshAndTheGroup)
{
    OvMeshModel model;
    OvTestMesh scene = TestTetrahedron();
    scene.facets.pop_back();
    OvTestMesh other = TestTetrahedron();
    other.facets.erase(other.facets.begin());
    other.Translate(5, 0, 0);
    scene.Append(other);
    scene.Build(model.mesh);
    OvSubmesh3d* first = model.Group("first");
    OvSubmesh3d* second = model.Group("second");
    for (size_t f = 0; f < 3; ++f) {
        first->AddParentFacet(f);
        second->AddParentFacet(f + 3);
    }
    model.currentGroup = second; // the group filled is the one passed in
    EXPECT_EQ(FillGroupHoles(*first, model), 1u);
    ASSERT_EQ(model.mesh.FacetCount(), 7u);
    ASSERT_EQ(first->FacetCount(), 4u);
    EXPECT_EQ(first->ParentFacet(3), 6u);
    EXPECT_EQ(second->FacetCount(), 3u);
    EXPECT_TRUE(SameOrientation(TestTetrahedron().facets[3], model.mesh.Facet(6)));

    // FillMeshHoles adds to the whole mesh only.
    EXPECT_EQ(FillMeshHoles(model.mesh, model.mesh), 1u);
    EXPECT_EQ(model.mesh.FacetCount(), 8u);
    EXPECT_EQ(first->FacetCount(), 4u);
    EXPECT_EQ(second->FacetCount(), 3u);
}

TEST(FillGroupHoles, RefusedTrianglesAreNotCounted)
{
    // A small tetrahedron without its facet (0, 1, 2), whose corners 1 and 2 lie
    // within the weld tolerance of each other (the mesh was never welded): the
    // hole is found, but the mesh refuses its triangle.
    OvMeshModel model;
    OvTestMesh {{{0, 0, 0}, {5e-4f, 0, 0}, {5e-4f, 0.9e-6f, 0.9e-6f}, {2.5e-4f, 2e-4f, -3e-4f}},
                {{{0, 1, 3}}, {{1, 2, 3}}, {{2, 0, 3}}}}
        .BuildUnwelded(model.mesh);
    // The filler over the whole mesh still plans one triangle for the hole.
    EXPECT_EQ(OvMeshHoleFiller(model.mesh).newFacets.count, 1u);
    OvSubmesh3d* group = model.Group("g");
    for (size_t f = 0; f < 3; ++f)
        group->AddParentFacet(f);
    // FillGroupHoles counts only the triangles the mesh accepts, so the refused one leaves the
    // count at 0 and neither the group nor the mesh grows.
    EXPECT_EQ(FillGroupHoles(*group, model), 0u);
    EXPECT_EQ(group->FacetCount(), 3u);
    EXPECT_EQ(model.mesh.FacetCount(), 3u);
}

// The expected marks come from a greedy pass: segments are visited in order, one not yet marked is
// compared with every other segment unmarked at that moment, and each overlap marks both;
// MarkOverlappingSegments must return exactly this vector, its dependence on order included.
TEST(MarkOverlappingSegments, SameAsTestingEveryPair)
{
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> coord(-3, 3), length(1, 4), axis(0, 3);
    std::uniform_real_distribution<float> jitter(-2e-6f, 2e-6f);
    const float inf = std::numeric_limits<float>::infinity();
    size_t overlapping = 0;
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        // Unit, tiny and large scales; far from the origin; and ends moved by up
        // to 2e-6, around the collinearity tolerance.
        const float scales[] = {1.0f, 0.001f, 1000.0f, 1.0f, 1.0f};
        // Rounds cycle through five variants by round % 5: scales 1, 0.001 and 1000, an x offset
        // of 1e5 on variant 3, and jitter on variant 4.
        const float scale = scales[round % 5];
        const float offset = round % 5 == 3 ? 1e5f : 0.0f;
        const bool jittered = round % 5 == 4;
        std::vector<OvSegment3d> segments;
        for (int i = 0; i < 150; ++i) {
            // Mostly segments along lattice lines and diagonals, so many are
            // collinear; some long, one now and then not finite.
            OvPoint3d start {float(coord(rng)) * scale + offset, float(coord(rng)) * scale,
                             float(coord(rng) % 2) * scale};
            const int a = axis(rng);
            // The length is 1 to 4 lattice steps times the scale, 25 times longer for every 37th
            // segment, and reversed and halved for even i; for i = 0 with a drawn length of 2 at
            // scale 1 that is 2 * 25 * -0.5 = -25.
            const float l = float(length(rng)) * scale * (i % 37 == 0 ? 25.0f : 1.0f) * (i % 2 ? 1.0f : -0.5f);
            OvPoint3d end = start;
            if (a == 0)
                end.x += l;
            else if (a == 1)
                end.y += l;
            else if (a == 2)
                end.z += l;
            else
                end = {start.x + l, start.y + l, start.z};
            if (jittered) {
                start = {start.x + jitter(rng), start.y + jitter(rng), start.z + jitter(rng)};
                end = {end.x + jitter(rng), end.y + jitter(rng), end.z + jitter(rng)};
            }
            // Segments 7, 60 and 113 get an infinite end x.
            if (i % 53 == 7)
                end.x = inf;
            // Every third segment is stored reversed, so the order of start and end varies.
            segments.push_back(i % 3 == 0 ? OvSegment3d {end, start} : OvSegment3d {start, end});
        }
        std::vector<uint8_t> expected(segments.size(), 0);
        for (size_t l = 0; l < segments.size(); ++l)
            if (!expected[l])
                for (size_t m = 0; m < segments.size(); ++m)
                    if (m != l && !expected[m] && SegmentsOverlap(segments[l], segments[m]))
                        expected[l] = expected[m] = 1;
        EXPECT_EQ(MarkOverlappingSegments(segments), expected);
        overlapping += std::count(expected.begin(), expected.end(), 1);
    }
    // Across the 50 rounds more than 1000 segments must be marked, so the comparison cannot pass
    // on vectors of zeros alone.
    EXPECT_GT(overlapping, 1000u);
}

// Sixty rounds cycle through five kinds of scene; each round compares OvMeshHoleFiller with
// reference::HoleFiller edge for edge and facet for facet, then compares FillMeshHoles with
// reference::Fill on a second build of the same scene.
TEST(OvMeshHoleFiller, SameResultsAsReferenceOnRandomMeshes)
{
    std::mt19937 rng(4242);
    size_t closed = 0, dropped = 0; // the rounds must exercise both
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        OvTestMesh scene;
        bool welded = true;
        switch (round % 5) {
        case 0: // scattered single-facet holes in a closed torus
            scene = TestTorus(8 + round % 5, 6 + round % 3);
            Scramble(rng, scene, 0.1, 0.08, round % 2 == 0);
            break;
        case 1: // larger holes and loose facets
            scene = TestTorus(7, 7);
            Scramble(rng, scene, 0.0, 0.35);
            break;
        case 2: // non-manifold soups on a lattice: collinear and overlapping edges
            scene = TestSoup(rng, 6 + round % 20, 4 + round % 30);
            break;
        case 3: // an unwelded seam beside a holed Möbius strip
            scene = TestSeamTorus(6, 5);
            {
                OvTestMesh strip = TestMobius(9);
                Scramble(rng, strip, 0.0, 0.2, false);
                strip.Translate(20, 0, 0);
                scene.Append(strip);
            }
            Scramble(rng, scene, 0.1, 0.1);
            welded = false;
            break;
        default: // several shells with holes, interleaved in facet order
            scene = TestTorus(5, 6);
            for (int k = 0; k < 3; ++k) {
                OvTestMesh more = k == 1 ? TestSoup(rng, 12, 20) : TestTorus(4, 5, 2.0f, 0.7f);
                more.Translate(0, 10.0f * float(k + 1), 0);
                scene.Append(more);
            }
            Scramble(rng, scene, 0.1, 0.12);
            break;
        }
        OvMesh3d mesh;
        welded ? scene.Build(mesh) : scene.BuildUnwelded(mesh);

        const OvMeshHoleFiller filler(mesh);
        const reference::HoleFiller literal(mesh);
        ASSERT_EQ(filler.boundary.count, literal.boundary.size());
        for (size_t k = 0; k < literal.boundary.size(); ++k)
            ASSERT_EQ(filler.boundary[k], literal.boundary[k]) << "ordinal " << k;
        ASSERT_EQ(filler.newFacets.count, literal.newFacets.size());
        closed += literal.newFacets.size();
        // Edges with exactly one facet that are not in the boundary list are the ones the filler
        // dropped, such as overlapping edges; they are summed over the rounds.
        const OvEdgeFacetIndex index(filler);
        for (size_t e = 0; e < filler.edges.count; ++e)
            dropped += index.facetsOfEdge.Size(e) == 1;
        dropped -= filler.boundary.count;
        for (size_t i = 0; i < literal.newFacets.size(); ++i)
            ASSERT_EQ(filler.newFacets[i], literal.newFacets[i]);

        OvMesh3d literalMesh;
        welded ? scene.Build(literalMesh) : scene.BuildUnwelded(literalMesh);
        // The callback reports a triangle as added only when AddTriangle returns an index, so
        // triangles the mesh refuses are not counted.
        const size_t literalCount = reference::Fill(
            literalMesh, [&](const OvTriangle3d& t) { return literalMesh.AddTriangle(t) != OvNoIndex; });
        EXPECT_EQ(FillMeshHoles(mesh, mesh), literalCount);
        EXPECT_EQ(FacetsOf(mesh), FacetsOf(literalMesh));
        // A fatal failure ends the test at once instead of being repeated in later rounds.
        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(closed, 50u);
    EXPECT_GT(dropped, 50u);
}

} // namespace
