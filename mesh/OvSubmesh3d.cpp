// SPDX-License-Identifier: MIT
#include "OvSubmesh3d.h"

#include <utility>

#include "OvMesh3d.h"

OvSubmesh3d& OvSubmesh3d::operator=(const OvSubmesh3d& other)
{
    if (this != &other) {
        parent = other.parent;
        localFacets = other.localFacets;
        localToParentVertex = other.localToParentVertex;
        parentToLocalVertex = other.parentToLocalVertex;
        parentFacets = other.parentFacets;
        box = other.box;
    }
    return *this;
}

size_t OvSubmesh3d::AddParentFacet(size_t parentFacet)
{
    const OvFacet& f = parent->Facet(parentFacet);
    OvFacet local;
    for (int k = 0; k < 3; ++k) {
        const size_t p = f.v[k];
        size_t l = parentToLocalVertex.Find(p);
        if (l == OvIndexMap::kNone) {
            box.Extend(parent->Vertex(p));
            l = localToParentVertex.count;
            parentToLocalVertex.Insert(p, l);
            localToParentVertex.PushBack(p);
        }
        local.v[k] = l;
    }
    localFacets.PushBack(local);
    parentFacets.PushBack(parentFacet);
    return localFacets.count - 1;
}

void OvSubmesh3d::Reserve(size_t facetCount)
{
    localFacets.Reserve(localFacets.count + facetCount);
    parentFacets.Reserve(parentFacets.count + facetCount);
}

void OvSubmesh3d::Renumber(const OvMeshRenumbering& renumbering)
{
    OvIndexMap renumbered;
    for (size_t local = 0; local < localToParentVertex.count; ++local) {
        size_t& vertex = localToParentVertex.At(local);
        vertex = renumbering.vertices[vertex];
        renumbered.Insert(vertex, local);
    }
    parentToLocalVertex = std::move(renumbered);
    for (size_t j = 0; j < parentFacets.count; ++j) {
        size_t& facet = parentFacets.At(j);
        facet = renumbering.facets[facet];
    }
}
