// SPDX-License-Identifier: MIT
#include "OvMeshTopology.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <utility>

#include "OvEdgeGraph.h"
#include "OvMesh3d.h"
#include "OvPrefault.h"
#include "OvShellDivision.h"
#include "OvShellOrientation.h"
#include "OvSubmesh3d.h"

namespace {

// Fills lists from (list, value) pairs delivered twice by forEachPair: once to
// count, once to store. Values are stored in delivery order.
template <typename ForEachPair> void FillIndexLists(OvIndexLists& lists, size_t listCount, ForEachPair&& forEachPair)
{
    // offsets has one more entry than there are lists; the counting pass adds into offsets[list +
    // 1], so the prefix sum leaves each list's start. Counts 2, 0, 1 give [0,2,0,1], then
    // [0,2,2,3].
    lists.offsets.assign(listCount + 1, 0);
    forEachPair([&](size_t list, size_t) { ++lists.offsets[list + 1]; });
    for (size_t i = 0; i < listCount; ++i)
        lists.offsets[i + 1] += lists.offsets[i];
    lists.values.resize(lists.offsets[listCount]);
    // One write cursor per list, starting at its offset; the second pass must deliver the same
    // pairs as the counting pass, or a cursor would run past its list.
    std::vector<size_t> fill(lists.offsets.begin(), lists.offsets.end() - 1);
    forEachPair([&](size_t list, size_t value) { lists.values[fill[list]++] = static_cast<OvIndex32>(value); });
}

// Sorts every list ascending and drops repeated values, closing the gaps.
void SortAndUniqueLists(OvIndexLists& lists)
{
    // Compacts in place: out never passes offsets[i], because earlier lists only shrank, and first
    // and last are read before offsets[i] is rewritten, so no unread value is overwritten.
    size_t out = 0;
    for (size_t i = 0; i < lists.Count(); ++i) {
        const auto first = lists.values.begin() + static_cast<std::ptrdiff_t>(lists.offsets[i]);
        const auto last = lists.values.begin() + static_cast<std::ptrdiff_t>(lists.offsets[i + 1]);
        std::sort(first, last);
        const auto end = std::unique(first, last);
        lists.offsets[i] = out;
        out = static_cast<size_t>(std::copy(first, end, lists.values.begin() + static_cast<std::ptrdiff_t>(out)) -
                                  lists.values.begin());
    }
    // The closing offset ends the last list at the compacted size.
    lists.offsets.back() = out;
    lists.values.resize(out);
}

// A topology and its edge-facet index seen as a graph for the walk.
struct OvTopologyGraph
{
    const OvMeshTopology& topology;
    const OvEdgeFacetIndex& index;

    size_t SideEdge(size_t f, size_t k) const { return topology.facetEdges[f][k].edge; }
    bool SideReversed(size_t f, size_t k) const { return topology.facetEdges[f][k].reversed != 0; }
    std::span<const OvIndex32> EdgeFacets(size_t e) const { return index.facetsOfEdge[e]; }
};

} // namespace

OvMeshTopology::OvMeshTopology(const IOvMesh3d& sourceMesh) : mesh(&sourceMesh)
{
    WithEdgeGraph(sourceMesh, OvEdgeGraphParts::kEdgesOnly, [&](const auto& graph) {
        const size_t edgeCount = graph.EdgeCount();
        // Checked before the edge ends and edge numbers are narrowed to OvIndex32.
        if (edgeCount > kMaxEdges)
            throw std::length_error("too many edges for the topology");
        // Reserves the larger of the edge count and half the vertex count times three, e.g. 1000
        // vertices reserve at least 1500 edges.
        edges.Reserve(std::max(edgeCount, sourceMesh.VertexCount() / 2 * 3));
        for (size_t e = 0; e < edgeCount; ++e)
            edges.PushBack({static_cast<OvIndex32>(graph.EdgeFrom(e)), static_cast<OvIndex32>(graph.EdgeTo(e))});
        facetEdges.Reserve(graph.FacetCount());
        for (size_t f = 0; f < graph.FacetCount(); ++f) {
            OvFacetEdgeRecord record;
            for (size_t k = 0; k < 3; ++k)
                record[k] = {static_cast<OvIndex32>(graph.SideEdge(f, k)), graph.SideReversed(f, k) ? 1 : 0};
            facetEdges.PushBack(record);
        }
    });
}

