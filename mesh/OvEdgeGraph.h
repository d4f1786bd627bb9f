// SPDX-License-Identifier: MIT
// The compact edge structure behind the topology, the shells, orientation repair
// and hole filling. Internal to the mesh library.
//
// Edges are numbered exactly as OvMeshTopology numbers them: in the order of
// their first use, scanning the facets in order and each facet's sides (corner
// 0 to 1, 1 to 2, 2 to 0) in order; an edge keeps the direction of that first
// use. Instead of a map from vertex pairs, the sides are bucketed by their lower
// vertex (a counting sort) and matched within each bucket, so construction is
// linear apart from the tiny per-vertex buckets. Indices are 32-bit whenever the
// mesh allows (see WithEdgeGraph), which halves the memory of every array.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "IOvMesh3d.h"

// What to build: the facet lists of the edges are needed by everything except
// the plain topology; the walks over shells (orientation, shell division) need
// only the neighbour across every side and the facets of the edges with three
// or more facets, which kNeighbours keeps (without the ends of the edges).
enum class OvEdgeGraphParts
{
    kAll,
    kEdgesOnly,
    kNeighbours,
};

template <typename IndexT> class OvEdgeGraph
{
public:
    using Index = IndexT;
    static constexpr Index kNone = std::numeric_limits<Index>::max();

    // Facets must have their corners below mesh.VertexCount() (every mesh keeps that).
    explicit OvEdgeGraph(const IOvMesh3d& mesh, OvEdgeGraphParts parts = OvEdgeGraphParts::kAll);

    size_t FacetCount() const { return facetCount; }
    size_t EdgeCount() const { return edgeFrom.size(); }
    // Edge of side k (0, 1, 2) of facet f.
    Index SideEdge(size_t f, size_t k) const { return sideEdge[3 * f + k]; }
    // True when side k of facet f runs its edge from `to` to `from`.
    bool SideReversed(size_t f, size_t k) const { return sideReversed[3 * f + k] != 0; }
    Index EdgeFrom(size_t e) const { return edgeFrom[e]; }
    Index EdgeTo(size_t e) const { return edgeTo[e]; }
    // The facet on the other side of side k of facet f when its edge has two
    // facets; kNone when the edge has one, kMany when it has more (then see
    // EdgeFacets). Not with kEdgesOnly.
    static constexpr Index kMany = kNone - 1;
    Index SideOther(size_t f, size_t k) const { return sideOther[3 * f + k]; }
    // The facets using edge e, ascending, without repeats (not with kEdgesOnly;
    // with kNeighbours only for an edge with three or more facets).
    std::span<const Index> EdgeFacets(size_t e) const
    {
        if (neighboursOnly) {
            const auto at = std::lower_bound(manyEdges.begin(), manyEdges.end(), static_cast<Index>(e));
            const size_t r = static_cast<size_t>(at - manyEdges.begin());
            if (at == manyEdges.end() || *at != e)
                return {};
            return {edgeFacets.data() + edgeFacetStart[r], edgeFacets.data() + edgeFacetStart[r + 1]};
        }
        return {edgeFacets.data() + edgeFacetStart[e], edgeFacets.data() + edgeFacetStart[e + 1]};
    }

private:
    // kNeighbours: sideOther from the facet counts of the edges, edge lists only
    // for the edges in manyEdges.
    void BuildNeighbours(size_t edges);

    size_t facetCount = 0;
    bool neighboursOnly = false;
    std::vector<Index> manyEdges; // kNeighbours: the edges with three or more facets, ascending
    std::vector<Index> sideEdge;
    std::vector<uint8_t> sideReversed;
    std::vector<Index> edgeFrom;
    std::vector<Index> edgeTo;
    std::vector<Index> edgeFacetStart;
    std::vector<Index> edgeFacets;
    std::vector<Index> sideOther;
};

// Calls fn(graph) with the edge graph of mesh, built with 32-bit indices when
// every side, facet and vertex number fits, else with 64-bit ones.
inline bool EdgeGraphFits32(const IOvMesh3d& mesh)
{
    constexpr size_t kLimit32 = std::numeric_limits<uint32_t>::max() - 1;
    return mesh.FacetCount() <= kLimit32 / 3 && mesh.VertexCount() <= kLimit32;
}

template <typename Fn> decltype(auto) WithEdgeGraph(const IOvMesh3d& mesh, OvEdgeGraphParts parts, Fn&& fn)
{
    if (EdgeGraphFits32(mesh)) {
        const OvEdgeGraph<uint32_t> graph(mesh, parts);
        return fn(graph);
    }
    const OvEdgeGraph<uint64_t> graph(mesh, parts);
    return fn(graph);
}

