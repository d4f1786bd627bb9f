// SPDX-License-Identifier: MIT
// Closing the holes of a mesh that are bounded by exactly three boundary edges.
#pragma once

#include <cstddef>
#include <vector>

#include "OvChunkedArray.h"
#include "OvIndexMap.h"
#include "OvMeshBoundary.h"

class OvMesh3d;
class OvMeshModel;
class OvSubmesh3d;

// The still open boundary edges (by ordinal) at every vertex. An edge is open at
// both of its ends or at neither, so one flag per ordinal says which are open;
// each vertex keeps its ordinals ascending and a cursor past the closed ones at
// the front.
class OvBoundaryVertexSets
{
public:
    // Indexes the boundary edges ordinal by ordinal, all open.
    void Index(const std::vector<OvEdge>& ordinalEdges);

    // The smallest open ordinal at vertex v, or OvNoIndex.
    size_t SmallestOpen(size_t v);
    // The smallest open ordinal at both x and y, i.e. the open edge joining them,
    // or OvNoIndex.
    size_t FindCommon(size_t x, size_t y) const;
    // Closes ordinal k at both of its ends.
    void Remove(size_t k) { open[k] = 0; }
    // The end of ordinal k's edge that is not v.
    size_t OtherEnd(size_t k, size_t v) const { return edges[k].from == v ? edges[k].to : edges[k].from; }
    const OvEdge& Edge(size_t k) const { return edges[k]; }
    size_t Count() const { return edges.size(); }

private:
    size_t Slot(size_t v) const { return slotOfVertex.Find(v); }

    std::vector<OvEdge> edges;
    std::vector<uint8_t> open;
    OvIndexMap slotOfVertex;
    std::vector<size_t> listStart;
    std::vector<size_t> lists;
    std::vector<size_t> cursor;
};

// Walks the boundary ordinals in order and appends a closing facet to facets for
// every three open boundary edges that form a triangle (see the .cpp).
// facetOfOrdinal gives the one facet of every boundary edge: three edges of one
// lone facet are that facet's own outline, not a hole.
void CloseTriangularHoles(OvBoundaryVertexSets& sets, const std::vector<size_t>& facetOfOrdinal,
                          std::vector<OvFacet>& facets);

// The boundary of a mesh and the facets that close its triangular holes, in the
// vertex numbering of that mesh, oriented like the surface around them.
class OvMeshHoleFiller : public OvMeshBoundary
{
public:
    OvBoundaryVertexSets vertexBoundary;
    OvChunkedArray<OvFacet> newFacets;

    explicit OvMeshHoleFiller(const IOvMesh3d& mesh);

    // The open boundary edge joining vertices x and y, or OvNoIndex.
    size_t FindCommonBoundaryEdge(size_t x, size_t y) const { return vertexBoundary.FindCommon(x, y); }

private:
    void IndexBoundaryVertices();
    void CloseTriangularHoles();
};

// Closes the triangular holes of every shell of mesh, adding each closing
// triangle to target by its points (target.AddTriangle welds them into its
// vertices). mesh and target may be the same mesh. Returns the number of
// triangles target accepted.
size_t FillMeshHoles(const IOvMesh3d& mesh, OvMesh3d& target);

// Closes the triangular holes of every shell of the group submesh `group` of
// model: each triangle goes into model.mesh and, when the mesh accepts it, into
// group. Returns the number of triangles the group received.
size_t FillGroupHoles(OvSubmesh3d& group, OvMeshModel& model);
