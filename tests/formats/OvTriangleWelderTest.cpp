// SPDX-License-Identifier: MIT
// OvTriangleWelder is OvMesh3d::AddTriangle made fast for files that repeat
// every corner once per facet; the two must build the same mesh from the same
// triangles, vertex for vertex (bit for bit) and facet for facet.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "OvTestMeshes.h"
#include "OvTriangleWelder.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

void ExpectSameMesh(const OvMesh3d& welded, const OvMesh3d& reference)
{
    ASSERT_EQ(welded.VertexCount(), reference.VertexCount());
    ASSERT_EQ(welded.FacetCount(), reference.FacetCount());
    for (size_t i = 0; i < reference.VertexCount(); ++i)
        ASSERT_EQ(std::memcmp(&welded.Vertex(i), &reference.Vertex(i), sizeof(OvPoint3d)), 0) << "vertex " << i;
    for (size_t i = 0; i < reference.FacetCount(); ++i)
        ASSERT_EQ(welded.Facet(i), reference.Facet(i)) << "facet " << i;
    EXPECT_EQ(welded.BoundingBox().min, reference.BoundingBox().min);
    EXPECT_EQ(welded.BoundingBox().max, reference.BoundingBox().max);
}

// The ways a reader hands triangles to the welder: all at once, in pieces, and
// as the STL reader's pipeline does (every batch identified before the batches
// before it are applied, the worst that two threads can do).
enum class Road
{
    kAllAtOnce,
    kPieces,
    kIdentifyAhead,
};

void Weld(Road road, const std::vector<OvTriangle3d>& triangles, OvMesh3d& mesh)
{
    OvTriangleWelder welder(mesh);
    switch (road) {
    case Road::kAllAtOnce:
        welder.AddTriangles(triangles.data(), triangles.size());
        break;
    case Road::kPieces:
        for (size_t first = 0, piece = 1; first < triangles.size(); first += piece, piece = piece * 3 + 1)
            welder.AddTriangles(triangles.data() + first, std::min(piece, triangles.size() - first));
        break;
    case Road::kIdentifyAhead: {
        welder.Reserve(triangles.size());
        constexpr size_t kBatch = 1000;
        std::vector<OvTriangleWelder::Batch> batches((triangles.size() + kBatch - 1) / kBatch);
        for (size_t b = 0; b < batches.size(); ++b)
            welder.Identify(triangles.data() + b * kBatch, std::min(kBatch, triangles.size() - b * kBatch), batches[b]);
        for (const OvTriangleWelder::Batch& batch : batches)
            welder.Apply(batch);
        break;
    }
    }
}

std::vector<OvTriangle3d> TorusTriangles()
{
    return TestTorus(20, 12).Triangles();
}

// Corners from a pool of lattice points, most near the triangle before, some
// anywhere: with far more points than the welder's cache keeps, repeats come
// back after their patterns have left it.
std::vector<OvTriangle3d> ScatteredTriangles(size_t poolSize, size_t count)
{
    std::mt19937 random(11);
    std::vector<OvPoint3d> pool;
    for (size_t i = 0; i < poolSize; ++i)
        pool.push_back({float(i % 211), float(i / 211 % 97), float(i / (211 * 97)) + 0.5f});
    std::vector<OvTriangle3d> triangles;
    for (size_t i = 0; i < count; ++i) {
        const size_t base = random() % (pool.size() - 40);
        const auto corner = [&] {
            return random() % 4 == 0 ? pool[random() % pool.size()] : pool[base + random() % 40];
        };
        triangles.push_back({{corner(), corner(), corner()}});
    }
    return triangles;
}

// Every corner moved within the weld tolerance of the torus's own point: a
// new bit pattern that welds into the vertex of the first.
std::vector<OvTriangle3d> NearDuplicates()
{
    std::vector<OvTriangle3d> triangles = TorusTriangles();
    const std::vector<OvTriangle3d> copy = triangles;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> jitter(-0.4e-6f, 0.4e-6f);
    for (OvTriangle3d t : copy) {
        for (OvPoint3d& p : t.p)
            p = {p.x + jitter(random), p.y + jitter(random), p.z + jitter(random)};
        triangles.push_back(t);
    }
    return triangles;
}

// What AddTriangle refuses, and corners first met in a refused triangle that
// come again in a taken one.
std::vector<OvTriangle3d> RefusedTriangles()
{
    return {
        {{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}}, // collinear
        {{{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}}, // two equal corners
        {{{5, 5, 5}, {5, 5, 5.0000001f}, {6, 5, 5}}}, // two corners weld: the vertices stay
        {{{0, 0, kNaN}, {1, 0, 0}, {0, 1, 0}}},       {{{0, 0, 0}, {kInfinity, 0, 0}, {0, 1, 0}}},
        {{{7, 0, 0}, {8, 0, 0}, {7, 1, -kInfinity}}}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, kNaN}}},
        {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},          {{{7, 0, 0}, {8, 0, 0}, {7, 1, 0}}},
        {{{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}},          {{{1, 1, 1}, {2, 2, 2}, {1, 2, 1}}},
    };
}

