// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>

#include "IOvMesh3d.h"
#include "OvChunkedArray.h"
#include "OvIndexMap.h"

struct OvMeshRenumbering;

// A view of some facets of a parent mesh with its own compact vertex numbering:
// a named group, a connected shell, a hole-filling unit. Local vertices are
// numbered in the order their parent vertices are first used. The parent is not
// owned and must outlive the submesh.
class OvSubmesh3d : public IOvMesh3d
{
public:
    IOvMesh3d* parent;
    OvChunkedArray<OvFacet> localFacets;
    OvChunkedArray<OvIndex32> localToParentVertex;
    OvChunkedArray<OvIndex32> parentFacets;

    explicit OvSubmesh3d(IOvMesh3d* parentMesh) : parent(parentMesh) {}
    OvSubmesh3d(const OvSubmesh3d& other);
    OvSubmesh3d& operator=(const OvSubmesh3d& other);

    size_t FacetCount() const override { return localFacets.count; }
    const OvFacet& Facet(size_t i) const override { return localFacets.At(i); }
    OvFacet& Facet(size_t i) override { return localFacets.At(i); }
    size_t VertexCount() const override { return localToParentVertex.count; }
    const OvPoint3d& Vertex(size_t i) const override { return parent->Vertex(localToParentVertex.At(i)); }
    OvPoint3d& Vertex(size_t i) override { return parent->Vertex(localToParentVertex.At(i)); }
    const OvBoundingBox& BoundingBox() const override;

    // The local number of a parent vertex, or OvIndexMap::kNone when the submesh does not use it.
    size_t LocalVertexOf(size_t parentVertex) const;

    // Adds parent facet i (taken unchanged) and returns its local facet index.
    size_t AddParentFacet(size_t parentFacet);
    // Prepares for n more facets.
    void Reserve(size_t facetCount);

    // Follows its parent's renumbering (OvMesh3d::RemoveFacets), which removed
    // none of this submesh's facets: its own facets and local numbering stay.
    void Renumber(const OvMeshRenumbering& renumbering);

    static constexpr size_t kFewVertices = 8;

private:
    // What only some submeshes need, made on first need (a small group of a file
    // with many groups needs neither): the inverse of localToParentVertex, kept
    // once the submesh has more than kFewVertices vertices (up to then
    // LocalVertexOf looks through them), and the box of the parent points of the
    // local vertices, made when first asked for and kept up to date from then on.
    struct Lookups
    {
        OvIndexMap parentToLocalVertex;
        std::optional<OvBoundingBox> box;
    };
    mutable std::unique_ptr<Lookups> lookups;

    Lookups& MadeLookups() const;
};
