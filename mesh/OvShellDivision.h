// SPDX-License-Identifier: MIT
// The division of a mesh into shells, shared by OvMeshShells and the repair
// operations. Internal to the mesh library.
//
// Facets are taken in ascending order; an unassigned facet starts a shell (or
// joins the shell ChooseShell picks for it) and a breadth-first flood grows that
// shell over shared edges, a neighbour joining only when ChooseShell picks the
// shell being grown. ChooseShell scores, for each of the facet's three edges,
// one point to every shell that holds exactly one of the edge's other facets;
// the best-scoring shell with room wins, ties going to the preferred shell and
// otherwise to the lowest shell number.
//
// The graph gives FacetCount(), SideEdge(f, k) and EdgeFacets(e) (ascending).
// The sink owns the shells: NewShell() -> number, Add(facet, shell), and
// HasRoom(shell) for the size limits.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "OvEdgeGraph.h"

template <typename Index, typename Graph, typename Sink> class OvShellDivider
{
public:
    static constexpr Index kNone = static_cast<Index>(-1);
    // Graphs that know the neighbour across each side (kMany: see EdgeFacets)
    // spare the walks a look into the edge lists on manifold edges.
    static constexpr bool kHasSideOther = requires(const Graph& g) { g.SideOther(size_t(0), size_t(0)); };

    OvShellDivider(const Graph& graph, Sink& sink) : graph(graph), sink(sink) {}

    // Divides every facet; shellOf ends with the shell of every facet. The
    // flood's queue is left in `queue` (its storage holds a place for every
    // facet), for the caller to use again.
    void Run(std::vector<Index>& shellOf, std::vector<Index>& queue)
    {
        const size_t facets = graph.FacetCount();
        shellOf.assign(facets, kNone);
        shellOfFacet = &shellOf;
        // A facet enters the queue once: reserved once, it never moves.
        queue.clear();
        queue.reserve(facets);
        for (size_t i = 0; i < facets; ++i) {
            if (shellOf[i] != kNone)
                continue;
            Index s = ChooseShell(i, kNone);
            if (s == kNone)
                s = static_cast<Index>(sink.NewShell());
            sink.Add(i, s);
            shellOf[i] = s;

            queue.clear();
            queue.push_back(static_cast<Index>(i));
            for (size_t head = 0; head < queue.size(); ++head) {
                const size_t front = queue[head];
                const auto consider = [&](size_t v) {
                    if (v == front || shellOf[v] != kNone || ChooseShell(v, s) != s)
                        return;
                    sink.Add(v, s);
                    shellOf[v] = s;
                    queue.push_back(static_cast<Index>(v));
                };
                for (size_t k = 0; k < 3; ++k) {
                    if constexpr (kHasSideOther) {
                        const Index other = graph.SideOther(front, k);
                        if (other != Graph::kMany) {
                            if (other != kNone)
                                consider(other);
                            continue;
                        }
                    }
                    for (const auto v : graph.EdgeFacets(graph.SideEdge(front, k)))
                        consider(v);
                }
            }
        }
    }
    void Run(std::vector<Index>& shellOf)
    {
        std::vector<Index> queue;
        Run(shellOf, queue);
    }

private:
    Index ChooseShell(size_t facet, Index preferred)
    {
        const std::vector<Index>& shellOf = *shellOfFacet;
        points.clear();
        for (size_t k = 0; k < 3; ++k) {
            if constexpr (kHasSideOther) {
                const Index other = graph.SideOther(facet, k);
                if (other != Graph::kMany) {
                    if (other != kNone && shellOf[other] != kNone)
                        AddPoint(shellOf[other]);
                    continue;
                }
            }
            const auto list = graph.EdgeFacets(graph.SideEdge(facet, k));
            if (list.size() <= 2) {
                // At most one other facet: its shell counts it exactly once.
                for (const auto v : list)
                    if (v != facet && shellOf[v] != kNone)
                        AddPoint(shellOf[v]);
                continue;
            }
            onEdge.clear();
            for (const auto v : list)
                if (v != facet && shellOf[v] != kNone)
                    onEdge.push_back(shellOf[v]);
            std::sort(onEdge.begin(), onEdge.end());
            for (size_t a = 0; a < onEdge.size();) {
                size_t b = a + 1;
                while (b < onEdge.size() && onEdge[b] == onEdge[a])
                    ++b;
                if (b - a == 1)
                    AddPoint(onEdge[a]);
                a = b;
            }
        }
        if (points.size() > 1)
            std::sort(points.begin(), points.end());
        Index best = kNone;
        size_t bestPoints = 0;
        for (const auto& [shell, score] : points) {
            if (!sink.HasRoom(shell))
                continue;
            if (score > bestPoints || (score == bestPoints && shell == preferred)) {
                best = shell;
                bestPoints = score;
            }
        }
        return best;
    }

    void AddPoint(Index shell)
    {
        for (auto& entry : points)
            if (entry.first == shell) {
                ++entry.second;
                return;
            }
        points.emplace_back(shell, 1);
    }

    const Graph& graph;
    Sink& sink;
    std::vector<Index>* shellOfFacet = nullptr;
    std::vector<std::pair<Index, size_t>> points;
    std::vector<Index> onEdge;
};