// Stacks of one triangle along each axis: thousands of corners that share two
// of their three coordinates with others, so that such corners meet in the
// cache's slots.
std::vector<OvTriangle3d> Stacks()
{
    std::vector<OvTriangle3d> triangles;
    for (int k = 0; k < 3000; ++k) {
        const float level = float(k) * 0.5f;
        triangles.push_back({{{0, 0, level}, {1, 0, level}, {0, 1, level}}});
        triangles.push_back({{{level, 0, 0}, {level, 1, 0}, {level, 0, 1}}});
        triangles.push_back({{{0, level, 0}, {0, level, 1}, {1, level, 0}}});
    }
    return triangles;
}

// 0 and -0 are two bit patterns of one point.
std::vector<OvTriangle3d> SignedZeros()
{
    return {
        {{{0.0f, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
        {{{-0.0f, 0, 0}, {0, -0.0f, 1}, {1, 0, 0}}},
        {{{0, 1, -0.0f}, {-0.0f, -0.0f, -0.0f}, {0, 0, 1}}},
    };
}

TEST(OvTriangleWelder, BuildsWhatAddTriangleBuilds)
{
    struct Case
    {
        const char* name;
        std::function<std::vector<OvTriangle3d>()> triangles;
        // Triangles already in the mesh, added by AddTriangle on both sides.
        std::vector<OvTriangle3d> before;
    };
    const Case cases[] = {
        {"no triangles", [] { return std::vector<OvTriangle3d> {}; }, {}},
        {"one triangle",
         [] {
             return std::vector<OvTriangle3d> {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}};
         },
         {}},
        {"exact duplicates: a closed torus", TorusTriangles, {}},
        {"exact duplicates: a torus twice",
         [] {
             std::vector<OvTriangle3d> t = TorusTriangles(), again = TorusTriangles();
             t.insert(t.end(), again.begin(), again.end());
             return t;
         },
         {}},
        {"near duplicates within the tolerance", NearDuplicates, {}},
        {"degenerate and not finite triangles", RefusedTriangles, {}},
        {"0 and -0", SignedZeros, {}},
        {"corners alike in two coordinates", Stacks, {}},
        {"repeats after the cache has let them go", [] { return ScatteredTriangles(60000, 40000); }, {}},
        {"appended to a mesh with triangles", TorusTriangles, CubeTriangles({3, 0, 0}, 2.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<OvTriangle3d> triangles = c.triangles();
        OvMesh3d reference;
        for (const OvTriangle3d& t : c.before)
            reference.AddTriangle(t);
        for (const OvTriangle3d& t : triangles)
            reference.AddTriangle(t);
        for (const Road road : {Road::kAllAtOnce, Road::kPieces, Road::kIdentifyAhead}) {
            SCOPED_TRACE(testing::Message() << "road " << static_cast<int>(road));
            OvMesh3d welded;
            for (const OvTriangle3d& t : c.before)
                welded.AddTriangle(t);
            Weld(road, triangles, welded);
            ExpectSameMesh(welded, reference);
        }
    }
}

// Identify numbers corners by their bit patterns alone and lists each new one
// once, in the order met; a refused triangle numbers nothing.
TEST(OvTriangleWelder, IdentifyNumbersCornersByTheirBits)
{
    const OvTriangle3d triangles[] = {
        {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
        {{{0, 0, kNaN}, {2, 0, 0}, {0, 2, 0}}},
        {{{1, 0, 0}, {0, 1, 0}, {-0.0f, 0, 0}}},
        {{{1, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
    };
    OvMesh3d mesh;
    OvTriangleWelder welder(mesh);
    OvTriangleWelder::Batch batch;
    welder.Identify(triangles, 2, batch);
    welder.Identify(triangles + 2, 2, batch);
    constexpr size_t kRefused = OvTriangleWelder::kRefused;
    EXPECT_EQ(batch.corners,
              (std::vector<size_t> {0, 1, 2, kRefused, kRefused, kRefused, 1, 2, 3, kRefused, kRefused, kRefused}));
    ASSERT_EQ(batch.newPoints.size(), 4u);
    EXPECT_EQ(std::signbit(batch.newPoints[3].x), true);
    EXPECT_EQ(mesh.VertexCount(), 0u); // nothing reaches the mesh before Apply

    // -0 welds into the vertex of 0: two patterns, one vertex.
    welder.Apply(batch);
    EXPECT_EQ(mesh.VertexCount(), 3u);
    ASSERT_EQ(mesh.FacetCount(), 2u);
    EXPECT_EQ(mesh.Facet(1), (OvFacet {{1, 2, 0}}));
    batch.clear();
    EXPECT_TRUE(batch.corners.empty());
    EXPECT_TRUE(batch.newPoints.empty());
}

} // namespace
