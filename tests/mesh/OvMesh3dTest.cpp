// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "OvMesh3d.h"
#include "OvSubmesh3d.h"

namespace {

const OvTriangle3d kUnitTriangle {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};

TEST(OvMesh3d, AddTriangleWeldsAndGrowsTheBox)
{
    OvMesh3d mesh;
    EXPECT_TRUE(mesh.BoundingBox().IsEmpty());
    EXPECT_EQ(mesh.AddTriangle(kUnitTriangle), 0u);
    EXPECT_EQ(mesh.VertexCount(), 3u);
    EXPECT_EQ(mesh.BoundingBox().min, (OvPoint3d {0, 0, 0}));
    EXPECT_EQ(mesh.BoundingBox().max, (OvPoint3d {1, 1, 0}));
    EXPECT_EQ(mesh.Facet(0), (OvFacet {{0, 1, 2}}));

    // The same triangle again: a second, equal facet and no new vertex.
    EXPECT_EQ(mesh.AddTriangle(kUnitTriangle), 1u);
    EXPECT_EQ(mesh.VertexCount(), 3u);

    // A point within the tolerance of a vertex returns it; the stored point stays.
    EXPECT_EQ(mesh.AddVertex({1, 5e-7f, 0}), 1u);
    EXPECT_EQ(mesh.Vertex(1), (OvPoint3d {1, 0, 0}));
    const OvTriangle3d t = mesh.Triangle(1);
    EXPECT_EQ(t.p[2], (OvPoint3d {0, 1, 0}));
}

TEST(OvMesh3d, RefusedTriangles)
{
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        OvTriangle3d triangle;
        size_t verticesAfter; // corners welded before the refusal stay
        bool admissible; // refused only by the weld, not by IsAdmissible
    };
    const Case cases[] = {
        {"collinear", {{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}}, 0, false},
        {"two corners weld", {{{0, 0, 0}, {0.5e-6f, 0, 0}, {0, 1, 0}}}, 2, true},
        {"NaN corner", {{{0, 0, 0}, {1, 0, 0}, {kNan, 1, 0}}}, 0, false},
        {"infinite corner", {{{0, 0, 0}, {kInf, 0, 0}, {0, 1, 0}}}, 0, false},
    };
    EXPECT_TRUE(IsAdmissible(kUnitTriangle));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsAdmissible(c.triangle), c.admissible);
        OvMesh3d mesh;
        EXPECT_EQ(mesh.AddTriangle(c.triangle), OvNoIndex);
        EXPECT_EQ(mesh.FacetCount(), 0u);
        EXPECT_EQ(mesh.VertexCount(), c.verticesAfter);
        if (c.verticesAfter == 0) {
            EXPECT_TRUE(mesh.BoundingBox().IsEmpty());
        }
    }
}

// Readers take the probes of a few points before adding them; a probe stays
// good while the weld index grows, so the vertices are those of plain AddVertex.
TEST(OvMesh3d, VerticesAddedWithProbesTakenAheadWeldAlike)
{
    std::vector<OvPoint3d> points;
    for (int i = 0; i < 20000; ++i) {
        const OvPoint3d p {float(i % 211) * 1e-4f, float(i % 7), 0.5f}; // on cell walls
        points.push_back(p);
        points.push_back({p.x + 4e-7f, p.y, p.z}); // within the tolerance of p
    }
    OvMesh3d plain, probed;
    std::vector<OvMesh3d::WeldProbe> probes;
    for (const OvPoint3d& p : points)
        probes.push_back(probed.ProbeVertex(p));
    std::vector<size_t> plainVertices, probedVertices;
    for (size_t i = 0; i < points.size(); ++i) {
        plainVertices.push_back(plain.AddVertex(points[i]));
        probedVertices.push_back(probed.AddVertex(points[i], probes[i]));
    }
    EXPECT_EQ(probedVertices, plainVertices);
    EXPECT_EQ(probed.VertexCount(), 211u * 7u);
}

TEST(OvMesh3d, AddFacetChecksCorners)
{
    OvMesh3d mesh;
    mesh.AddTriangle(kUnitTriangle);
    // A corner number beyond 32 bits is refused, never cut down to vertex 2.
    const OvFacet refused[] = {
        {{0, 1, 3}}, {{0, 0, 1}}, OvFacet::Of(0, 1, OvNoIndex), OvFacet::Of(0, 1, (size_t(1) << 32) + 2),
        {{1, 2, 1}}, {{2, 1, 2}}};
    for (const OvFacet& f : refused)
        EXPECT_EQ(mesh.AddFacet(f), OvNoIndex);
    EXPECT_EQ(mesh.FacetCount(), 1u);
    EXPECT_EQ(mesh.AddFacet({{2, 1, 0}}), 1u);
}

