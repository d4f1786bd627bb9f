// SPDX-License-Identifier: MIT
// Welding against a literal ordered-map reference: a std::map ordered by
// OvPointLess, searched with lower_bound and taken when the point is not less
// than the entry found. On point sets where OvPointLess behaves as a strict weak
// order (points are either within the tolerance of each other or far apart on
// every axis) the two must agree exactly.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "OvMesh3d.h"

namespace {

struct PointLessOrder
{
    bool operator()(const OvPoint3d& a, const OvPoint3d& b) const { return OvPointLess(a, b); }
};

class ReferenceMesh
{
public:
    std::vector<OvPoint3d> vertices;
    std::vector<OvFacet> facets;

    size_t AddVertex(const OvPoint3d& p)
    {
        auto it = weldMap.lower_bound(p);
        if (it != weldMap.end() && !OvPointLess(p, it->first))
            return it->second;
        const size_t index = vertices.size();
        weldMap.emplace_hint(it, p, index);
        vertices.push_back(p);
        return index;
    }

    size_t AddTriangle(const OvTriangle3d& t)
    {
        const OvPoint3d n = TriangleNormal(t);
        if (n.x == 0 && n.y == 0 && n.z == 0)
            return OvNoIndex;
        // Corners weld in order 0, 1, 2 (as in OvMesh3d::AddTriangle).
        const size_t a = AddVertex(t.p[0]);
        const size_t b = AddVertex(t.p[1]);
        const size_t c = AddVertex(t.p[2]);
        const OvFacet f = OvFacet::Of(a, b, c);
        if (f.v[0] == f.v[1] || f.v[0] == f.v[2] || f.v[1] == f.v[2])
            return OvNoIndex;
        facets.push_back(f);
        return facets.size() - 1;
    }

private:
    std::map<OvPoint3d, size_t, PointLessOrder> weldMap;
};

// Base points on a lattice of 1e-3 so that distinct coordinates are far apart;
// copies are exact or jittered by at most 0.4e-6 per axis.
std::vector<OvTriangle3d> RandomTriangles(unsigned seed, size_t basePoints, size_t triangles, double jitterShare)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> lattice(-4000, 4000);
    std::uniform_real_distribution<float> jitter(-0.4e-6f, 0.4e-6f);
    std::uniform_real_distribution<double> share(0.0, 1.0);
    std::vector<OvPoint3d> base(basePoints);
    for (OvPoint3d& p : base)
        p = {lattice(random) * 1e-3f + 0.25e-3f, lattice(random) * 1e-3f + 0.25e-3f,
             lattice(random) * 1e-3f + 0.25e-3f};
    std::uniform_int_distribution<size_t> pick(0, basePoints - 1);
    std::vector<OvTriangle3d> result(triangles);
    for (OvTriangle3d& t : result)
        for (OvPoint3d& corner : t.p) {
            corner = base[pick(random)];
            if (share(random) < jitterShare) {
                corner.x += jitter(random);
                corner.y += jitter(random);
                corner.z += jitter(random);
            }
        }
    return result;
}

TEST(OvWeldReference, EqualsOrderedMapOnExactAndNearDuplicates)
{
    struct Case
    {
        unsigned seed;
        size_t basePoints, triangles;
        double jitterShare;
    };
    const Case cases[] = {
        {1, 50, 2000, 0.0}, // dense exact duplicates
        {2, 5000, 20000, 0.0}, // sparse exact duplicates
        {3, 200, 5000, 0.5}, // half the corners are near duplicates
        {4, 3000, 30000, 0.9}, // nearly all near duplicates
        {5, 10, 500, 1.0}, // tiny pool: many refused triangles
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed);
        const auto triangles = RandomTriangles(c.seed, c.basePoints, c.triangles, c.jitterShare);
        OvMesh3d mesh;
        ReferenceMesh reference;
        for (const OvTriangle3d& t : triangles)
            ASSERT_EQ(mesh.AddTriangle(t), reference.AddTriangle(t));
        ASSERT_EQ(mesh.VertexCount(), reference.vertices.size());
        ASSERT_EQ(mesh.FacetCount(), reference.facets.size());
        for (size_t i = 0; i < reference.vertices.size(); ++i)
            ASSERT_EQ(mesh.Vertex(i), reference.vertices[i]);
        for (size_t i = 0; i < reference.facets.size(); ++i)
            ASSERT_EQ(mesh.Facet(i), reference.facets[i]);
    }
}

