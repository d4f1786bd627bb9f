// SPDX-License-Identifier: MIT
// A deliberately plain implementation of the edge topology, shells, orientation
// repair and hole filling, written step by step with ordered maps, sets, queues
// and a quadratic overlap pass. The production code must give exactly the same
// results; the differential tests compare the two on random meshes.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "OvMeshModel.h"
#include "OvMeshTopology.h"
#include "OvSubmesh3d.h"

namespace reference {

// Numbers the mesh's edges in the order facets first use them, keeping each edge in the direction
// of that first use, and records for each facet which edge each side is and whether the side runs
// against that stored direction.
struct Topology
{
    const IOvMesh3d& mesh;
    std::vector<OvEdge> edges;
    // Keyed by the directed pair as first seen; the reverse pair is looked up separately, so (x,
    // y) and (y, x) share one entry.
    std::map<std::pair<size_t, size_t>, size_t> edgeOfPair;
    std::vector<OvFacetEdgeRecord> facetEdges;

    explicit Topology(const IOvMesh3d& m) : mesh(m)
    {
        for (size_t i = 0; i < m.FacetCount(); ++i)
            AddFacetEdges(m.Facet(i));
    }

    // Side k runs from v[k] to v[(k+1)%3]. A side that matches a stored pair gets reversed 0 and
    // one that matches its reverse gets 1, so a second facet running an edge the same way as the
    // first also gets 0. For facet (0,1,2) then (2,1,3): side 1→2 creates an edge with reversed 0,
    // and side 2→1 finds its reverse and gets 1.
    void AddFacetEdges(const OvFacet& f)
    {
        OvFacetEdgeRecord record;
        for (size_t k = 0; k < 3; ++k) {
            const size_t x = f.v[k], y = f.v[(k + 1) % 3];
            if (auto it = edgeOfPair.find({x, y}); it != edgeOfPair.end())
                record[k] = {ToIndex32(it->second), 0};
            else if (auto back = edgeOfPair.find({y, x}); back != edgeOfPair.end())
                record[k] = {ToIndex32(back->second), 1};
            else {
                edgeOfPair[{x, y}] = edges.size();
                record[k] = {ToIndex32(edges.size()), 0};
                edges.push_back({ToIndex32(x), ToIndex32(y)});
            }
        }
        facetEdges.push_back(record);
    }

    // Lists the facets on each edge in ascending order, each facet once even if several of its
    // sides map to one edge; the ascending order fixes the visiting order of the breadth-first
    // passes.
    std::vector<std::vector<size_t>> FacetsOfEdge() const
    {
        std::vector<std::vector<size_t>> lists(edges.size());
        for (size_t i = 0; i < facetEdges.size(); ++i)
            for (const OvFacetEdge& r : facetEdges[i])
                lists[r.edge].push_back(i);
        for (auto& l : lists) {
            std::sort(l.begin(), l.end());
            l.erase(std::unique(l.begin(), l.end()), l.end());
        }
        return lists;
    }

    // Sized by the mesh's vertex count, so every edge end must be a valid vertex number; vertices
    // on no facet keep empty lists.
    std::vector<std::vector<size_t>> EdgesOfVertex() const
    {
        std::vector<std::vector<size_t>> lists(mesh.VertexCount());
        for (const auto& record : facetEdges)
            for (const OvFacetEdge& r : record) {
                lists[edges[r.edge].from].push_back(r.edge);
                lists[edges[r.edge].to].push_back(r.edge);
            }
        for (auto& l : lists) {
            std::sort(l.begin(), l.end());
            l.erase(std::unique(l.begin(), l.end()), l.end());
        }
        return lists;
    }

    // Breadth-first from facet 0, so the topology needs at least one facet and only facets
    // reachable through shared edges are visited. A neighbour whose side on the shared edge has
    // the same reversed flag as the current facet's runs that edge the same way, so it is flipped:
    // its number is recorded and all three of its flags are toggled in place, and later
    // comparisons use its new orientation. Each facet is judged once, when first reached.
    void CollectFlips(std::vector<size_t>& flips)
    {
        const auto facetsOfEdge = FacetsOfEdge();
        std::deque<size_t> queue {0};
        std::set<size_t> visited {0};
        while (!queue.empty()) {
            const size_t f = queue.front();
            for (size_t r = 0; r < 3; ++r) {
                const OvFacetEdge current = facetEdges[f][r];
                for (const size_t a : facetsOfEdge[current.edge]) {
                    if (visited.count(a))
                        continue;
                    OvFacetEdgeRecord& record = facetEdges[a];
                    size_t k = 0;
                    // Finds the neighbour's first side on the shared edge; the edge is in its
                    // list, so this ends within its three sides.
                    while (record[k].edge != current.edge)
                        ++k;
                    if (record[k].reversed == current.reversed) {
                        flips.push_back(a);
                        for (auto& side : record)
                            side.reversed = 1 - side.reversed;
                    }
                    visited.insert(a);
                    queue.push_back(a);
                }
            }
            queue.pop_front();
        }
    }
};

// Splits the facets into groups joined through shared edges, each group an OvSubmesh3d over the
// same mesh, with caps on a group's facet and vertex counts.
struct Shells
{
    IOvMesh3d* mesh;
    std::vector<std::vector<size_t>> facetsOfEdge;
    const Topology& topology;
    std::vector<std::unique_ptr<OvSubmesh3d>> shells;
    std::vector<size_t> shellOfFacet;
    size_t maxFacets, maxVertices;

