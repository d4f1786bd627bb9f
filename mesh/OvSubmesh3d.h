// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "IOvMesh3d.h"
#include "OvChunkedArray.h"
#include "OvIndexMap.h"

class OvMesh3d;
struct OvMeshRenumbering;

// A view of some facets of a parent mesh with its own compact vertex numbering:
// a named group, a connected shell, a hole-filling unit. Local vertices are
// numbered in the order their parent vertices are first used. The parent is not
// owned and must outlive the submesh.
//
// A submesh of a whole mesh that holds the mesh's first facets in their order,
// and so numbers its vertices as the mesh does (a file read into one group),
// keeps no arrays: it reads those facets in the mesh itself. It takes copies
// the moment that stops being true: a facet added out of that order, a change
// to one of its facets (through the non-const Facet), or the mesh about to
// change or remove a facet it reads.
class OvSubmesh3d : public IOvMesh3d
{
public:
    IOvMesh3d* parent;

    explicit OvSubmesh3d(IOvMesh3d* parentMesh) : parent(parentMesh) {}
    OvSubmesh3d(const OvSubmesh3d& other);
    OvSubmesh3d& operator=(const OvSubmesh3d& other);
    ~OvSubmesh3d() override;

    size_t FacetCount() const override { return localFacets.count > 0 ? localFacets.count : SharedFacetCount(); }
    const OvFacet& Facet(size_t i) const override
    {
        return localFacets.count > 0 ? localFacets.At(i) : std::as_const(*parent).Facet(i);
    }
    // The facet for changing in place: a submesh that reads its facets in the
    // mesh takes its copies first, so only the submesh's facet changes.
    OvFacet& Facet(size_t i) override;
    size_t VertexCount() const override
    {
        return localToParentVertex.count > 0 ? localToParentVertex.count : SharedVertexCount();
    }
    const OvPoint3d& Vertex(size_t i) const override { return parent->Vertex(ParentVertex(i)); }
    OvPoint3d& Vertex(size_t i) override { return parent->Vertex(ParentVertex(i)); }
    const OvBoundingBox& BoundingBox() const override;

    // The parent facet that local facet i is.
    size_t ParentFacet(size_t i) const { return parentFacets.count > 0 ? parentFacets.At(i) : i; }
    // The parent vertex that local vertex i is.
    size_t ParentVertex(size_t i) const { return localToParentVertex.count > 0 ? localToParentVertex.At(i) : i; }
    // The local number of a parent vertex, or OvIndexMap::kNone when the submesh does not use it.
    size_t LocalVertexOf(size_t parentVertex) const;
    // True while the facets are read in the parent mesh (no copies held).
    bool SharesParentFacets() const { return lookups && lookups->shared; }

    // Adds parent facet i (taken unchanged) and returns its local facet index.
    size_t AddParentFacet(size_t parentFacet);
    // Prepares for n more facets.
    void Reserve(size_t facetCount);

    // Follows its parent's renumbering (OvMesh3d::RemoveFacets), which removed
    // none of this submesh's facets: its own facets and local numbering stay.
    void Renumber(const OvMeshRenumbering& renumbering);

    static constexpr size_t kFewVertices = 8;

private:
    friend class OvMesh3d;

    // What only some submeshes need, made on first need (a small group of a file
    // with many groups needs none of it): the inverse of localToParentVertex,
    // kept once the submesh has more than kFewVertices vertices (up to then
    // LocalVertexOf looks through them); the box of the parent points of the
    // local vertices, made when first asked for and kept up to date from then
    // on; and, while the submesh reads its facets in the mesh, the mesh and how
    // many facets and vertices it reads there.
    struct Lookups
    {
        OvIndexMap parentToLocalVertex;
        std::optional<OvBoundingBox> box;
        OvMesh3d* shared = nullptr;
        size_t sharedFacets = 0;
        size_t sharedVertices = 0;
    };
    mutable std::unique_ptr<Lookups> lookups;

    // While facets are shared the three arrays are empty: local facet i is
    // parent facet i, and local vertex v is parent vertex v. A submesh with
    // facets of its own and no parent facet numbers holds the parent's facets
    // 0 to n - 1 in that order (the numbers are written out at the first facet
    // that breaks the order).
    OvChunkedArray<OvFacet> localFacets;
    OvChunkedArray<OvIndex32> localToParentVertex;
    OvChunkedArray<OvIndex32> parentFacets;

    Lookups& MadeLookups() const;
    // LocalVertexOf of a submesh that holds its own copies.
    size_t CopiedLocalVertexOf(size_t parentVertex) const;
    size_t SharedFacetCount() const { return lookups && lookups->shared ? lookups->sharedFacets : 0; }
    size_t SharedVertexCount() const { return lookups && lookups->shared ? lookups->sharedVertices : 0; }
    // Starts reading facets in the mesh, or stops and takes copies of the
    // facets and vertex numbers from the mesh as it stands.
    bool StartSharing(size_t parentFacet);
    // AddParentFacet while the submesh holds no copies: the local index when
    // the facet is read in the mesh, else OvNoIndex (copies are taken then).
    size_t AddSharedFacet(size_t parentFacet);
    void TakeCopies();
    // Forgets the mesh without copying (it is being destroyed).
    void ForgetSharedMesh() { lookups->shared = nullptr; }
};