// A reserved weld index is exactly half full at its count, whatever the count
// (not the next power of two): tables reserved for counts below, at and above
// the vertices the triangles make, so that some grow from an odd size, weld as
// the reference does; a point close to a cell wall also searches the cells
// beside it, which the dense cases meet.
TEST(OvWeldReference, ReservedIndexOfAnySizeWeldsAsTheReference)
{
    struct Case
    {
        unsigned seed;
        size_t basePoints, triangles;
        double jitterShare;
    };
    const Case cases[] = {{11, 3000, 9000, 0.5}, {12, 700, 4000, 0.0}};
    const size_t reserved[] = {0, 1, 3, 511, 513, 1000, 1500, 2047, 2999, 3001, 4097};
    for (const Case& c : cases)
        for (const size_t n : reserved) {
            SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", reserved " << n);
            const auto triangles = RandomTriangles(c.seed, c.basePoints, c.triangles, c.jitterShare);
            OvMesh3d mesh;
            mesh.Reserve(0, 0, n);
            ReferenceMesh reference;
            for (const OvTriangle3d& t : triangles)
                ASSERT_EQ(mesh.AddTriangle(t), reference.AddTriangle(t));
            ASSERT_EQ(mesh.VertexCount(), reference.vertices.size());
            for (size_t i = 0; i < reference.vertices.size(); ++i)
                ASSERT_EQ(mesh.Vertex(i), reference.vertices[i]);
            for (size_t i = 0; i < reference.facets.size(); ++i)
                ASSERT_EQ(mesh.Facet(i), reference.facets[i]);
        }
    std::mt19937 random(8);
    std::uniform_real_distribution<float> coordinate(-2e-5f, 2e-5f);
    for (const size_t n : {size_t(5), size_t(777), size_t(3001)}) {
        SCOPED_TRACE(testing::Message() << "dense, reserved " << n);
        OvMesh3d reservedMesh, growingMesh;
        reservedMesh.Reserve(0, 0, n);
        for (int i = 0; i < 4000; ++i) {
            const OvPoint3d p {coordinate(random), coordinate(random), coordinate(random) + 1.0f};
            ASSERT_EQ(reservedMesh.AddVertex(p), growingMesh.AddVertex(p)) << i;
        }
    }
}

// Where the ordered map's search misses a vertex within the tolerance (the order
// is not transitive), the mesh still welds to it.
TEST(OvWeldReference, WeldsWhereTheOrderedMapWouldMiss)
{
    OvMesh3d mesh;
    ReferenceMesh reference;
    const OvPoint3d a {0, 0, 0}, c {-0.5e-6f, 1, 0}, p {0.9e-6f, 0, 0};
    // c comes first and is the root of the map's tree; a sorts before it, but
    // p sorts after c, so the search descends to the right of c and misses a.
    for (const OvPoint3d& q : {c, a}) {
        mesh.AddVertex(q);
        reference.AddVertex(q);
    }
    EXPECT_EQ(reference.AddVertex(p), 2u); // the literal search creates a new vertex
    EXPECT_EQ(mesh.AddVertex(p), 1u); // welded to a, the only vertex within 1e-6
    EXPECT_EQ(mesh.VertexCount(), 2u);
}

// The answer the weld index gives, found by looking at every vertex: an
// identical vertex, else the lowest-numbered one within the tolerance, else a
// new vertex.
size_t BruteForceWeld(std::vector<OvPoint3d>& vertices, const OvPoint3d& p)
{
    size_t nearest = OvNoIndex;
    for (size_t v = 0; v < vertices.size(); ++v) {
        if (vertices[v] == p)
            return v;
        if (nearest == OvNoIndex && OvPointsWeld(p, vertices[v]))
            nearest = v;
    }
    if (nearest != OvNoIndex)
        return nearest;
    vertices.push_back(p);
    return vertices.size() - 1;
}

