// SPDX-License-Identifier: MIT
#include "OvSubmesh3d.h"

#include <utility>

#include "OvMesh3d.h"

OvSubmesh3d::OvSubmesh3d(const OvSubmesh3d& other)
    : parent(other.parent),
      lookups(other.lookups ? std::make_unique<Lookups>(*other.lookups) : nullptr),
      localFacets(other.localFacets),
      localToParentVertex(other.localToParentVertex),
      parentFacets(other.parentFacets)
{
    if (SharesParentFacets())
        lookups->shared->facetViews.push_back(this);
}

OvSubmesh3d& OvSubmesh3d::operator=(const OvSubmesh3d& other)
{
    if (this != &other) {
        // Copied first, so that a failed copy leaves this submesh as it was.
        OvSubmesh3d copy(other);
        if (SharesParentFacets())
            lookups->shared->ForgetFacetView(this);
        parent = copy.parent;
        localFacets = std::move(copy.localFacets);
        localToParentVertex = std::move(copy.localToParentVertex);
        parentFacets = std::move(copy.parentFacets);
        lookups = std::move(copy.lookups);
        if (SharesParentFacets())
            lookups->shared->ReplaceFacetView(&copy, this);
    }
    return *this;
}

OvSubmesh3d::~OvSubmesh3d()
{
    if (SharesParentFacets())
        lookups->shared->ForgetFacetView(this);
}

OvSubmesh3d::Lookups& OvSubmesh3d::MadeLookups() const
{
    if (!lookups)
        lookups = std::make_unique<Lookups>();
    return *lookups;
}

OvFacet& OvSubmesh3d::Facet(size_t i)
{
    if (SharesParentFacets())
        TakeCopies();
    return localFacets.At(i);
}

const OvBoundingBox& OvSubmesh3d::BoundingBox() const
{
    std::optional<OvBoundingBox>& box = MadeLookups().box;
    if (!box) {
        OvBoundingBox made;
        if (localToParentVertex.count > 0)
            localToParentVertex.ForEach(0, localToParentVertex.count,
                                        [&](OvIndex32 vertex) { made.Extend(parent->Vertex(vertex)); });
        else
            for (size_t vertex = 0; vertex < SharedVertexCount(); ++vertex)
                made.Extend(parent->Vertex(vertex));
        box = made;
    }
    return *box;
}

size_t OvSubmesh3d::CopiedLocalVertexOf(size_t parentVertex) const
{
    if (localToParentVertex.count > kFewVertices)
        return lookups->parentToLocalVertex.Find(parentVertex);
    for (size_t l = 0; l < localToParentVertex.count; ++l)
        if (localToParentVertex.At(l) == parentVertex)
            return l;
    return OvIndexMap::kNone;
}

size_t OvSubmesh3d::LocalVertexOf(size_t parentVertex) const
{
    if (SharesParentFacets())
        return parentVertex < lookups->sharedVertices ? parentVertex : OvIndexMap::kNone;
    return CopiedLocalVertexOf(parentVertex);
}

bool OvSubmesh3d::StartSharing(size_t parentFacet)
{
    // Only a whole mesh guards its facets for the submeshes that read them.
    auto* mesh = dynamic_cast<OvMesh3d*>(parent);
    if (parentFacet != 0 || mesh == nullptr)
        return false;
    const OvFacet& f = std::as_const(*mesh).Facet(0);
    if (f.v[0] != 0 || f.v[1] != 1 || f.v[2] != 2)
        return false;
    Lookups& made = MadeLookups();
    mesh->facetViews.push_back(this);
    // Storage reserved for copies is not needed while the mesh's facets serve.
    localFacets = {};
    localToParentVertex = {};
    parentFacets = {};
    made.shared = mesh;
    made.sharedFacets = 1;
    made.sharedVertices = 3;
    if (made.box)
        for (size_t vertex = 0; vertex < 3; ++vertex)
            made.box->Extend(mesh->Vertex(vertex));
    return true;
}

