// SPDX-License-Identifier: MIT
#include "OvTestMeshes.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>

#include "OvSubmesh3d.h"

namespace {

// Shared by TestTetrahedron and AddTetrahedron, so both build the same solid.
const OvPoint3d kTetrahedronCorners[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// Signed volume of the tetrahedron spanned by the origin and the triangle, a·(b×c)/6 written out
// in double. For (1,0,0),(0,1,0),(0,0,1) only a.x·(b.y·c.z) is nonzero, which gives 1/6. Over a
// closed mesh the parts outside the solid cancel.
double TriangleVolume(const OvTriangle3d& t)
{
    const OvPoint3d &a = t.p[0], &b = t.p[1], &c = t.p[2];
    return (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) -
            double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
            double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) /
        6.0;
}

} // namespace

void OvTestMesh::Append(const OvTestMesh& other)
{
    // Other's vertex 0 becomes base, so appending a tetrahedron to a cube (8 points) turns its
    // vertex 2 into 10.
    const size_t base = points.size();
    points.insert(points.end(), other.points.begin(), other.points.end());
    // f is a copy, so other's facets keep their own numbering.
    for (OvFacet f : other.facets) {
        for (OvIndex32& v : f.v)
            v += base;
        facets.push_back(f);
    }
}

void OvTestMesh::Translate(float dx, float dy, float dz)
{
    for (OvPoint3d& p : points)
        p = {p.x + dx, p.y + dy, p.z + dz};
}

void OvTestMesh::Build(OvMesh3d& mesh) const
{
    for (const OvPoint3d& p : points)
        mesh.AddVertex(p);
    for (const OvFacet& f : facets)
        mesh.AddFacet(f);
}

// AddVertex is bypassed, so equal points don't merge. The box is extended by hand because writing
// the array doesn't update it. Facet indices match points only when the mesh starts empty.
void OvTestMesh::BuildUnwelded(OvMesh3d& mesh) const
{
    for (const OvPoint3d& p : points) {
        OvMesh3dTestAccess::Vertices(mesh).PushBack(p);
        OvMesh3dTestAccess::Box(mesh).Extend(p);
    }
    for (const OvFacet& f : facets)
        mesh.AddFacet(f);
}

std::vector<OvTriangle3d> OvTestMesh::Triangles() const
{
    std::vector<OvTriangle3d> triangles;
    triangles.reserve(facets.size());
    for (const OvFacet& f : facets)
        triangles.push_back({{points[f.v[0]], points[f.v[1]], points[f.v[2]]}});
    return triangles;
}

OvTestMesh TestTetrahedron()
{
    // Face {0,2,1} lies in z = 0 with normal (0,1,0)×(1,0,0) = (0,0,-1), pointing away from the
    // solid like the other three.
    return {{std::begin(kTetrahedronCorners), std::end(kTetrahedronCorners)},
            {{{0, 2, 1}}, {{0, 1, 3}}, {{1, 2, 3}}, {{0, 3, 2}}}};
}

void AddTetrahedron(OvMesh3d& mesh, float offset)
{
    OvPoint3d p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = {kTetrahedronCorners[i].x + offset, kTetrahedronCorners[i].y, kTetrahedronCorners[i].z};
    // Same faces as TestTetrahedron, in a different order; AddTriangle welds the repeated corners
    // into four vertices.
    mesh.AddTriangle({{p[0], p[2], p[1]}});
    mesh.AddTriangle({{p[0], p[1], p[3]}});
    mesh.AddTriangle({{p[0], p[3], p[2]}});
    mesh.AddTriangle({{p[1], p[2], p[3]}});
}

OvTestMesh TestCube(OvPoint3d o, float s)
{
    // Corners numbered by bits: 1 = +x, 2 = +y, 4 = +z.
    OvTestMesh cube;
    // Corner 6 (binary 110), for example, is (o.x, o.y+s, o.z+s).
    for (int i = 0; i < 8; ++i)
        cube.points.push_back({o.x + ((i & 1) ? s : 0.0f), o.y + ((i & 2) ? s : 0.0f), o.z + ((i & 4) ? s : 0.0f)});
    // Each side as a quad wound counter-clockwise seen from outside.
    const size_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    // Quad {0,2,3,1} is split into (0,2,3) and (0,3,1). The normal of the first, (0,s,0)×(s,s,0),
    // points in -z, out of the bottom side.
    for (const auto& q : quads) {
        cube.facets.push_back(OvFacet::Of(q[0], q[1], q[2]));
        cube.facets.push_back(OvFacet::Of(q[0], q[2], q[3]));
    }
    return cube;
}

