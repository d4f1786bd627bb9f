// SPDX-License-Identifier: MIT
// The compact edge structure behind the topology, the shells, orientation repair
// and hole filling, and behind Brenthal's division of a mesh into solid shells.
//
// Edges are numbered exactly as OvMeshTopology numbers them: in the order of
// their first use, scanning the facets in order and each facet's sides (corner
// 0 to 1, 1 to 2, 2 to 0) in order; an edge keeps the direction of that first
// use. Instead of a map from vertex pairs, the sides are bucketed by their lower
// vertex (a counting sort) and matched within each bucket, so construction is
// linear apart from the tiny per-vertex buckets. Indices are 32-bit whenever the
// mesh allows (see WithEdgeGraph), which halves the memory of every array.
//
// Pages the process has not used before cost far more than the writes into
// them (the kernel clears each one as it is first touched). Small meshes get
// their temporaries from memory the heap already holds, large ones would get
// fresh pages for each, so the bucket storage, once the sides are matched,
// holds the later temporaries and becomes the neighbour array: the time per
// facet then stays the same from small meshes to large ones. The fresh pages
// that are left are faulted in as each array is allocated (OvPrefaultPages):
// every array here is written whole at once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "IOvMesh3d.h"
#include "OvPrefault.h"

// An array of plain values in storage of its own that can give back its tail
// in place, so that a larger scratch buffer can become a smaller array without
// a copy. Elements are not initialised; the pages of a large array are
// faulted in (OvPrefaultLargeBlock), so it is for arrays written whole.
template <typename T> class OvShrinkableArray
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    OvShrinkableArray() = default;
    explicit OvShrinkableArray(size_t n)
        : items(n == 0 ? nullptr : static_cast<T*>(std::malloc(n * sizeof(T)))), count(n)
    {
        if (n != 0 && items == nullptr)
            throw std::bad_alloc();
        OvPrefaultLargeBlock(items, n * sizeof(T));
    }
    OvShrinkableArray(OvShrinkableArray&& other) noexcept : items(other.items), count(other.count)
    {
        other.items = nullptr;
        other.count = 0;
    }
    OvShrinkableArray& operator=(OvShrinkableArray&& other) noexcept
    {
        std::swap(items, other.items);
        std::swap(count, other.count);
        return *this;
    }
    OvShrinkableArray(const OvShrinkableArray&) = delete;
    OvShrinkableArray& operator=(const OvShrinkableArray&) = delete;
    ~OvShrinkableArray() { std::free(items); }

    T* data() { return items; }
    const T* data() const { return items; }
    size_t size() const { return count; }
    T& operator[](size_t i) { return items[i]; }
    const T& operator[](size_t i) const { return items[i]; }

    // Keeps the first n <= size() elements and returns the rest of the storage.
    void ShrinkTo(size_t n)
    {
        if (n >= count)
            return;
        if (n == 0) {
            std::free(items);
            items = nullptr;
        } else if (T* kept = static_cast<T*>(std::realloc(items, n * sizeof(T)))) {
            items = kept; // shrinking: in place, or a copy when the allocator moves it
        }
        count = n;
    }