TEST(OvMesh3d, ClearEmptiesButKeepsStorage)
{
    OvMesh3d mesh;
    for (int i = 0; i < 50000; ++i)
        mesh.AddTriangle({{{float(i), 0, 0}, {float(i) + 1, 0, 0}, {float(i), 1, 0}}});
    const size_t chunks = mesh.Facets().ChunkCount();
    mesh.Clear();
    EXPECT_EQ(mesh.VertexCount(), 0u);
    EXPECT_EQ(mesh.FacetCount(), 0u);
    EXPECT_TRUE(mesh.BoundingBox().IsEmpty());
    EXPECT_EQ(mesh.Facets().ChunkCount(), chunks);
    // Welding starts afresh.
    EXPECT_EQ(mesh.AddTriangle(kUnitTriangle), 0u);
    EXPECT_EQ(mesh.VertexCount(), 3u);
}

TEST(OvSubmesh3d, LocalNumberingAndParentView)
{
    OvMesh3d mesh;
    mesh.AddTriangle({{{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}}); // facet 0, not in the submesh
    mesh.AddTriangle(kUnitTriangle); // facet 1
    mesh.AddTriangle({{{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}); // facet 2 shares an edge with 1
    OvSubmesh3d sub(&mesh);
    EXPECT_TRUE(sub.BoundingBox().IsEmpty());
    EXPECT_EQ(sub.AddParentFacet(1), 0u);
    EXPECT_EQ(sub.VertexCount(), 3u);
    EXPECT_EQ(sub.AddParentFacet(2), 1u);
    EXPECT_EQ(sub.VertexCount(), 4u);
    EXPECT_EQ(sub.Facet(0), (OvFacet {{0, 1, 2}}));
    EXPECT_EQ(sub.Facet(1), (OvFacet {{1, 3, 2}}));
    EXPECT_EQ(sub.ParentFacet(0), 1u);
    EXPECT_EQ(sub.ParentFacet(1), 2u);
    EXPECT_EQ(sub.ParentVertex(3), 6u);
    EXPECT_EQ(sub.BoundingBox().min, (OvPoint3d {0, 0, 0}));
    EXPECT_EQ(sub.BoundingBox().max, (OvPoint3d {1, 1, 0}));

    // The submesh shows the parent's stored points.
    mesh.Vertex(6).z = 7;
    EXPECT_EQ(sub.Vertex(3).z, 7.0f);

    // A copy is independent of the original but shares the parent; a submesh of a
    // submesh works like one of the whole mesh.
    OvSubmesh3d copy = sub;
    copy.AddParentFacet(0);
    EXPECT_EQ(sub.FacetCount(), 2u);
    EXPECT_EQ(copy.FacetCount(), 3u);
    const OvSubmesh3d& sameCopy = copy; // assigning a submesh to itself keeps it
    copy = sameCopy;
    EXPECT_EQ(copy.FacetCount(), 3u);
    OvSubmesh3d shell(&copy);
    shell.AddParentFacet(2);
    EXPECT_EQ(shell.Triangle(0).p[0], (OvPoint3d {5, 5, 5}));
}

// The box of a submesh is the box of its vertices whenever it is asked for:
// first before facet 0 or 1 is added, or both, or only at the end; in a copy too.
TEST(OvSubmesh3d, BoundingBoxCoversTheVerticesWheneverAsked)
{
    OvMesh3d mesh;
    mesh.AddTriangle(kUnitTriangle); // facet 0
    mesh.AddTriangle({{{-1, 0, 2}, {0, -3, 2}, {0, 0, 2}}}); // facet 1
    mesh.AddTriangle({{{4, 4, -4}, {5, 4, -4}, {4, 5, -4}}}); // facet 2
    const std::vector<std::vector<size_t>> askedBefore = {{}, {0}, {1}, {0, 1}};
    const OvPoint3d min {-1, -3, 0}, max {1, 1, 2}; // of facets 0 and 1
    for (const std::vector<size_t>& asked : askedBefore) {
        SCOPED_TRACE(::testing::Message() << "asked " << asked.size() << " time(s) before the end");
        OvSubmesh3d sub(&mesh);
        for (size_t f = 0; f < 2; ++f) {
            if (std::count(asked.begin(), asked.end(), f)) {
                EXPECT_EQ(sub.BoundingBox().IsEmpty(), f == 0);
            }
            sub.AddParentFacet(f);
        }
        const OvSubmesh3d copy = sub;
        EXPECT_EQ(sub.BoundingBox().min, min);
        EXPECT_EQ(sub.BoundingBox().max, max);
        EXPECT_EQ(copy.BoundingBox().min, min);
        EXPECT_EQ(copy.BoundingBox().max, max);
        sub.AddParentFacet(2);
        EXPECT_EQ(sub.BoundingBox().min, (OvPoint3d {-1, -3, -4}));
        EXPECT_EQ(sub.BoundingBox().max, (OvPoint3d {5, 5, 2}));
        EXPECT_EQ(copy.BoundingBox().max, max);
    }
}

} // namespace
