// SPDX-License-Identifier: MIT
#include "OvSubmesh3d.h"

#include <utility>

#include "OvMesh3d.h"

OvSubmesh3d::OvSubmesh3d(const OvSubmesh3d& other)
    : parent(other.parent),
      localFacets(other.localFacets),
      localToParentVertex(other.localToParentVertex),
      parentFacets(other.parentFacets),
      lookups(other.lookups ? std::make_unique<Lookups>(*other.lookups) : nullptr)
{}

OvSubmesh3d& OvSubmesh3d::operator=(const OvSubmesh3d& other)
{
    if (this != &other) {
        parent = other.parent;
        localFacets = other.localFacets;
        localToParentVertex = other.localToParentVertex;
        parentFacets = other.parentFacets;
        lookups = other.lookups ? std::make_unique<Lookups>(*other.lookups) : nullptr;
    }
    return *this;
}

OvSubmesh3d::Lookups& OvSubmesh3d::MadeLookups() const
{
    if (!lookups)
        lookups = std::make_unique<Lookups>();
    return *lookups;
}

const OvBoundingBox& OvSubmesh3d::BoundingBox() const
{
    std::optional<OvBoundingBox>& box = MadeLookups().box;
    if (!box) {
        OvBoundingBox made;
        localToParentVertex.ForEach(0, localToParentVertex.count,
                                    [&](OvIndex32 vertex) { made.Extend(parent->Vertex(vertex)); });
        box = made;
    }
    return *box;
}

size_t OvSubmesh3d::LocalVertexOf(size_t parentVertex) const
{
    if (localToParentVertex.count > kFewVertices)
        return lookups->parentToLocalVertex.Find(parentVertex);
    for (size_t l = 0; l < localToParentVertex.count; ++l)
        if (localToParentVertex.At(l) == parentVertex)
            return l;
    return OvIndexMap::kNone;
}

size_t OvSubmesh3d::AddParentFacet(size_t parentFacet)
{
    const OvFacet& f = parent->Facet(parentFacet);
    OvFacet local;
    for (int k = 0; k < 3; ++k) {
        const size_t p = f.v[k];
        size_t l = LocalVertexOf(p);
        if (l == OvIndexMap::kNone) {
            if (lookups && lookups->box)
                lookups->box->Extend(parent->Vertex(p));
            l = localToParentVertex.count;
            localToParentVertex.PushBack(static_cast<OvIndex32>(p));
            if (l == kFewVertices) {
                // Past the few: from now on the table answers.
                OvIndexMap& table = MadeLookups().parentToLocalVertex;
                for (size_t earlier = 0; earlier < l; ++earlier)
                    table.Insert(localToParentVertex.At(earlier), earlier);
            }
            if (l >= kFewVertices)
                lookups->parentToLocalVertex.Insert(p, l);
        }
        local.v[k] = static_cast<OvIndex32>(l);
    }
    localFacets.PushBack(local);
    parentFacets.PushBack(ToIndex32(parentFacet));
    return localFacets.count - 1;
}

void OvSubmesh3d::Reserve(size_t facetCount)
{
    localFacets.Reserve(localFacets.count + facetCount);
    parentFacets.Reserve(parentFacets.count + facetCount);
}

void OvSubmesh3d::Renumber(const OvMeshRenumbering& renumbering)
{
    // The table is rebuilt under the new numbers, and kept only as AddParentFacet
    // keeps it: past the few vertices.
    const bool keepTable = localToParentVertex.count > kFewVertices;
    OvIndexMap renumbered;
    for (size_t local = 0; local < localToParentVertex.count; ++local) {
        OvIndex32& vertex = localToParentVertex.At(local);
        vertex = ToIndex32(renumbering.vertices[vertex]);
        if (keepTable)
            renumbered.Insert(vertex, local);
    }
    if (lookups)
        lookups->parentToLocalVertex = std::move(renumbered);
    for (size_t j = 0; j < parentFacets.count; ++j) {
        OvIndex32& facet = parentFacets.At(j);
        facet = ToIndex32(renumbering.facets[facet]);
    }
}