std::vector<OvTriangle3d> CubeTriangles(OvPoint3d origin, float size)
{
    return TestCube(origin, size).Triangles();
}

OvTestMesh TestTorus(size_t rings, size_t segments, float major, float minor)
{
    OvTestMesh mesh;
    for (size_t i = 0; i < rings; ++i)
        for (size_t j = 0; j < segments; ++j) {
            // u runs round the main circle and v round the tube; r is the point's distance from
            // the z axis. Point (i,j) is stored at i·segments + j.
            const double u = 2 * M_PI * double(i) / double(rings), v = 2 * M_PI * double(j) / double(segments);
            const double r = major + minor * std::cos(v);
            mesh.points.push_back({float(r * std::cos(u)), float(r * std::sin(u)), float(minor * std::sin(v))});
        }
    // The modulo closes the grid: with 3 rings and 4 segments, at(3,4) = 0, so the last cells
    // reuse ring 0 and segment 0.
    const auto at = [&](size_t i, size_t j) { return (i % rings) * segments + (j % segments); };
    for (size_t i = 0; i < rings; ++i)
        for (size_t j = 0; j < segments; ++j) {
            mesh.facets.push_back(OvFacet::Of(at(i, j), at(i + 1, j), at(i + 1, j + 1)));
            mesh.facets.push_back(OvFacet::Of(at(i, j), at(i + 1, j + 1), at(i, j + 1)));
        }
    return mesh;
}

OvTestMesh TestSeamTorus(size_t rings, size_t segments)
{
    OvTestMesh mesh = TestTorus(rings, segments);
    // Ring 0's points are repeated at indices rings·segments onward.
    for (size_t j = 0; j < segments; ++j)
        mesh.points.push_back(mesh.points[j]);
    for (OvFacet& f : mesh.facets) {
        // A facet whose first stored corner lies in the last ring has its ring-0 corners moved to
        // the copies. With 3 rings and 4 segments, corner 1 becomes 13, so ring 0 keeps only the
        // first ring's facets.
        const bool lastRing = f.v[0] / segments == rings - 1;
        for (OvIndex32& v : f.v)
            if (lastRing && v < segments)
                v += rings * segments;
    }
    return mesh;
}

