// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "IOvMesh3d.h"
#include "OvChunkedArray.h"
#include "OvPointWeldIndex.h"

class OvSubmesh3d;

// How RemoveFacets renumbered a mesh: the new number of every old facet and of
// every old vertex, OvNoIndex for one that was removed.
struct OvMeshRenumbering
{
    std::vector<size_t> facets;
    std::vector<size_t> vertices;
};

// A whole triangle mesh. Adding a triangle welds its corners into existing
// vertices (within 1e-6 per axis) and refuses degenerate or non-finite
// triangles. Vertices and facets are appended; only RemoveFacets takes any
// away, and it renumbers what stays, so whatever holds numbers of the mesh (a
// group) must follow it.
class OvMesh3d : public IOvMesh3d
{
public:
    // Facet numbers are stored in 32 bits like vertex numbers: AddFacet refuses
    // a facet beyond this many.
    static constexpr size_t kMaxFacets = OvPointWeldIndex::kMaxVertices;

    // Where the weld search for a point starts (see ProbeVertex).
    using WeldProbe = OvPointWeldIndex::Probe;

    OvMesh3d() = default;
    OvMesh3d(const OvMesh3d&) = delete;
    OvMesh3d& operator=(const OvMesh3d&) = delete;
    ~OvMesh3d() override;

    size_t FacetCount() const override { return facets.count; }
    const OvFacet& Facet(size_t i) const override { return facets.At(i); }
    OvFacet& Facet(size_t i) override
    {
        if (!facetViews.empty())
            ReleaseFacetViews();
        return facets.At(i);
    }
    // Gives facet i the orientation of f, its own corners in another order.
    // Unlike a change through Facet(i), the submeshes that read the mesh's
    // facets see it: a facet has one orientation, whoever holds it.
    void Reorient(size_t i, const OvFacet& f) { facets.At(i) = f; }
    size_t VertexCount() const override { return vertices.count; }
    const OvPoint3d& Vertex(size_t i) const override { return vertices.At(i); }
    OvPoint3d& Vertex(size_t i) override { return vertices.At(i); }
    const OvBoundingBox& BoundingBox() const override { return box; }
    // The arrays themselves, for loops that read many vertices or facets.
    const OvChunkedArray<OvPoint3d>& Vertices() const { return vertices; }
    const OvChunkedArray<OvFacet>& Facets() const { return facets; }

    // The vertex welded to p, appended when there is none; OvNoIndex when p is not
    // finite or the mesh already holds OvPointWeldIndex::kMaxVertices vertices.
    size_t AddVertex(const OvPoint3d& p);
    // The same with the probe ProbeVertex(p) gave earlier (probes stay valid
    // while the mesh grows). Taking the probes of a few points before adding
    // them lets their weld lookups overlap instead of waiting one by one.
    size_t AddVertex(const OvPoint3d& p, const WeldProbe& probe);
    // p's weld probe. Taking it also starts loading the part of the weld index
    // where p is looked up; nothing changes in the mesh.
    WeldProbe ProbeVertex(const OvPoint3d& p) const { return weldMap.Prepare(p); }
    // AddVertex for n points in order, handing each result to take(vertex) as
    // it comes. The points' probes are taken a group ahead of adding them, so
    // that their weld lookups overlap.
    template <typename Take> void AddVertices(const OvPoint3d* points, size_t n, Take&& take)
    {
        constexpr size_t kGroup = 16;
        WeldProbe probes[kGroup];
        for (size_t first = 0; first < n; first += kGroup) {
            const size_t group = n - first < kGroup ? n - first : kGroup;
            for (size_t k = 0; k < group; ++k)
                probes[k] = ProbeVertex(points[first + k]);
            for (size_t k = 0; k < group; ++k)
                take(AddVertex(points[first + k], probes[k]));
        }
    }
    // Appends f; OvNoIndex when a corner is out of range, two corners are equal
    // or the mesh already holds kMaxFacets facets.
    size_t AddFacet(const OvFacet& f);
    // Welds the corners and appends the facet; OvNoIndex for a triangle that is
    // not IsAdmissible (mesh unchanged) or when two corners weld together
    // (their vertices stay).
    size_t AddTriangle(const OvTriangle3d& t);

    // Removes the facets flagged in `doomed` (one flag per facet), then every
    // vertex that only those facets used; a vertex no facet used before stays.
    // What stays keeps its order. The bounding box and the weld index then
    // describe the remaining vertices.
    OvMeshRenumbering RemoveFacets(const std::vector<bool>& doomed);

    // Prepares the arrays and the weld index for the given totals.
    void Reserve(size_t vertexCount, size_t facetCount);
    // The same with the weld index prepared for weldedCount vertices only, for
    // readers that expect many repeated points: the index costs more per entry
    // than the arrays.
    void Reserve(size_t vertexCount, size_t facetCount, size_t weldedCount);
    // The arrays only, the weld index left to grow with the vertices that
    // come: for readers whose counts may claim far more than the file holds.
    void ReserveArrays(size_t vertexCount, size_t facetCount);

    // Empties the mesh: arrays keep their chunk storage, the box becomes empty.
    void Clear();
    // Exchanges the whole content with another mesh.
    void Swap(OvMesh3d& other);

private:
    OvBoundingBox box;
    OvChunkedArray<OvPoint3d> vertices;
    OvChunkedArray<OvFacet> facets;
    // One entry per vertex: the point that made it. Only AddVertex adds to it;
    // RemoveFacets rebuilds it over the new numbers.
    OvPointWeldIndex weldMap;

    // The submeshes that read facets of this mesh as their own.
    friend class OvSubmesh3d;
    // Tests that build what no reader stores: unwelded or non-finite vertices,
    // degenerate facets.
    friend struct OvMesh3dTestAccess;
    std::vector<OvSubmesh3d*> facetViews;
    // Makes every such submesh take its copies of the facets as they stand.
    void ReleaseFacetViews();
    void ForgetFacetView(const OvSubmesh3d* view);
    void ReplaceFacetView(OvSubmesh3d* view, OvSubmesh3d* replacement);
};