template <typename Fn> decltype(auto) WithEdgeGraph(const IOvMesh3d& mesh, Fn&& fn)
{
    return WithEdgeGraph(mesh, OvEdgeGraphParts::kAll, std::forward<Fn>(fn));
}

template <typename IndexT>
OvEdgeGraph<IndexT>::OvEdgeGraph(const IOvMesh3d& mesh, OvEdgeGraphParts parts) : facetCount(mesh.FacetCount())
{
    const size_t sides = 3 * facetCount;
    const size_t vertexCount = mesh.VertexCount();
    struct Side
    {
        Index high;
        Index side;
    };

    // Bucket every side by its lower vertex, sides ascending within a bucket.
    std::vector<Index> bucketStart(vertexCount + 1, 0);
    for (size_t f = 0; f < facetCount; ++f) {
        const OvFacet& facet = mesh.Facet(f);
        for (size_t k = 0; k < 3; ++k)
            ++bucketStart[std::min(facet.v[k], facet.v[(k + 1) % 3]) + 1];
    }
    for (size_t v = 0; v < vertexCount; ++v)
        bucketStart[v + 1] += bucketStart[v];
    std::vector<Side> buckets(sides);
    {
        std::vector<Index> fill(bucketStart.begin(), bucketStart.end() - 1);
        for (size_t f = 0; f < facetCount; ++f) {
            const OvFacet& facet = mesh.Facet(f);
            for (size_t k = 0; k < 3; ++k) {
                const size_t x = facet.v[k], y = facet.v[(k + 1) % 3];
                buckets[fill[std::min(x, y)]++] = {static_cast<Index>(std::max(x, y)), static_cast<Index>(3 * f + k)};
            }
        }
    }

    // Within each bucket, sides with the same upper vertex are one edge; note for
    // every side the first side of its edge (its leader).
    sideEdge.resize(sides);
    for (size_t v = 0; v < vertexCount; ++v) {
        Side* const first = buckets.data() + bucketStart[v];
        Side* const last = buckets.data() + bucketStart[v + 1];
        const size_t size = static_cast<size_t>(last - first);
        if (size <= 16) {
            for (size_t j = 0; j < size; ++j) {
                Index leader = first[j].side;
                for (size_t i = 0; i < j; ++i)
                    if (first[i].high == first[j].high) {
                        leader = sideEdge[first[i].side];
                        break;
                    }
                sideEdge[first[j].side] = leader;
            }
        } else {
            std::sort(first, last, [](const Side& a, const Side& b) {
                return a.high != b.high ? a.high < b.high : a.side < b.side;
            });
            for (Side* s = first; s != last;) {
                Side* run = s;
                const Index leader = s->side;
                for (; run != last && run->high == s->high; ++run)
                    sideEdge[run->side] = leader;
                s = run;
            }
        }
    }
    std::vector<Side>().swap(buckets);
    std::vector<Index>().swap(bucketStart);

    // Number the edges in the order of their leaders; a leader is smaller than
    // every other side of its edge, so its number is known when they come.
    // Every leader is its own leader: counting them sizes the edge arrays once.
    size_t edgeCount = 0;
    for (size_t s = 0; s < sides; ++s)
        edgeCount += sideEdge[s] == s ? 1 : 0;
    const bool keepEnds = parts != OvEdgeGraphParts::kNeighbours;
    sideReversed.assign(sides, 0);
    edgeFrom.reserve(edgeCount);
    if (keepEnds)
        edgeTo.reserve(edgeCount);
    for (size_t f = 0; f < facetCount; ++f) {
        const OvFacet& facet = mesh.Facet(f);
        for (size_t k = 0; k < 3; ++k) {
            const size_t s = 3 * f + k;
            const Index leader = sideEdge[s];
            if (leader == s) {
                sideEdge[s] = static_cast<Index>(edgeFrom.size());
                edgeFrom.push_back(static_cast<Index>(facet.v[k]));
                if (keepEnds)
                    edgeTo.push_back(static_cast<Index>(facet.v[(k + 1) % 3]));
            } else {
                const Index e = sideEdge[leader];
                sideEdge[s] = e;
                sideReversed[s] = facet.v[k] != edgeFrom[e] ? 1 : 0;
            }
        }
    }

    if (parts == OvEdgeGraphParts::kEdgesOnly)
        return;
    if (parts == OvEdgeGraphParts::kNeighbours) {
        std::vector<Index>().swap(edgeFrom);
        neighboursOnly = true;
        BuildNeighbours(edgeCount);
        return;
    }

    // The facets of every edge: a counting sort of the sides by edge, facets
    // taken in order so that every list is ascending.
    const size_t edges = edgeFrom.size();
    edgeFacetStart.assign(edges + 1, 0);
    const auto forEachDistinctEdge = [&](size_t f, auto&& visit) {
        const Index* e = sideEdge.data() + 3 * f;
        visit(e[0]);
        if (e[1] != e[0])
            visit(e[1]);
        if (e[2] != e[0] && e[2] != e[1])
            visit(e[2]);
    };
    for (size_t f = 0; f < facetCount; ++f)
        forEachDistinctEdge(f, [&](Index e) { ++edgeFacetStart[e + 1]; });
    for (size_t e = 0; e < edges; ++e)
        edgeFacetStart[e + 1] += edgeFacetStart[e];
    edgeFacets.resize(edgeFacetStart[edges]);
    std::vector<Index> fill(edgeFacetStart.begin(), edgeFacetStart.end() - 1);
    for (size_t f = 0; f < facetCount; ++f)
        forEachDistinctEdge(f, [&](Index e) { edgeFacets[fill[e]++] = static_cast<Index>(f); });
    std::vector<Index>().swap(fill);

    // The neighbour across every side, for the walks over manifold surfaces.
    sideOther.assign(sides, kNone);
    for (size_t e = 0; e < edges; ++e) {
        const auto list = EdgeFacets(e);
        if (list.size() < 2)
            continue;
        for (const Index f : list)
            for (size_t k = 0; k < 3; ++k)
                if (sideEdge[3 * size_t(f) + k] == e)
                    sideOther[3 * size_t(f) + k] = list.size() > 2 ? kMany : (list[0] == f ? list[1] : list[0]);
    }
}

