// SPDX-License-Identifier: MIT
#include "OvMeshTopology.h"

#include <algorithm>
#include <utility>

#include "OvEdgeGraph.h"
#include "OvMesh3d.h"
#include "OvShellDivision.h"
#include "OvSubmesh3d.h"

namespace {

// Fills lists from (list, value) pairs delivered twice by forEachPair: once to
// count, once to store. Values are stored in delivery order.
template <typename ForEachPair> void FillIndexLists(OvIndexLists& lists, size_t listCount, ForEachPair&& forEachPair)
{
    lists.offsets.assign(listCount + 1, 0);
    forEachPair([&](size_t list, size_t) { ++lists.offsets[list + 1]; });
    for (size_t i = 0; i < listCount; ++i)
        lists.offsets[i + 1] += lists.offsets[i];
    lists.values.resize(lists.offsets[listCount]);
    std::vector<size_t> fill(lists.offsets.begin(), lists.offsets.end() - 1);
    forEachPair([&](size_t list, size_t value) { lists.values[fill[list]++] = value; });
}

// Sorts every list ascending and drops repeated values, closing the gaps.
void SortAndUniqueLists(OvIndexLists& lists)
{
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
    lists.offsets.back() = out;
    lists.values.resize(out);
}

// Index of the first side of record whose edge is e (0 when none is).
size_t SideOfEdge(const OvFacetEdgeRecord& record, size_t e)
{
    for (size_t k = 0; k < 3; ++k)
        if (record[k].edge == e)
            return k;
    return 0;
}

} // namespace

OvMeshTopology::OvMeshTopology(const IOvMesh3d& sourceMesh) : mesh(&sourceMesh)
{
    WithEdgeGraph(sourceMesh, OvEdgeGraphParts::kEdgesOnly, [&](const auto& graph) {
        const size_t edgeCount = graph.EdgeCount();
        edges.Reserve(std::max(edgeCount, sourceMesh.VertexCount() / 2 * 3));
        for (size_t e = 0; e < edgeCount; ++e)
            edges.PushBack({graph.EdgeFrom(e), graph.EdgeTo(e)});
        facetEdges.Reserve(graph.FacetCount());
        for (size_t f = 0; f < graph.FacetCount(); ++f) {
            OvFacetEdgeRecord record;
            for (size_t k = 0; k < 3; ++k)
                record[k] = {graph.SideEdge(f, k), graph.SideReversed(f, k) ? 1 : 0};
            facetEdges.PushBack(record);
        }
    });
}

void OvMeshTopology::CollectFlips(OvChunkedArray<size_t>& flips)
{
    const size_t facetCount = facetEdges.count;
    if (facetCount == 0)
        return;
    const OvEdgeFacetIndex index(*this);
    std::vector<uint8_t> visited(facetCount, 0);
    std::vector<size_t> queue {0};
    visited[0] = 1;
    for (size_t head = 0; head < queue.size(); ++head) {
        const size_t front = queue[head];
        for (size_t r = 0; r < 3; ++r) {
            const OvFacetEdge side = facetEdges[front][r];
            for (const size_t other : index.facetsOfEdge[side.edge]) {
                if (visited[other])
                    continue;
                OvFacetEdgeRecord& record = facetEdges[other];
                if (record[SideOfEdge(record, side.edge)].reversed == side.reversed) {
                    flips.PushBack(other);
                    for (OvFacetEdge& s : record)
                        s.reversed = s.reversed ? 0 : 1;
                }
                visited[other] = 1;
                queue.push_back(other);
            }
        }
    }
}

