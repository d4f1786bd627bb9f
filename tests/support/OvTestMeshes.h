// SPDX-License-Identifier: MIT
// Small meshes made in code: indexed point/facet lists turned into an OvMesh3d,
// the outward tetrahedron and cube, closed tori, Möbius strips, non-manifold
// soups, the random variations (shuffled facet order, inverted and removed
// facets) the differential tests feed to both implementations, and the
// measures the tests compare.
#pragma once

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "OvMesh3d.h"
#include "OvMeshModel.h"

// Writes straight into a mesh's arrays, for the cases no reader stores and
// the mesh's own functions refuse: unwelded or non-finite vertices,
// degenerate facets. Nothing else (the box, the weld index) follows.
struct OvMesh3dTestAccess
{
    static OvChunkedArray<OvPoint3d>& Vertices(OvMesh3d& mesh) { return mesh.vertices; }
    static OvChunkedArray<OvFacet>& Facets(OvMesh3d& mesh) { return mesh.facets; }
    static OvBoundingBox& Box(OvMesh3d& mesh) { return mesh.box; }
};

// A mesh whose Facet throws std::runtime_error("read failure") at one index,
// part-way through a write, as a failing disk would.
class OvFailingMesh : public OvMesh3d
{
public:
    explicit OvFailingMesh(size_t failingFacet) : failAt(failingFacet) {}
    const OvFacet& Facet(size_t i) const override
    {
        if (i == failAt)
            throw std::runtime_error("read failure");
        return OvMesh3d::Facet(i);
    }

private:
    size_t failAt;
};

struct OvTestMesh
{
    std::vector<OvPoint3d> points;
    std::vector<OvFacet> facets;

    // Appends other with its vertices renumbered after this mesh's.
    void Append(const OvTestMesh& other);
    void Translate(float dx, float dy, float dz);

    // Fills an empty mesh; points must be pairwise distinct beyond the weld
    // tolerance, so vertex i is points[i].
    void Build(OvMesh3d& mesh) const;
    // Fills an empty mesh without welding: equal points stay separate vertices,
    // as in a file whose seams were never joined.
    void BuildUnwelded(OvMesh3d& mesh) const;

    // The facets as triangles, in order.
    std::vector<OvTriangle3d> Triangles() const;
};

// The closed tetrahedron (0,0,0), (1,0,0), (0,1,0), (0,0,1) with outward-facing
// facets: every shared edge is run in opposite directions.
OvTestMesh TestTetrahedron();

// Adds the tetrahedron's four triangles, moved by offset along x, through
// AddTriangle: 4 vertices, 4 facets, 6 edges.
void AddTetrahedron(OvMesh3d& mesh, float offset = 0.0f);

// An axis-parallel cube of 8 corners and 12 outward-wound triangles; each side
// is a quad split along the diagonal from its first corner.
OvTestMesh TestCube(OvPoint3d origin, float size);

// The twelve outward-wound triangles of an axis-parallel cube.
std::vector<OvTriangle3d> CubeTriangles(OvPoint3d origin, float size);

// A closed torus of rings x segments grid cells, two outward triangles per cell.
OvTestMesh TestTorus(size_t rings, size_t segments, float major = 4.0f, float minor = 1.0f);

// A torus cut open along its first ring: the cut's vertices are repeated, so
// the two rims lie on top of each other without sharing edges.
OvTestMesh TestSeamTorus(size_t rings, size_t segments);

// A Möbius strip of n quads (2n triangles); it cannot be oriented consistently.
OvTestMesh TestMobius(size_t n);

// facetCount random facets over `vertices` points of a small lattice: many edges
// with three or more facets, collinear and overlapping boundary edges.
OvTestMesh TestSoup(std::mt19937& rng, size_t vertices, size_t facetCount);

// Adds `vertices` points of random finite bit patterns (every float text a
// writer can meet), then random facets over them until the mesh holds
// `facets` facets (corners that AddFacet refuses are drawn again).
void AddRandomPointsAndFacets(std::mt19937& rng, OvMesh3d& mesh, size_t vertices, size_t facets);

// Shuffles the facet order, inverts each facet with probability flip and drops
// it with probability drop.
void Scramble(std::mt19937& rng, OvTestMesh& mesh, double flip, double drop, bool shuffle = true);

// Adds the triangles through AddTriangle (welding every corner).
void AddTriangles(OvMesh3d& mesh, const std::vector<OvTriangle3d>& triangles);

// Adds the triangles to the model's mesh and the named group.
void AddGroupTriangles(OvMeshModel& model, const std::string& name, const std::vector<OvTriangle3d>& triangles);

// The mesh's facets, in order.
std::vector<OvFacet> FacetsOf(const IOvMesh3d& mesh);

// The triangles of points the mesh's facets show, in order: what must hold
// whatever the vertex numbering is (after a renumbering, or in a copy).
std::vector<OvTriangle3d> TrianglesOf(const IOvMesh3d& mesh);
// The same triangles in the same order, corner for corner.
bool SameTriangles(const std::vector<OvTriangle3d>& a, const std::vector<OvTriangle3d>& b);

// Signed volume enclosed by the facets (all of them, or a shell's): positive
// when they wind counter-clockwise seen from outside.
double SignedVolume(const IOvMesh3d& mesh);
double SignedVolume(const IOvMesh3d& mesh, const OvSubmesh3d& shell);