template <typename IndexT> void OvEdgeGraph<IndexT>::BuildNeighbours(size_t edges)
{
    // The distinct facets of every edge, counted up to three.
    std::vector<uint8_t> uses(edges, 0);
    const auto distinctEdges = [&](size_t f, Index(&out)[3]) {
        const Index* e = sideEdge.data() + 3 * f;
        size_t n = 0;
        out[n++] = e[0];
        if (e[1] != e[0])
            out[n++] = e[1];
        if (e[2] != e[0] && e[2] != e[1])
            out[n++] = e[2];
        return n;
    };
    for (size_t f = 0; f < facetCount; ++f) {
        Index list[3];
        const size_t n = distinctEdges(f, list);
        for (size_t j = 0; j < n; ++j)
            uses[list[j]] += uses[list[j]] < 3 ? 1 : 0;
    }

    // The facet lists of the edges with three or more facets, facets ascending.
    for (size_t e = 0; e < edges; ++e)
        if (uses[e] == 3)
            manyEdges.push_back(static_cast<Index>(e));
    const auto rankOf = [&](Index e) {
        return static_cast<size_t>(std::lower_bound(manyEdges.begin(), manyEdges.end(), e) - manyEdges.begin());
    };
    edgeFacetStart.assign(manyEdges.size() + 1, 0);
    if (!manyEdges.empty()) {
        for (size_t f = 0; f < facetCount; ++f) {
            Index list[3];
            const size_t n = distinctEdges(f, list);
            for (size_t j = 0; j < n; ++j)
                if (uses[list[j]] == 3)
                    ++edgeFacetStart[rankOf(list[j]) + 1];
        }
        for (size_t r = 0; r < manyEdges.size(); ++r)
            edgeFacetStart[r + 1] += edgeFacetStart[r];
        edgeFacets.resize(edgeFacetStart.back());
        std::vector<Index> fill(edgeFacetStart.begin(), edgeFacetStart.end() - 1);
        for (size_t f = 0; f < facetCount; ++f) {
            Index list[3];
            const size_t n = distinctEdges(f, list);
            for (size_t j = 0; j < n; ++j)
                if (uses[list[j]] == 3)
                    edgeFacets[fill[rankOf(list[j])]++] = static_cast<Index>(f);
        }
    }

    // The neighbour across every side. An edge with two facets remembers the
    // first of them until the second comes; then the sides of both on that
    // edge learn each other.
    sideOther.resize(3 * facetCount);
    std::vector<Index> first(edges, kNone);
    for (size_t f = 0; f < facetCount; ++f) {
        for (size_t k = 0; k < 3; ++k) {
            const Index e = sideEdge[3 * f + k];
            if (uses[e] != 2) {
                sideOther[3 * f + k] = uses[e] == 1 ? kNone : kMany;
                continue;
            }
            const Index other = first[e];
            if (other == kNone || other == f) {
                first[e] = static_cast<Index>(f);
                continue;
            }
            for (size_t j = 0; j < 3; ++j) {
                if (sideEdge[3 * size_t(f) + j] == e)
                    sideOther[3 * size_t(f) + j] = other;
                if (sideEdge[3 * size_t(other) + j] == e)
                    sideOther[3 * size_t(other) + j] = static_cast<Index>(f);
            }
        }
    }
}
