// SPDX-License-Identifier: MIT
#include "OvSubmesh3d.h"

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

size_t OvSubmesh3d::LocalVertexOf(size_t parentVertex) const
{
    if (localToParentVertex.count > kFewVertices)
        return parentToLocalVertex.Find(parentVertex);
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
            box.Extend(parent->Vertex(p));
            l = localToParentVertex.count;
            localToParentVertex.PushBack(p);
            if (l == kFewVertices) {
                // Past the few: from now on the table answers.
                for (size_t earlier = 0; earlier < l; ++earlier)
                    parentToLocalVertex.Insert(localToParentVertex.At(earlier), earlier);
            }
            if (l >= kFewVertices)
                parentToLocalVertex.Insert(p, l);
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