void OvSubmesh3d::TakeCopies()
{
    Lookups& made = *lookups;
    OvMesh3d* mesh = made.shared;
    const OvMesh3d& source = *mesh;
    const size_t facetCount = made.sharedFacets;
    const size_t vertexCount = made.sharedVertices;
    // Made aside first: when memory runs out the submesh still reads the mesh.
    // The facet numbers stay implicit: local facet i is still parent facet i.
    OvChunkedArray<OvFacet> facets;
    OvChunkedArray<OvIndex32> vertexNumbers;
    OvIndexMap table;
    // Sized once and filled in place: AddParentFacet stays the only place that
    // appends a facet, which keeps that append inline there.
    facets.Resize(facetCount, OvFacet {});
    for (size_t i = 0; i < facetCount; ++i)
        facets.At(i) = source.Facet(i);
    vertexNumbers.Reserve(vertexCount);
    for (size_t vertex = 0; vertex < vertexCount; ++vertex) {
        vertexNumbers.PushBack(static_cast<OvIndex32>(vertex));
        if (vertexCount > kFewVertices)
            table.Insert(vertex, vertex);
    }
    localFacets = std::move(facets);
    localToParentVertex = std::move(vertexNumbers);
    made.parentToLocalVertex = std::move(table);
    made.shared = nullptr;
    made.sharedFacets = 0;
    made.sharedVertices = 0;
    mesh->ForgetFacetView(this);
}

size_t OvSubmesh3d::AddSharedFacet(size_t parentFacet)
{
    if (!SharesParentFacets())
        return StartSharing(parentFacet) ? 0 : OvNoIndex;
    // Still the mesh's own numbering while the facets come in the mesh's order
    // and each corner is a vertex already used or the next one.
    const IOvMesh3d& source = *parent;
    const OvFacet& f = source.Facet(parentFacet);
    size_t vertices = lookups->sharedVertices;
    bool same = parentFacet == lookups->sharedFacets;
    for (int k = 0; k < 3 && same; ++k) {
        if (f.v[k] == vertices)
            ++vertices;
        else
            same = f.v[k] < vertices;
    }
    if (!same) {
        TakeCopies();
        return OvNoIndex;
    }
    if (lookups->box)
        for (size_t vertex = lookups->sharedVertices; vertex < vertices; ++vertex)
            lookups->box->Extend(source.Vertex(vertex));
    lookups->sharedVertices = vertices;
    return lookups->sharedFacets++;
}

size_t OvSubmesh3d::AddParentFacet(size_t parentFacet)
{
    // A submesh without facets of its own is new or reads the mesh's facets.
    if (localFacets.count == 0) {
        const size_t shared = AddSharedFacet(parentFacet);
        if (shared != OvNoIndex)
            return shared;
    }
    const IOvMesh3d& source = *parent;
    const OvFacet& f = source.Facet(parentFacet);
    OvFacet local;
    for (int k = 0; k < 3; ++k) {
        const size_t p = f.v[k];
        size_t l = CopiedLocalVertexOf(p);
        if (l == OvIndexMap::kNone) {
            if (lookups && lookups->box)
                lookups->box->Extend(source.Vertex(p));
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
    const size_t index = localFacets.count;
    if (parentFacets.count > 0) {
        parentFacets.PushBack(ToIndex32(parentFacet));
    } else if (parentFacet != index) {
        // The first facet out of the parent's order: the numbers so far, 0 to
        // index - 1, are written out before its own.
        parentFacets.Reserve(index + 1);
        for (size_t earlier = 0; earlier < index; ++earlier)
            parentFacets.PushBack(static_cast<OvIndex32>(earlier));
        parentFacets.PushBack(ToIndex32(parentFacet));
    }
    localFacets.PushBack(local);
    return index;
}

void OvSubmesh3d::Reserve(size_t facetCount)
{
    if (SharesParentFacets())
        return;
    localFacets.Reserve(localFacets.count + facetCount);
    if (parentFacets.count > 0)
        parentFacets.Reserve(parentFacets.count + facetCount);
}

void OvSubmesh3d::Renumber(const OvMeshRenumbering& renumbering)
{
    // RemoveFacets has made every submesh that read its facets take copies.
    // The table is rebuilt under the new numbers, and kept only as
    // AddParentFacet keeps it: past the few vertices.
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
    // Implicit facet numbers (0 to n - 1) stay right: the renumbering keeps
    // the order and removed none of those facets, so none before them either.
    for (size_t j = 0; j < parentFacets.count; ++j) {
        OvIndex32& facet = parentFacets.At(j);
        facet = ToIndex32(renumbering.facets[facet]);
    }
}