// The shells of a mesh without size limits, as plain arrays: the shell and the
// local number (position within its shell) of every facet, and the facets of
// every shell in local order (shell s holds facets[start[s] .. start[s + 1])).
template <typename Index> struct OvShellLayout
{
    std::vector<Index> shellOf;
    std::vector<Index> localIndex;
    std::vector<Index> start;
    std::vector<Index> facets;

    size_t ShellCount() const { return start.empty() ? 0 : start.size() - 1; }
    size_t ShellSize(size_t s) const { return start[s + 1] - start[s]; }
    const Index* ShellFacets(size_t s) const { return facets.data() + start[s]; }

    template <typename Graph> explicit OvShellLayout(const Graph& graph)
    {
        struct CountingSink
        {
            std::vector<Index>& localIndex;
            std::vector<Index> sizes;
            size_t NewShell()
            {
                sizes.push_back(0);
                return sizes.size() - 1;
            }
            void Add(size_t facet, Index shell) { localIndex[facet] = sizes[shell]++; }
            bool HasRoom(Index) const { return true; }
        };
        localIndex.assign(graph.FacetCount(), 0);
        CountingSink sink {localIndex, {}};
        // The flood's queue has a place for every facet: it becomes the
        // facet array, every element of which is written below.
        OvShellDivider<Index, Graph, CountingSink>(graph, sink).Run(shellOf, facets);
        start.assign(sink.sizes.size() + 1, 0);
        for (size_t s = 0; s < sink.sizes.size(); ++s)
            start[s + 1] = start[s] + sink.sizes[s];
        facets.resize(graph.FacetCount());
        for (size_t f = 0; f < facets.size(); ++f)
            facets[start[shellOf[f]] + localIndex[f]] = static_cast<Index>(f);
    }
};

// Calls fn(layout) with the shells of mesh (no size limits); the edge graph they
// were computed from is released first.
template <typename Fn> decltype(auto) WithShellLayout(const IOvMesh3d& mesh, Fn&& fn)
{
    if (EdgeGraphFits32(mesh)) {
        std::optional<OvShellLayout<uint32_t>> layout;
        {
            const OvEdgeGraph<uint32_t> graph(mesh, OvEdgeGraphParts::kNeighbours);
            layout.emplace(graph);
        }
        return fn(*layout);
    }
    std::optional<OvShellLayout<uint64_t>> layout;
    {
        const OvEdgeGraph<uint64_t> graph(mesh, OvEdgeGraphParts::kNeighbours);
        layout.emplace(graph);
    }
    return fn(*layout);
}