void OvMeshTopology::CollectFlips(OvChunkedArray<OvIndex32>& flips)
{
    const size_t facetCount = facetEdges.count;
    // With no facets there is nothing to walk; the walk starts at facet 0.
    if (facetCount == 0)
        return;
    const OvEdgeFacetIndex index(*this);
    OvOrientationWalk<OvIndex32> walk(facetCount);
    walk.Walk(
        OvTopologyGraph {*this, index}, 0, [](size_t) { return true; }, std::less<OvIndex32> {});
    for (const OvIndex32 f : walk.flips) {
        flips.PushBack(f);
        // Every side of a flipped facet has its direction flag toggled, so the stored records
        // match the new orientation; the caller's list receives each flipped facet.
        for (OvFacetEdge& side : facetEdges[f])
            side.reversed = side.reversed ? 0 : 1;
    }
}

OvEdgeFacetIndex::OvEdgeFacetIndex(const OvMeshTopology& source) : topology(&source)
{
    const auto& records = source.facetEdges;
    FillIndexLists(facetsOfEdge, source.edges.count, [&](auto&& add) {
        for (size_t f = 0; f < records.count; ++f) {
            const OvFacetEdgeRecord& record = records[f];
            add(record[0].edge, f);
            // A facet whose sides repeat an edge is listed only once for that edge.
            if (record[1].edge != record[0].edge)
                add(record[1].edge, f);
            if (record[2].edge != record[0].edge && record[2].edge != record[1].edge)
                add(record[2].edge, f);
        }
    });
}

OvVertexEdgeIndex::OvVertexEdgeIndex(const OvMeshTopology& source) : topology(&source)
{
    const auto& records = source.facetEdges;
    size_t vertexCount = source.mesh->VertexCount();
    // The vertex count grows past the mesh's when an edge names a higher vertex, so both ends of
    // every edge have a list.
    for (size_t e = 0; e < source.edges.count; ++e)
        vertexCount = std::max({vertexCount, size_t(source.edges[e].from) + 1, size_t(source.edges[e].to) + 1});
    FillIndexLists(edgesOfVertex, vertexCount, [&](auto&& add) {
        for (size_t f = 0; f < records.count; ++f)
            for (const OvFacetEdge& side : records[f]) {
                const OvEdge& edge = source.edges[side.edge];
                // Every side adds its edge at both ends, so an edge shared by two facets is added
                // twice at each vertex; SortAndUniqueLists below removes the repeats.
                add(edge.from, side.edge);
                add(edge.to, side.edge);
            }
    });
    SortAndUniqueLists(edgesOfVertex);
}

void FlipMeshFacet(void* mesh, size_t i)
{
    OvFacet& facet = static_cast<OvMesh3d*>(mesh)->Facet(i);
    // Swapping the second and third corner reverses the facet's orientation and keeps its first
    // corner.
    std::swap(facet.v[1], facet.v[2]);
}

void FlipSubmeshFacet(void* submesh, size_t i)
{
    OvFacet& facet = static_cast<OvSubmesh3d*>(submesh)->Facet(i);
    std::swap(facet.v[1], facet.v[2]);
}

size_t UnifyShellNormals(const IOvMesh3d& mesh, OvFacetFlipCallback flip)
{
    return WithEdgeGraph(mesh, OvEdgeGraphParts::kNeighbours, [&](const auto& graph) -> size_t {
        using Graph = std::decay_t<decltype(graph)>;
        using Index = typename Graph::Index;
        // When OvOrientationForest returns no count, the shells are laid out and unified one by
        // one through UnifyShells instead.
        if (const std::optional<size_t> total = OvOrientationForest<Graph>().Unify(graph, flip))
            return *total;
        const OvShellLayout<Index> layout(graph);
        return UnifyShells(graph, layout, flip);
    });
}
