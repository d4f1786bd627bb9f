// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "OvIndexedMeshBuilder.h"
#include "OvTestMeshes.h"

namespace {

struct Corners
{
    size_t a, b, c;
};

// A file's points and its triangles in file point numbers, as a reader
// hands them over: every point first, or each triangle right after the
// points it names.
struct IndexedList
{
    std::vector<OvPoint3d> points;
    std::vector<Corners> triangles;

    void Build(OvIndexedMeshBuilder& builder, bool interleaved, bool reserve) const
    {
        if (reserve)
            builder.ReservePoints(points.size());
        size_t next = 0;
        for (size_t p = 0; p < points.size(); ++p) {
            builder.AddPoint(points[p]);
            EXPECT_EQ(builder.PointCount(), p + 1);
            while (interleaved && next < triangles.size() &&
                   std::max({triangles[next].a, triangles[next].b, triangles[next].c}) <= p) {
                builder.AddTriangle(triangles[next].a, triangles[next].b, triangles[next].c);
                ++next;
            }
        }
        for (; next < triangles.size(); ++next)
            builder.AddTriangle(triangles[next].a, triangles[next].b, triangles[next].c);
        builder.Finish();
    }
};

std::vector<OvPoint3d> VerticesOf(const OvMesh3d& mesh)
{
    std::vector<OvPoint3d> vertices;
    for (size_t v = 0; v < mesh.VertexCount(); ++v)
        vertices.push_back(mesh.Vertex(v));
    return vertices;
}

// Points weld into mesh vertices in file order; a triangle is added through
// the vertices its points became, and the mesh refuses it where two corners
// are one vertex or a point is no vertex (not finite).
TEST(OvIndexedMeshBuilder, TrianglesNameTheVerticesTheirPointsBecame)
{
    const OvPoint3d a {0, 0, 0}, b {1, 0, 0}, c {0, 1, 0}, d {1, 1, 0};
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        std::vector<OvPoint3d> before; // vertices the mesh holds already
        IndexedList file;
        std::vector<OvPoint3d> vertices;
        std::vector<OvFacet> facets;
    };
    const Case cases[] = {
        {"nothing", {}, {}, {}, {}},
        {"points alone", {}, {{a, b, c}, {}}, {a, b, c}, {}},
        {"repeated point", {}, {{a, b, c, a, d}, {{0, 1, 2}, {3, 2, 4}}}, {a, b, c, d}, {{{0, 1, 2}}, {{0, 2, 3}}}},
        {"point within the tolerance",
         {},
         {{a, b, c, {0.5e-6f, 0, 0}, d}, {{3, 1, 2}, {1, 4, 2}}},
         {a, b, c, d},
         {{{0, 1, 2}}, {{1, 3, 2}}}},
        {"a corner named twice", {}, {{a, b, c}, {{0, 0, 1}, {0, 1, 2}, {2, 1, 2}}}, {a, b, c}, {{{0, 1, 2}}}},
        {"two corners welded together",
         {},
         {{a, b, c, {0, 0, 0.3e-6f}}, {{0, 3, 1}, {3, 1, 2}}},
         {a, b, c},
         {{{0, 1, 2}}}},
        {"points that are not finite",
         {},
         {{{nan, 0, 0}, a, b, {0, inf, 0}, c}, {{0, 1, 2}, {1, 2, 3}, {1, 2, 4}}},
         {a, b, c},
         {{{0, 1, 2}}}},
        {"a mesh that holds vertices",
         {d, a},
         {{a, b, c}, {{0, 1, 2}, {2, 1, 0}}},
         {d, a, b, c},
         {{{1, 2, 3}}, {{3, 2, 1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OvMesh3d mesh;
        for (const OvPoint3d& p : c.before)
            mesh.AddVertex(p);
        OvIndexedMeshBuilder builder(mesh);
        c.file.Build(builder, false, false);
        EXPECT_EQ(VerticesOf(mesh), c.vertices);
        EXPECT_EQ(FacetsOf(mesh), c.facets);
    }
}

// Points and triangles are handed to the building thread in batches of
// thousands: triangles that name points of earlier batches, points handed
// over before or among the triangles, with room reserved or not, build the
// mesh that adding them one by one builds.
TEST(OvIndexedMeshBuilder, ManyBatchesBuildWhatAddingOneByOneBuilds)
{
    IndexedList file;
    const size_t n = 3 * 4096 + 5;
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) * 0.01f;
        // Every seventh point repeats one far back, in another batch.
        file.points.push_back(i % 7 == 6 ? file.points[i / 3] : OvPoint3d {std::cos(t), std::sin(t), t});
    }
    for (size_t i = 0; i + 2 < n; ++i)
        file.triangles.push_back({i, i + 1, i + 2});
    for (size_t i = 0; i + 4096 < n; i += 100)
        file.triangles.push_back({i, n - 1, i + 4096});

    OvMesh3d expected;
    std::vector<size_t> vertexOf;
    for (const OvPoint3d& p : file.points)
        vertexOf.push_back(expected.AddVertex(p));
    for (const Corners& t : file.triangles)
        expected.AddFacet(OvFacet::Of(vertexOf[t.a], vertexOf[t.b], vertexOf[t.c]));
    ASSERT_GT(expected.FacetCount(), 4096u);

    for (const bool interleaved : {false, true})
        for (const bool reserve : {false, true}) {
            SCOPED_TRACE(testing::Message() << "interleaved " << interleaved << ", reserved " << reserve);
            OvMesh3d mesh;
            OvIndexedMeshBuilder builder(mesh);
            file.Build(builder, interleaved, reserve);
            EXPECT_EQ(builder.PointCount(), n);
            EXPECT_EQ(VerticesOf(mesh), VerticesOf(expected));
            EXPECT_EQ(FacetsOf(mesh), FacetsOf(expected));
        }
}

} // namespace
