// SPDX-License-Identifier: MIT
// The plain boundary and hole filler that the production code is compared with:
// a quadratic overlap pass and ordered sets per vertex.
#pragma once

#include "OvMeshBoundary.h"
#include "OvRepairReference.h"

namespace reference {

// The boundary: every edge with one facet, minus the pairs that overlap, found
// by testing every candidate against every other.
struct Boundary : Topology
{
    // Edge numbers of the boundary edges in ascending edge order; facetOfBoundary holds the single
    // facet of each at the same position.
    std::vector<size_t> boundary;
    std::vector<size_t> facetOfBoundary;

    explicit Boundary(const IOvMesh3d& m) : Topology(m)
    {
        const auto facetsOfEdge = FacetsOfEdge();
        std::vector<size_t> candidates;
        std::vector<OvSegment3d> segments;
        // Candidates are edges with exactly one facet, counted after FacetsOfEdge has removed
        // repeats.
        for (size_t e = 0; e < edges.size(); ++e)
            if (facetsOfEdge[e].size() == 1) {
                candidates.push_back(e);
                segments.push_back({m.Vertex(edges[e].from), m.Vertex(edges[e].to)});
            }
        std::vector<bool> marked(candidates.size(), false);
        // An unmarked candidate is compared with every other unmarked one. It and each one it
        // overlaps are marked, so two edges lying over each other both leave the boundary, and a
        // candidate that is already marked is not used to mark more.
        for (size_t l = 0; l < candidates.size(); ++l) {
            if (marked[l])
                continue;
            for (size_t k = 0; k < candidates.size(); ++k)
                if (k != l && !marked[k] && SegmentsOverlap(segments[l], segments[k])) {
                    marked[l] = true;
                    marked[k] = true;
                }
        }
        for (size_t l = 0; l < candidates.size(); ++l)
            if (!marked[l]) {
                boundary.push_back(candidates[l]);
                facetOfBoundary.push_back(facetsOfEdge[candidates[l]][0]);
            }
    }
};

struct HoleFiller : Boundary
{
    // Maps a vertex to the positions in boundary, not edge numbers, of the boundary edges at it;
    // Set creates an empty set on first use.
    std::map<size_t, std::set<size_t>> vertexBoundary;
    std::vector<OvFacet> newFacets;

    explicit HoleFiller(const IOvMesh3d& m) : Boundary(m)
    {
        for (size_t k = 0; k < boundary.size(); ++k) {
            vertexBoundary[edges[boundary[k]].from].insert(k);
            vertexBoundary[edges[boundary[k]].to].insert(k);
        }
        CloseTriangularHoles();
    }

    std::set<size_t>& Set(size_t v) { return vertexBoundary[v]; }

    size_t FindCommonBoundaryEdge(size_t x, size_t y)
    {
        for (const size_t k : Set(x))
            if (Set(y).count(k))
                return k;
        return OvNoIndex;
    }

    size_t OtherEnd(size_t k, size_t v) const
    {
        const OvEdge& e = edges[boundary[k]];
        return e.from == v ? e.to : e.from;
    }

    bool OneFacet(size_t k, size_t e, size_t t) const
    {
        return facetOfBoundary[k] == facetOfBoundary[e] && facetOfBoundary[e] == facetOfBoundary[t];
    }

    // Each boundary edge k from a to b is removed from both ends' sets. At each end, the
    // lowest-numbered remaining edge e leads to w, and a third edge t joining w back to the other
    // end is sought. When t exists and the three edges are not all sides of one facet, e and t are
    // removed so that no later triangle reuses them, and facet (a, w, b) closes the hole. A lone
    // triangle's own three boundary edges therefore add nothing.
    void CloseTriangularHoles()
    {
        for (size_t k = 0; k < boundary.size(); ++k) {
            const size_t a = edges[boundary[k]].from, b = edges[boundary[k]].to;
            Set(a).erase(k);
            Set(b).erase(k);
            for (const size_t at : {a, b}) {
                if (Set(at).empty())
                    continue;
                const size_t e = *Set(at).begin();
                const size_t w = OtherEnd(e, at);
                const size_t x = at == a ? b : w, y = at == a ? w : a;
                const size_t t = FindCommonBoundaryEdge(x, y);
                if (t == OvNoIndex || OneFacet(k, e, t))
                    continue;
                Set(edges[boundary[e]].from).erase(e);
                Set(edges[boundary[e]].to).erase(e);
                Set(x).erase(t);
                Set(y).erase(t);
                newFacets.push_back(OvFacet::Of(a, w, b));
            }
        }
    }
};

// FillMeshHoles / FillGroupHoles step by step; add(triangle) adds one closing
// triangle and says whether it was accepted.
inline size_t Fill(const IOvMesh3d& mesh, const std::function<bool(const OvTriangle3d&)>& add)
{
    // Each shell is filled on its own; new facets use the shell's vertex numbers, which are turned
    // back into points, and count holds only the triangles that add accepted.
    const Topology topology(mesh);
    const Shells shells(topology, OvNoIndex, OvNoIndex);
    size_t count = 0;
    for (const auto& shell : shells.shells) {
        const HoleFiller filler(*shell);
        for (const OvFacet& f : filler.newFacets)
            if (add({{shell->Vertex(f.v[0]), shell->Vertex(f.v[1]), shell->Vertex(f.v[2])}}))
                ++count;
    }
    return count;
}

} // namespace reference
