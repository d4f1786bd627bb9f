// SPDX-License-Identifier: MIT
// The edge structure of a triangle mesh: its distinct edges, which edges every
// facet uses and in which direction, the facets of every edge and the edges of
// every vertex; and the orientation repair of a mesh's shells.
//
// Every object here is a snapshot of the mesh when it was built and does not
// follow later changes of the mesh.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "IOvMesh3d.h"
#include "OvChunkedArray.h"
#include "OvFacetFlip.h"

class OvMesh3d;
class OvSubmesh3d;

// A distinct edge, in the direction in which the first facet using it runs it.
struct OvEdge
{
    OvIndex32 from = 0;
    OvIndex32 to = 0;

    friend bool operator==(const OvEdge&, const OvEdge&) = default;
};

// One side of a facet: its edge and whether the facet runs it from `to` to
// `from` (reversed 1) or from `from` to `to` (reversed 0).
struct OvFacetEdge
{
    OvIndex32 edge = 0;
    int32_t reversed = 0;

    friend bool operator==(const OvFacetEdge&, const OvFacetEdge&) = default;
};

// The sides of one facet: corner 0 to 1, 1 to 2, 2 to 0.
using OvFacetEdgeRecord = std::array<OvFacetEdge, 3>;

// Lists of indices stored back to back: list i is
// values[offsets[i] .. offsets[i + 1]). One allocation for all lists instead
// of one per list.
struct OvIndexLists
{
    std::vector<size_t> offsets {0};
    std::vector<OvIndex32> values;

    size_t Count() const { return offsets.size() - 1; }
    size_t Size(size_t i) const { return offsets[i + 1] - offsets[i]; }
    std::span<const OvIndex32> operator[](size_t i) const
    {
        return {values.data() + offsets[i], values.data() + offsets[i + 1]};
    }
};

// The distinct edges of a mesh and every facet's record of sides. Edges are
// numbered in the order of their first use (facets in order, sides in order);
// an undirected edge is listed once however many facets use it. Two facets
// sharing an edge are consistently oriented when their reversed flags differ.
// Edge numbers are stored in 32 bits: a mesh with more than kMaxEdges edges
// (over 1.4 billion facets) throws std::length_error.
class OvMeshTopology
{
public:
    OvChunkedArray<OvEdge> edges;
    OvChunkedArray<OvFacetEdgeRecord> facetEdges;
    const IOvMesh3d* mesh;

    static constexpr size_t kMaxEdges = OvNoIndex32 - 1;

    explicit OvMeshTopology(const IOvMesh3d& mesh);

    // Appends to flips the facets that must be inverted so that every facet
    // reachable from facet 0 through shared edges is oriented like facet 0
    // (breadth first from facet 0), and toggles their reversed flags here as if
    // they had been inverted. The mesh is not changed; it needs a facet.
    void CollectFlips(OvChunkedArray<OvIndex32>& flips);
};

// The facets of every edge, ascending and without repeats. An edge with one
// facet is a boundary edge; with three or more it is non-manifold.
class OvEdgeFacetIndex
{
public:
    const OvMeshTopology* topology;
    OvIndexLists facetsOfEdge;

    explicit OvEdgeFacetIndex(const OvMeshTopology& topology);
};

// The edges ending at every vertex of the topology's mesh, ascending and without
// repeats; vertices without facets have an empty list.
class OvVertexEdgeIndex
{
public:
    const OvMeshTopology* topology;
    OvIndexLists edgesOfVertex;

    explicit OvVertexEdgeIndex(const OvMeshTopology& topology);
};

// Swaps corners 1 and 2 of facet i of the OvMesh3d `mesh`.
void FlipMeshFacet(void* mesh, size_t i);
// Swaps corners 1 and 2 of local facet i of the OvSubmesh3d `submesh`; the
// parent's facets are untouched.
void FlipSubmeshFacet(void* submesh, size_t i);

// Orients every shell of mesh consistently, inverting facets only through the
// callback (with facet numbers of mesh). Each shell keeps the orientation of its
// first facet unless more than half of its facets disagree with it; then the
// majority's orientation is kept. Returns the number of facets whose
// orientation changed. The callback may be called twice for one facet.
size_t UnifyShellNormals(const IOvMesh3d& mesh, OvFacetFlipCallback flip);