    // Seeds a shell at each facet still unassigned after the floods before it, taking facets in
    // ascending order.
    Shells(const Topology& t, size_t maxF, size_t maxV)
        : mesh(const_cast<IOvMesh3d*>(&t.mesh)),
          facetsOfEdge(t.FacetsOfEdge()),
          topology(t),
          maxFacets(maxF),
          maxVertices(maxV)
    {
        shellOfFacet.assign(t.facetEdges.size(), OvNoIndex);
        for (size_t i = 0; i < shellOfFacet.size(); ++i)
            if (shellOfFacet[i] == OvNoIndex)
                FloodFill(i, CreateShell(i));
    }

    // Joins facet i to an existing shell when ChooseShell finds one with room that it touches, and
    // otherwise starts a new submesh.
    size_t CreateShell(size_t i)
    {
        size_t s = ChooseShell(i, OvNoIndex);
        if (s == OvNoIndex) {
            s = shells.size();
            shells.push_back(std::make_unique<OvSubmesh3d>(mesh));
        }
        shells[s]->AddParentFacet(i);
        shellOfFacet[i] = s;
        return s;
    }

    // A neighbour is taken only while unassigned and only if ChooseShell, preferring s, picks s;
    // it is assigned before it is queued, so it is never added twice.
    void FloodFill(size_t i, size_t s)
    {
        std::deque<size_t> queue {i};
        std::set<size_t> queued {i};
        while (!queue.empty()) {
            const size_t f = queue.front();
            for (const OvFacetEdge& r : topology.facetEdges[f])
                for (const size_t v : facetsOfEdge[r.edge])
                    if (v != f && shellOfFacet[v] == OvNoIndex && ChooseShell(v, s) == s) {
                        shells[s]->AddParentFacet(v);
                        shellOfFacet[v] = s;
                        if (!queued.count(v)) {
                            queued.insert(v);
                            queue.push_back(v);
                        }
                    }
            queued.erase(f);
            queue.pop_front();
        }
    }

    // Scores each shell by the sides of facet i it shares with exactly one of its facets, so a
    // side shared with two facets of one shell scores nothing for it. For sides shared with {2},
    // {2, 5} and {5, 5}, shell 2 scores 2 and shell 5 scores 1, and shell 2 wins. Shells at a cap
    // are skipped; a tie goes to preferred, else to the lowest shell number, and OvNoIndex comes
    // back when no shell with room scores.
    size_t ChooseShell(size_t i, size_t preferred)
    {
        std::map<size_t, size_t> points;
        for (const OvFacetEdge& r : topology.facetEdges[i]) {
            std::map<size_t, size_t> count;
            for (const size_t v : facetsOfEdge[r.edge])
                if (v != i && shellOfFacet[v] != OvNoIndex)
                    ++count[shellOfFacet[v]];
            for (const auto& [shell, n] : count)
                if (n == 1)
                    ++points[shell];
        }
        size_t best = OvNoIndex, bestPoints = 0;
        for (const auto& [shell, p] : points) {
            if (!(shells[shell]->FacetCount() < maxFacets && shells[shell]->VertexCount() < maxVertices))
                continue;
            if (p > bestPoints || (p == bestPoints && shell == preferred)) {
                best = shell;
                bestPoints = p;
            }
        }
        return best;
    }
};

// UnifyShellNormals step by step; flip receives facet numbers of mesh.
inline size_t Unify(const IOvMesh3d& mesh, const std::function<void(size_t)>& flip)
{
    const Topology topology(mesh);
    // Shells are built with no cap on facets or vertices.
    const Shells shells(topology, OvNoIndex, OvNoIndex);
    size_t total = 0;
    for (const auto& shell : shells.shells) {
        std::vector<size_t> flips;
        // Each shell is oriented from its own facet 0 in local numbering, and ParentFacet turns
        // local flips back into facet numbers of mesh.
        Topology local(*shell);
        local.CollectFlips(flips);
        for (const size_t k : flips)
            flip(shell->ParentFacet(k));
        const size_t n = shell->FacetCount();
        // When more than half of a shell's facets were flipped, every facet is flipped once more:
        // the flipped ones return to how they were and the rest change. With 5 facets and 3 flips,
        // 3 > 2, so all 5 are flipped and 2 are counted, giving the number of facets whose
        // orientation changed in the end.
        if (flips.size() > n / 2) {
            for (size_t j = 0; j < n; ++j)
                flip(shell->ParentFacet(j));
            total += n - flips.size();
        } else {
            total += flips.size();
        }
    }
    return total;
}

} // namespace reference