OvEdgeFacetIndex::OvEdgeFacetIndex(const OvMeshTopology& source) : topology(&source)
{
    const auto& records = source.facetEdges;
    FillIndexLists(facetsOfEdge, source.edges.count, [&](auto&& add) {
        for (size_t f = 0; f < records.count; ++f) {
            const OvFacetEdgeRecord& record = records[f];
            add(record[0].edge, f);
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
    for (size_t e = 0; e < source.edges.count; ++e)
        vertexCount = std::max({vertexCount, source.edges[e].from + 1, source.edges[e].to + 1});
    FillIndexLists(edgesOfVertex, vertexCount, [&](auto&& add) {
        for (size_t f = 0; f < records.count; ++f)
            for (const OvFacetEdge& side : records[f]) {
                const OvEdge& edge = source.edges[side.edge];
                add(edge.from, side.edge);
                add(edge.to, side.edge);
            }
    });
    SortAndUniqueLists(edgesOfVertex);
}

void FlipMeshFacet(void* mesh, size_t i)
{
    OvFacet& facet = static_cast<OvMesh3d*>(mesh)->Facet(i);
    std::swap(facet.v[1], facet.v[2]);
}

void FlipSubmeshFacet(void* submesh, size_t i)
{
    OvFacet& facet = static_cast<OvSubmesh3d*>(submesh)->Facet(i);
    std::swap(facet.v[1], facet.v[2]);
}

namespace {

// The breadth-first walk of CollectFlips, run on every shell of the layout over
// the whole mesh's edge graph: a shell's own topology has the same edges between
// its facets, and its local facet numbers are the layout's local indices, so
// only the facets of the shell are followed and ties are ordered by local index.
template <typename Graph, typename Index>
size_t UnifyShells(const Graph& graph, const OvShellLayout<Index>& layout, OvFacetFlipCallback flip)
{
    constexpr uint8_t kVisited = 1, kFlipped = 2;
    std::vector<uint8_t> state(graph.FacetCount(), 0);
    std::vector<Index> queue, flips, candidates;
    const auto call = [&](size_t facet) {
        if (flip.function)
            flip.function(flip.context, facet);
    };
    // Whether facet f currently runs edge e from its `to` to its `from`.
    const auto runsReversed = [&](size_t f, size_t e) {
        size_t k = 0;
        while (k < 2 && graph.SideEdge(f, k) != e)
            ++k;
        return graph.SideReversed(f, k) != ((state[f] & kFlipped) != 0);
    };

    size_t total = 0;
    for (size_t s = 0; s < layout.ShellCount(); ++s) {
        const size_t n = layout.ShellSize(s);
        const Index* members = layout.ShellFacets(s);
        flips.clear();
        queue.assign(1, members[0]);
        state[members[0]] |= kVisited;
        for (size_t head = 0; head < queue.size(); ++head) {
            const size_t front = queue[head];
            for (size_t k = 0; k < 3; ++k) {
                const size_t e = graph.SideEdge(front, k);
                const bool frontReversed = graph.SideReversed(front, k) != ((state[front] & kFlipped) != 0);
                candidates.clear();
                const Index across = graph.SideOther(front, k);
                if (across != Graph::kMany) {
                    if (across != Graph::kNone && !(state[across] & kVisited) && layout.shellOf[across] == s)
                        candidates.push_back(across);
                } else {
                    for (const auto other : graph.EdgeFacets(e))
                        if (!(state[other] & kVisited) && layout.shellOf[other] == s)
                            candidates.push_back(other);
                }
                if (candidates.size() > 1)
                    std::sort(candidates.begin(), candidates.end(),
                              [&](Index a, Index b) { return layout.localIndex[a] < layout.localIndex[b]; });
                for (const Index other : candidates) {
                    if (runsReversed(other, e) == frontReversed) {
                        flips.push_back(other);
                        state[other] ^= kFlipped;
                    }
                    state[other] |= kVisited;
                    queue.push_back(other);
                }
            }
        }
        for (const Index f : flips)
            call(f);
        if (flips.size() > n / 2) {
            for (size_t j = 0; j < n; ++j)
                call(members[j]);
            total += n - flips.size();
        } else {
            total += flips.size();
        }
    }
    return total;
}

} // namespace

size_t UnifyShellNormals(const IOvMesh3d& mesh, OvFacetFlipCallback flip)
{
    return WithEdgeGraph(mesh, [&](const auto& graph) -> size_t {
        using Index = typename std::decay_t<decltype(graph)>::Index;
        const OvShellLayout<Index> layout(graph);
        return UnifyShells(graph, layout, flip);
    });
}
