// SPDX-License-Identifier: MIT
// The two roads by which UnifyShellNormals orients a mesh's shells: the
// orientation walk of each shell (which CollectFlips also takes) and the
// orientation forest, which gives the walks' answer without walking where
// every edge has one or two facets. Internal to OvMeshTopology.cpp and the test
// that runs both roads on the same meshes; in an unnamed namespace, so that
// each includer compiles them as code of its own file, inlined where they are
// called once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "OvFacetFlip.h"
#include "OvPrefault.h"
#include "OvShellDivision.h"

namespace {

// The orientation walk of one shell, the one walk behind CollectFlips and
// UnifyShellNormals. Breadth first from the shell's first facet over shared
// edges; on every side of the facet in front, the unvisited facets of the shell
// on that edge are taken in the shell's order, and each one that runs the edge
// the same way as the front facet is flipped: marked here and listed in flips,
// the mesh is not touched. On an edge with three or more facets all of them
// thus end up opposite to the front facet.
//
// The graph gives SideEdge(f, k), SideReversed(f, k) and EdgeFacets(e)
// (ascending); a graph that also gives SideOther(f, k) (kNone, kMany) spares
// the walk the edge lists on edges with two facets.
template <typename Index> class OvOrientationWalk
{
public:
    // The queue holds every facet of a shell at most once: reserved once, it
    // never moves.
    explicit OvOrientationWalk(size_t facetCount) : state(facetCount, 0) { queue.reserve(facetCount); }

    // The facets flipped by the last Walk, in the order they were reached.
    std::vector<Index> flips;

    // inShell(f): whether facet f belongs to the shell; before(a, b): whether
    // a comes before b in the shell. Facets visited by an earlier walk are
    // never visited again.
    template <typename Graph, typename InShell, typename Before>
    void Walk(const Graph& graph, Index start, InShell&& inShell, Before&& before)
    {
        constexpr bool kHasSideOther = requires(const Graph& g)
        {
            g.SideOther(size_t(0), size_t(0));
        };
        // Whether facet f currently runs edge e from its `to` to its `from`.
        const auto runsReversed = [&](size_t f, size_t e) {
            size_t k = 0;
            while (k < 2 && graph.SideEdge(f, k) != e)
                ++k;
            return graph.SideReversed(f, k) != ((state[f] & kFlipped) != 0);
        };
        const auto isCandidate = [&](size_t f) { return !(state[f] & kVisited) && inShell(f); };
        flips.clear();
        queue.assign(1, start);
        state[start] |= kVisited;
        for (size_t head = 0; head < queue.size(); ++head) {
            const size_t front = queue[head];
            for (size_t k = 0; k < 3; ++k) {
                const size_t e = graph.SideEdge(front, k);
                const bool frontReversed = graph.SideReversed(front, k) != ((state[front] & kFlipped) != 0);
                candidates.clear();
                bool listed = false;
                if constexpr (kHasSideOther) {
                    const auto across = graph.SideOther(front, k);
                    if (across != Graph::kMany) {
                        if (across != Graph::kNone && isCandidate(across))
                            candidates.push_back(static_cast<Index>(across));
                        listed = true;
                    }
                }
                if (!listed)
                    for (const auto other : graph.EdgeFacets(e))
                        if (isCandidate(other))
                            candidates.push_back(static_cast<Index>(other));
                if (candidates.size() > 1)
                    std::sort(candidates.begin(), candidates.end(), before);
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
    }

private:
    static constexpr uint8_t kVisited = 1, kFlipped = 2;
    std::vector<uint8_t> state; // per facet: kVisited, kFlipped
    std::vector<Index> queue;
    std::vector<Index> candidates;
};

// Every shell of the layout walked over the whole mesh's edge graph: a shell's
// own topology has the same edges between its facets, and its local facet
// numbers are the layout's local indices, so the walk follows only the
// facets of the shell and orders them by local index.
template <typename Graph, typename Index>
size_t UnifyShells(const Graph& graph, const OvShellLayout<Index>& layout, OvFacetFlipCallback flip)
{
    OvOrientationWalk<Index> walk(graph.FacetCount());
    const auto call = [&](size_t facet) {
        if (flip.function)
            flip.function(flip.context, facet);
    };
    size_t total = 0;
    for (size_t s = 0; s < layout.ShellCount(); ++s) {
        const size_t n = layout.ShellSize(s);
        const Index* members = layout.ShellFacets(s);
        walk.Walk(
            graph, members[0], [&](size_t f) { return layout.shellOf[f] == s; },
            [&](Index a, Index b) { return layout.localIndex[a] < layout.localIndex[b]; });
        for (const Index f : walk.flips)
            call(f);
        if (walk.flips.size() > n / 2) {
            for (size_t j = 0; j < n; ++j)
                call(members[j]);
            total += n - walk.flips.size();
        } else {
            total += walk.flips.size();
        }
    }
    return total;
}

// UnifyShells without the walks, for meshes in which every edge has one or two
// facets. Where each shell can be oriented, the orientation every facet ends
// with relative to its shell's first facet is the same along every path of
// shared edges, so the walk's answer follows from any spanning tree. This
// builds one from the facets in ascending order (union-find with the parity
// of each facet relative to its parent), which reads the arrays in the order
// they are laid out rather than along a breadth-first front that, on a large
// mesh, touches a different page at every step.
//
// A shell's root is its lowest facet, the facet the walk starts from, so the
// parity relative to the root is the walk's flip. Every facet whose
// orientation changes is passed to the callback once. Returns nothing, having
// called nothing, when an edge has three or more facets or a shell cannot be
// oriented (a Möbius strip): there the walk's order decides, and UnifyShells
// must run.
//
// Where it answers it must leave every facet as UnifyShells leaves it and give
// the same count: UnifyShells is its reference, and the test
// OrientableShellsInAnyFacetOrderEndAsTheWalkLeavesThem runs both on one table.
template <typename Graph> class OvOrientationForest
{
public:
    using Index = typename Graph::Index;

    std::optional<size_t> Unify(const Graph& graph, OvFacetFlipCallback flip)
    {
        const size_t facets = graph.FacetCount();
        parent.resize(facets);
        for (size_t f = 0; f < facets; ++f)
            parent[f] = static_cast<Index>(f);
        parity.assign(facets, 0);
        for (size_t f = 0; f < facets; ++f)
            for (size_t k = 0; k < 3; ++k) {
                const Index g = graph.SideOther(f, k);
                if (g == Graph::kMany)
                    return std::nullopt;
                if (g == Graph::kNone || g < f)
                    continue; // each pair of sides once, from its lower facet
                const Index e = graph.SideEdge(f, k);
                size_t j = 0;
                while (j < 2 && graph.SideEdge(g, j) != e)
                    ++j;
                // Two facets running their edge alike end in opposite orientations.
                const uint8_t opposite = graph.SideReversed(f, k) == graph.SideReversed(g, j) ? 1 : 0;
                if (!Join(f, g, opposite))
                    return std::nullopt;
            }

        // Every parent is lower than its child, so in ascending order a facet's
        // parent already holds its shell's number and its parity to the root.
        struct Shell
        {
            size_t size = 0;
            size_t flips = 0;
        };
        std::vector<Shell> shells;
        for (size_t f = 0; f < facets; ++f) {
            if (parent[f] == f) {
                parent[f] = static_cast<Index>(shells.size());
                shells.emplace_back();
            } else {
                const Index up = parent[f];
                parity[f] ^= parity[up];
                parent[f] = parent[up];
            }
            Shell& shell = shells[parent[f]];
            ++shell.size;
            shell.flips += parity[f];
        }
        size_t total = 0;
        for (const Shell& shell : shells)
            total += shell.flips > shell.size / 2 ? shell.size - shell.flips : shell.flips;
        if (flip.function != nullptr)
            for (size_t f = 0; f < facets; ++f) {
                const Shell& shell = shells[parent[f]];
                const uint8_t majorityFlips = shell.flips > shell.size / 2 ? 1 : 0;
                if (parity[f] != majorityFlips)
                    flip.function(flip.context, f);
            }
        return total;
    }

private:
    // The root of f (its tree's lowest facet) and f's parity relative to it;
    // halves the path on the way.
    std::pair<size_t, uint8_t> Find(size_t f)
    {
        uint8_t sum = 0;
        while (parent[f] != f) {
            const Index up = parent[f];
            if (parent[up] != up) {
                parity[f] ^= parity[up];
                parent[f] = parent[up];
            }
            sum ^= parity[f];
            f = parent[f];
        }
        return {f, sum};
    }

    // Records that f and g end in opposite orientations when `opposite`, else
    // in equal ones; false when their trees already say otherwise.
    bool Join(size_t f, size_t g, uint8_t opposite)
    {
        const auto [rootF, parityF] = Find(f);
        const auto [rootG, parityG] = Find(g);
        const uint8_t between = parityF ^ parityG ^ opposite;
        if (rootF == rootG)
            return between == 0;
        const size_t low = std::min(rootF, rootG), high = std::max(rootF, rootG);
        parent[high] = static_cast<Index>(low);
        parity[high] = between;
        return true;
    }

    OvPrefaultVector<Index> parent;
    OvPrefaultVector<uint8_t> parity; // relative to the parent: 1 when opposite
};

} // namespace