private:
    T* items = nullptr;
    size_t count = 0;
};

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
    // for the edges in manyEdges. sideOther takes over `words` (two words a
    // side, the bucket storage); the temporaries use its storage past the sides.
    void BuildNeighbours(size_t edges, OvShrinkableArray<Index>& words);

    size_t facetCount = 0;
    bool neighboursOnly = false;
    std::vector<Index> manyEdges; // kNeighbours: the edges with three or more facets, ascending
    OvPrefaultVector<Index> sideEdge;
    OvPrefaultVector<uint8_t> sideReversed;
    OvPrefaultVector<Index> edgeFrom;
    OvPrefaultVector<Index> edgeTo;
    OvPrefaultVector<Index> edgeFacetStart;
    OvPrefaultVector<Index> edgeFacets;
    OvShrinkableArray<Index> sideOther;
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

    // Bucket every side by its lower vertex, sides ascending within a bucket: a
    // counting sort into `words`, two words a side (upper vertex, side).
    // start[v + 1] is first the end of bucket v; the facets are then taken
    // from the last, every side put just before the ones already in its
    // bucket, which leaves start[v + 1] at the bucket's start: bucket v is
    // sides [start[v + 1], start[v + 2]).
    OvPrefaultVector<Index> start(vertexCount + 2, 0);
    for (size_t f = 0; f < facetCount; ++f) {
        const OvFacet& facet = mesh.Facet(f);
        for (size_t k = 0; k < 3; ++k)
            ++start[std::min(facet.v[k], facet.v[(k + 1) % 3]) + 1];
    }
    for (size_t v = 0; v < vertexCount; ++v)
        start[v + 1] += start[v];
    start[vertexCount + 1] = static_cast<Index>(sides);
    OvShrinkableArray<Index> words(2 * sides);
    for (size_t f = facetCount; f-- > 0;) {
        const OvFacet& facet = mesh.Facet(f);
        for (size_t k = 3; k-- > 0;) {
            const size_t x = facet.v[k], y = facet.v[(k + 1) % 3];
            const size_t at = 2 * size_t(--start[std::min(x, y) + 1]);
            words[at] = static_cast<Index>(std::max(x, y));
            words[at + 1] = static_cast<Index>(3 * f + k);
        }
    }

    // Within each bucket, sides with the same upper vertex are one edge; note for
    // every side the first side of its edge (its leader).
    struct Side
    {
        Index high;
        Index side;
    };
    sideEdge.resize(sides);
    std::vector<Side> large;
    for (size_t v = 0; v < vertexCount; ++v) {
        const Index* const first = words.data() + 2 * size_t(start[v + 1]);
        const size_t size = size_t(start[v + 2]) - size_t(start[v + 1]);
        if (size <= 16) {
            for (size_t j = 0; j < size; ++j) {
                Index leader = first[2 * j + 1];
                for (size_t i = 0; i < j; ++i)
                    if (first[2 * i] == first[2 * j]) {
                        leader = sideEdge[first[2 * i + 1]];
                        break;
                    }
                sideEdge[first[2 * j + 1]] = leader;
            }
        } else {
            large.resize(size);
            for (size_t j = 0; j < size; ++j)
                large[j] = {first[2 * j], first[2 * j + 1]};
            std::sort(large.begin(), large.end(), [](const Side& a, const Side& b) {
                return a.high != b.high ? a.high < b.high : a.side < b.side;
            });
            for (auto s = large.begin(); s != large.end();) {
                auto run = s;
                const Index leader = s->side;
                for (; run != large.end() && run->high == s->high; ++run)
                    sideEdge[run->side] = leader;
                s = run;
            }
        }
    }
    std::vector<Side>().swap(large);
    OvPrefaultVector<Index>().swap(start);

    // Number the edges in the order of their leaders; a leader is smaller than
    // every other side of its edge, so its number is known when they come.
    // Every leader is its own leader: counting them sizes the edge arrays once.
    size_t edgeCount = 0;
    for (size_t s = 0; s < sides; ++s)
        edgeCount += sideEdge[s] == s ? 1 : 0;
    const bool neighbours = parts == OvEdgeGraphParts::kNeighbours;
    // Only the neighbour graph uses the bucket storage again.
    if (!neighbours)
        words = OvShrinkableArray<Index>();
    sideReversed.assign(sides, 0);
    // The first vertex of every edge: kept with the ends, else in the bucket
    // storage past the sides (edges never outnumber sides).
    if (!neighbours) {
        edgeFrom.resize(edgeCount);
        edgeTo.resize(edgeCount);
    }
    Index* const from = neighbours ? words.data() + sides : edgeFrom.data();
    size_t numbered = 0;
    for (size_t f = 0; f < facetCount; ++f) {
        const OvFacet& facet = mesh.Facet(f);
        for (size_t k = 0; k < 3; ++k) {
            const size_t s = 3 * f + k;
            const Index leader = sideEdge[s];
            if (leader == s) {
                sideEdge[s] = static_cast<Index>(numbered);
                from[numbered] = static_cast<Index>(facet.v[k]);
                if (!neighbours)
                    edgeTo[numbered] = static_cast<Index>(facet.v[(k + 1) % 3]);
                ++numbered;
            } else {
                const Index e = sideEdge[leader];
                sideEdge[s] = e;
                sideReversed[s] = facet.v[k] != from[e] ? 1 : 0;
            }
        }
    }

    if (neighbours) {
        neighboursOnly = true;
        BuildNeighbours(edgeCount, words);
        return;
    }
    if (parts == OvEdgeGraphParts::kEdgesOnly)
        return;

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
    OvPrefaultVector<Index> fill(edgeFacetStart.begin(), edgeFacetStart.end() - 1);
    for (size_t f = 0; f < facetCount; ++f)
        forEachDistinctEdge(f, [&](Index e) { edgeFacets[fill[e]++] = static_cast<Index>(f); });
    OvPrefaultVector<Index>().swap(fill);

    // The neighbour across every side, for the walks over manifold surfaces.
    sideOther = OvShrinkableArray<Index>(sides);
    std::fill_n(sideOther.data(), sides, kNone);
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

template <typename IndexT> void OvEdgeGraph<IndexT>::BuildNeighbours(size_t edges, OvShrinkableArray<Index>& words)
{
    // The storage past the sides holds the first facet of every edge, then the
    // counts when they fit (edges with one facet can outnumber the facets).
    const size_t sides = 3 * facetCount;
    Index* const first = words.data() + sides;
    const size_t countWords = (edges + sizeof(Index) - 1) / sizeof(Index);
    std::vector<uint8_t> ownUses;
    uint8_t* uses;
    if (sides + edges + countWords <= words.size()) {
        uses = reinterpret_cast<uint8_t*>(first + edges);
    } else {
        ownUses.resize(edges);
        uses = ownUses.data();
    }

    // The distinct facets of every edge, counted up to three.
    std::fill_n(uses, edges, uint8_t(0));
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

    // The neighbour across every side, written over the bucket storage's first
    // words. An edge with two facets remembers the first of them until the
    // second comes; then the sides of both on that edge learn each other.
    std::fill_n(first, edges, kNone);
    for (size_t f = 0; f < facetCount; ++f) {
        for (size_t k = 0; k < 3; ++k) {
            const Index e = sideEdge[3 * f + k];
            if (uses[e] != 2) {
                words[3 * f + k] = uses[e] == 1 ? kNone : kMany;
                continue;
            }
            const Index other = first[e];
            if (other == kNone || other == f) {
                first[e] = static_cast<Index>(f);
                continue;
            }
            for (size_t j = 0; j < 3; ++j) {
                if (sideEdge[3 * size_t(f) + j] == e)
                    words[3 * size_t(f) + j] = other;
                if (sideEdge[3 * size_t(other) + j] == e)
                    words[3 * size_t(other) + j] = static_cast<Index>(f);
            }
        }
    }
    // The rest of the storage goes back.
    words.ShrinkTo(sides);
    sideOther = std::move(words);
}