// Points within the tolerance of the walls of their cells (1e-4 wide) on one,
// two or three axes, on both sides of zero and in the large-coordinate range
// where only identical values weld: each weld searches the cells across the
// walls, whether its probe was taken ahead (as readers do, a group of points
// at a time) or at once, in a table reserved for few or many vertices (the
// largest, 17 MB, has its pages faulted in by two threads).
TEST(OvWeldReference, PointsBesideCellWallsWeldAsTheBruteForceSearch)
{
    std::mt19937 random(21);
    std::uniform_int_distribution<int> wall(-40, 40);
    std::uniform_int_distribution<int> axes(1, 7);
    std::uniform_real_distribution<float> beside(-1.2e-6f, 1.2e-6f);
    std::uniform_real_distribution<double> share(0.0, 1.0);
    std::vector<OvPoint3d> points;
    for (int i = 0; i < 6000; ++i) {
        // Large coordinates: far apart, only identical ones weld.
        const float base = share(random) < 0.1 ? 2097152.0f : 0.5f;
        const int near = axes(random); // the axes on which the point lies beside a wall
        float c[3];
        for (int a = 0; a < 3; ++a) {
            const float onWall = base + static_cast<float>(wall(random)) * 1e-4f;
            c[a] = (near >> a) & 1 ? onWall + beside(random) : onWall + 0.5e-4f;
        }
        points.push_back({c[0], c[1], c[2]});
        if (share(random) < 0.3)
            points.push_back(points[random() % points.size()]);
    }
    for (const size_t reserved : {size_t(0), size_t(100000), size_t(1100000)}) {
        SCOPED_TRACE(testing::Message() << "reserved " << reserved);
        OvMesh3d single, grouped;
        single.Reserve(0, 0, reserved);
        grouped.Reserve(0, 0, reserved);
        std::vector<OvPoint3d> reference;
        std::vector<size_t> expected, groupedVertices;
        for (const OvPoint3d& p : points) {
            expected.push_back(BruteForceWeld(reference, p));
            ASSERT_EQ(single.AddVertex(p), expected.back()) << expected.size() - 1;
        }
        grouped.AddVertices(points.data(), points.size(), [&](size_t v) { groupedVertices.push_back(v); });
        EXPECT_EQ(groupedVertices, expected);
        ASSERT_EQ(single.VertexCount(), reference.size());
        for (size_t v = 0; v < reference.size(); ++v)
            ASSERT_EQ(single.Vertex(v), reference[v]);
    }
}

// A table reserved for a million vertices or more is filled on a thread of its
// own while an eighth of it takes the first vertices; the cells move into it
// when that fills. Welds match a table that grew from nothing, also when the
// mesh is cleared or reserved for more while the filling goes on.
TEST(OvWeldReference, TableFilledAsideWeldsAsAGrowingOne)
{
    std::mt19937 random(31);
    std::uniform_int_distribution<int> lattice(-300, 300);
    std::uniform_real_distribution<float> jitter(-0.6e-6f, 0.6e-6f);
    std::vector<OvPoint3d> points;
    for (int i = 0; i < 200000; ++i) {
        if (i % 4 == 3) {
            // Within the tolerance of an earlier point (on the wall of its
            // cell when that point is).
            OvPoint3d p = points[random() % points.size()];
            p.x += jitter(random);
            p.z += jitter(random);
            points.push_back(p);
        } else {
            points.push_back({lattice(random) * 1e-3f, lattice(random) * 1e-3f, lattice(random) * 1e-3f});
        }
    }
    OvMesh3d growing;
    std::vector<size_t> expected;
    for (const OvPoint3d& p : points)
        expected.push_back(growing.AddVertex(p));
    ASSERT_GT(growing.VertexCount(), size_t(1100000 / 8));

    enum class Before
    {
        Nothing,
        ClearedAndReserved,
        ReservedForMore,
    };
    for (const Before before : {Before::Nothing, Before::ClearedAndReserved, Before::ReservedForMore}) {
        SCOPED_TRACE(testing::Message() << "case " << static_cast<int>(before));
        OvMesh3d mesh;
        mesh.Reserve(0, 0, 1100000);
        if (before == Before::ClearedAndReserved) {
            mesh.Clear();
            mesh.Reserve(0, 0, 1100000);
        } else if (before == Before::ReservedForMore) {
            mesh.Reserve(0, 0, 2500000);
        }
        std::vector<size_t> vertices;
        mesh.AddVertices(points.data(), points.size(), [&](size_t v) { vertices.push_back(v); });
        EXPECT_EQ(vertices, expected);
    }
}

// Points packed much closer than the tolerance, in every direction and across
// cell walls: every added point lands on a vertex within the tolerance,
// identical points always land on the same vertex, and no two vertices weld.
TEST(OvWeldReference, DensePointsAlwaysWeldWithinTolerance)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-2e-5f, 2e-5f);
    OvMesh3d mesh;
    std::vector<OvPoint3d> added;
    std::vector<size_t> vertexOf;
    for (int i = 0; i < 12000; ++i) {
        const OvPoint3d p = (i % 3 == 2)
            ? added[random() % added.size()]
            : OvPoint3d {coordinate(random), coordinate(random), coordinate(random) + 1.0f};
        const size_t v = mesh.AddVertex(p);
        ASSERT_TRUE(OvPointsWeld(p, mesh.Vertex(v)));
        added.push_back(p);
        vertexOf.push_back(v);
    }
    for (size_t i = 0; i < added.size(); ++i)
        ASSERT_EQ(mesh.AddVertex(added[i]), vertexOf[i]) << i;
    for (size_t a = 0; a < mesh.VertexCount(); ++a)
        for (size_t b = a + 1; b < mesh.VertexCount(); ++b)
            ASSERT_FALSE(OvPointsWeld(mesh.Vertex(a), mesh.Vertex(b))) << a << " " << b;
}

} // namespace