OvTestMesh TestMobius(size_t n)
{
    OvTestMesh mesh;
    for (size_t i = 0; i < n; ++i) {
        const double u = 2 * M_PI * double(i) / double(n);
        // Two points per step, across the strip at w = ±0.5; cos(u/2) and sin(u/2) turn the
        // crosspiece half a turn over the full circle.
        for (const double w : {-0.5, 0.5}) {
            const double r = 3 + w * std::cos(u / 2);
            mesh.points.push_back({float(r * std::cos(u)), float(r * std::sin(u)), float(w * std::sin(u / 2))});
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const size_t a = 2 * i, b = 2 * i + 1;
        // The last quad joins the strip to its own start with a half twist.
        const size_t c = i + 1 < n ? 2 * i + 2 : 1, d = i + 1 < n ? 2 * i + 3 : 0;
        mesh.facets.push_back(OvFacet::Of(a, c, d));
        mesh.facets.push_back(OvFacet::Of(a, d, b));
    }
    return mesh;
}

OvTestMesh TestSoup(std::mt19937& rng, size_t vertices, size_t facetCount)
{
    OvTestMesh mesh;
    std::vector<OvPoint3d> lattice;
    // 4 × 4 × 2 = 32 lattice points, so at most 32 vertices; every point is distinct and exactly
    // representable.
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            for (int z = 0; z < 2; ++z)
                lattice.push_back({float(x), float(y), float(z)});
    std::shuffle(lattice.begin(), lattice.end(), rng);
    vertices = std::min(vertices, lattice.size());
    mesh.points.assign(lattice.begin(), lattice.begin() + static_cast<std::ptrdiff_t>(vertices));
    std::uniform_int_distribution<size_t> pick(0, vertices - 1);
    while (mesh.facets.size() < facetCount) {
        const size_t a = pick(rng);
        const size_t b = pick(rng);
        const size_t c = pick(rng);
        const OvFacet f = OvFacet::Of(a, b, c);
        // Only facets with a repeated corner are drawn again; the same facet may occur more than
        // once.
        if (f.v[0] != f.v[1] && f.v[1] != f.v[2] && f.v[0] != f.v[2])
            mesh.facets.push_back(f);
    }
    return mesh;
}

void AddRandomPointsAndFacets(std::mt19937& rng, OvMesh3d& mesh, size_t vertices, size_t facets)
{
    const size_t first = mesh.VertexCount();
    for (size_t i = 0; i < vertices; ++i) {
        // A point of its own first, so that no two weld; then its pattern.
        const size_t v = mesh.AddVertex({float(first + i), 0, 0});
        OvPoint3d p;
        for (float* c : {&p.x, &p.y, &p.z}) {
            // Reading random 32 bits as a float covers every pattern, including subnormals and -0;
            // infinities and NaNs are drawn again.
            do
                *c = std::bit_cast<float>(static_cast<uint32_t>(rng()));
            while (!std::isfinite(*c));
        }
        mesh.Vertex(v) = p;
    }
    std::uniform_int_distribution<uint32_t> corner(static_cast<uint32_t>(first),
                                                   static_cast<uint32_t>(first + vertices - 1));
    // FacetCount includes facets already in the mesh, so facets is the total to reach. A triple
    // that AddFacet refuses leaves the count as it was and is drawn again.
    while (mesh.FacetCount() < facets)
        mesh.AddFacet(OvFacet::Of(corner(rng), corner(rng), corner(rng)));
}

void Scramble(std::mt19937& rng, OvTestMesh& mesh, double flip, double drop, bool shuffle)
{
    if (shuffle)
        std::shuffle(mesh.facets.begin(), mesh.facets.end(), rng);
    std::bernoulli_distribution flipIt(flip), dropIt(drop);
    std::vector<OvFacet> kept;
    // Each facet uses one drop draw and, when kept, one flip draw, so the random sequence depends
    // on which facets are dropped.
    for (OvFacet f : mesh.facets) {
        if (dropIt(rng))
            continue;
        // Swapping corners 1 and 2 reverses the winding: {0,2,1} becomes {0,1,2}.
        if (flipIt(rng))
            std::swap(f.v[1], f.v[2]);
        kept.push_back(f);
    }
    mesh.facets = kept;
}

void AddTriangles(OvMesh3d& mesh, const std::vector<OvTriangle3d>& triangles)
{
    for (const OvTriangle3d& t : triangles)
        mesh.AddTriangle(t);
}

void AddGroupTriangles(OvMeshModel& model, const std::string& name, const std::vector<OvTriangle3d>& triangles)
{
    OvSubmesh3d* group = model.Group(name);
    for (const OvTriangle3d& t : triangles) {
        const size_t facet = model.mesh.AddTriangle(t);
        // A triangle AddTriangle refuses comes back as OvNoIndex and is left out of the group.
        if (facet != OvNoIndex)
            group->AddParentFacet(facet);
    }
}

std::vector<OvFacet> FacetsOf(const IOvMesh3d& mesh)
{
    std::vector<OvFacet> facets;
    for (size_t i = 0; i < mesh.FacetCount(); ++i)
        facets.push_back(mesh.Facet(i));
    return facets;
}

std::vector<OvTriangle3d> TrianglesOf(const IOvMesh3d& mesh)
{
    std::vector<OvTriangle3d> triangles;
    for (size_t i = 0; i < mesh.FacetCount(); ++i)
        triangles.push_back(mesh.Triangle(i));
    return triangles;
}

bool SameTriangles(const std::vector<OvTriangle3d>& a, const std::vector<OvTriangle3d>& b)
{
    // The four-iterator std::equal gives false for different lengths; points are compared exactly,
    // with no tolerance.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const OvTriangle3d& s, const OvTriangle3d& t) {
        return s.p[0] == t.p[0] && s.p[1] == t.p[1] && s.p[2] == t.p[2];
    });
}

// For TestTetrahedron the three faces through the origin add 0 and face {1,2,3} adds 1/6; an
// outward cube of side s gives s³.
double SignedVolume(const IOvMesh3d& mesh)
{
    double volume = 0.0;
    for (size_t i = 0; i < mesh.FacetCount(); ++i)
        volume += TriangleVolume(mesh.Triangle(i));
    return volume;
}

double SignedVolume(const IOvMesh3d& mesh, const OvSubmesh3d& shell)
{
    double volume = 0.0;
    for (size_t i = 0; i < shell.FacetCount(); ++i)
        volume += TriangleVolume(mesh.Triangle(shell.ParentFacet(i)));
    return volume;
}
