// SPDX-License-Identifier: MIT
#include "OvMesh3d.h"

#include <cmath>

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
    if (f.v[0] >= n || f.v[1] >= n || f.v[2] >= n)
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
    return AddFacet({{a, b, c}});
}

void OvMesh3d::Reserve(size_t vertexCount, size_t facetCount)
{
    Reserve(vertexCount, facetCount, vertexCount);
}

void OvMesh3d::Reserve(size_t vertexCount, size_t facetCount, size_t weldedCount)
{
    vertices.Reserve(vertexCount);
    facets.Reserve(facetCount);
    weldMap.Reserve(weldedCount);
}

void OvMesh3d::Clear()
{
    vertices.Clear();
    facets.Clear();
    weldMap.Clear();
    box = OvBoundingBox {};
}
