// SPDX-License-Identifier: MIT
#include "OvMesh3d.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "OvSubmesh3d.h"

OvMesh3d::~OvMesh3d()
{
    // A model's groups outlive its mesh by a moment; they read nothing more.
    for (OvSubmesh3d* view : facetViews)
        view->ForgetSharedMesh();
}

void OvMesh3d::ReleaseFacetViews()
{
    // Each view leaves the list once it holds its copies.
    while (!facetViews.empty())
        facetViews.back()->TakeCopies();
}

void OvMesh3d::ReplaceFacetView(OvSubmesh3d* view, OvSubmesh3d* replacement)
{
    std::replace(facetViews.begin(), facetViews.end(), view, replacement);
}

void OvMesh3d::ForgetFacetView(const OvSubmesh3d* view)
{
    const auto found = std::find(facetViews.begin(), facetViews.end(), view);
    if (found != facetViews.end())
        facetViews.erase(found);
}

OvTriangle3d IOvMesh3d::Triangle(size_t i) const
{
    const OvFacet& f = Facet(i);
    return {{Vertex(f.v[0]), Vertex(f.v[1]), Vertex(f.v[2])}};
}

size_t OvMesh3d::AddVertex(const OvPoint3d& p)
{
    return AddVertex(p, ProbeVertex(p));
}

size_t OvMesh3d::AddVertex(const OvPoint3d& p, const WeldProbe& probe)
{
    const size_t index = vertices.count;
    // A point that is not finite never enters a mesh, so no writer meets one; a
    // facet that names the missing vertex is refused by AddFacet.
    if (index >= OvPointWeldIndex::kMaxVertices || !IsFinite(p))
        return OvNoIndex;
    const size_t vertex = weldMap.Weld(p, probe, index, vertices);
    if (vertex == index) {
        vertices.PushBack(p);
        box.Extend(p);
    }
    return vertex;
}

size_t OvMesh3d::AddFacet(const OvFacet& f)
{
    const size_t n = vertices.count;
    if (f.v[0] >= n || f.v[1] >= n || f.v[2] >= n || facets.count >= kMaxFacets)
        return OvNoIndex;
    if (f.v[0] == f.v[1] || f.v[0] == f.v[2] || f.v[1] == f.v[2])
        return OvNoIndex;
    facets.PushBack(f);
    return facets.count - 1;
}

size_t OvMesh3d::AddTriangle(const OvTriangle3d& t)
{
    if (!IsAdmissible(t))
        return OvNoIndex;
    // Probe all three corners first so their cells load in parallel.
    const WeldProbe probes[3] = {ProbeVertex(t.p[0]), ProbeVertex(t.p[1]), ProbeVertex(t.p[2])};
    const size_t a = AddVertex(t.p[0], probes[0]);
    const size_t b = AddVertex(t.p[1], probes[1]);
    const size_t c = AddVertex(t.p[2], probes[2]);
    return AddFacet(OvFacet::Of(a, b, c));
}

OvMeshRenumbering OvMesh3d::RemoveFacets(const std::vector<bool>& doomed)
{
    // How each vertex is used: by no facet, only by removed facets so far, or
    // by a facet that stays.
    enum Use : unsigned char
    {
        kUnused,
        kRemovedOnly,
        kKept,
    };
    ReleaseFacetViews();
    const size_t facetCount = facets.count;
    const size_t vertexCount = vertices.count;
    std::vector<Use> use(vertexCount, kUnused);
    OvMeshRenumbering renumbering;
    renumbering.facets.assign(facetCount, OvNoIndex);
    renumbering.vertices.assign(vertexCount, OvNoIndex);

    size_t keptFacets = 0;
    for (size_t i = 0; i < facetCount; ++i) {
        const OvFacet facet = facets.At(i);
        const bool removed = i < doomed.size() && doomed[i];
        for (const size_t v : facet.v)
            use[v] = removed ? std::max(use[v], kRemovedOnly) : kKept;
        if (!removed) {
            facets.At(keptFacets) = facet;
            renumbering.facets[i] = keptFacets++;
        }
    }
    facets.Resize(keptFacets, OvFacet {});

    size_t keptVertices = 0;
    for (size_t v = 0; v < vertexCount; ++v) {
        if (use[v] == kRemovedOnly)
            continue;
        vertices.At(keptVertices) = vertices.At(v);
        renumbering.vertices[v] = keptVertices++;
    }
    vertices.Resize(keptVertices, OvPoint3d {});
    for (size_t i = 0; i < keptFacets; ++i)
        for (OvIndex32& v : facets.At(i).v)
            v = ToIndex32(renumbering.vertices[v]);

    // The weld index is rebuilt over the new numbers: the remaining vertices
    // never welded to each other, so each is recorded under its own number.
    box = OvBoundingBox {};
    weldMap.Clear();
    weldMap.Reserve(keptVertices, vertices);
    for (size_t v = 0; v < keptVertices; ++v) {
        const OvPoint3d& p = vertices.At(v);
        box.Extend(p);
        weldMap.Weld(p, v, vertices);
    }
    return renumbering;
}

void OvMesh3d::Reserve(size_t vertexCount, size_t facetCount)
{
    Reserve(vertexCount, facetCount, vertexCount);
}

void OvMesh3d::Reserve(size_t vertexCount, size_t facetCount, size_t weldedCount)
{
    ReserveArrays(vertexCount, facetCount);
    weldMap.Reserve(weldedCount, vertices);
}

void OvMesh3d::ReserveArrays(size_t vertexCount, size_t facetCount)
{
    vertices.Reserve(vertexCount);
    facets.Reserve(facetCount);
}

void OvMesh3d::Clear()
{
    ReleaseFacetViews();
    vertices.Clear();
    facets.Clear();
    weldMap.Clear();
    box = OvBoundingBox {};
}

void OvMesh3d::Swap(OvMesh3d& other)
{
    std::swap(box, other.box);
    std::swap(vertices, other.vertices);
    std::swap(facets, other.facets);
    std::swap(weldMap, other.weldMap);
    // The submeshes reading the facets follow them to the other mesh.
    std::swap(facetViews, other.facetViews);
    for (OvSubmesh3d* view : facetViews)
        view->lookups->shared = this;
    for (OvSubmesh3d* view : other.facetViews)
        view->lookups->shared = &other;
}
