// SPDX-License-Identifier: MIT
#include "OvMeshHoleFiller.h"

#include <algorithm>

#include "OvEdgeGraph.h"
#include "OvMesh3d.h"
#include "OvMeshModel.h"
#include "OvShellDivision.h"
#include "OvSubmesh3d.h"

void OvBoundaryVertexSets::Index(const std::vector<OvEdge>& ordinalEdges)
{
    edges = ordinalEdges;
    open.assign(edges.size(), 1);
    slotOfVertex = OvIndexMap();
    std::vector<size_t> counts;
    const auto slotFor = [&](size_t v) {
        size_t slot = slotOfVertex.Find(v);
        if (slot == OvIndexMap::kNone) {
            slot = counts.size();
            slotOfVertex.Insert(v, slot);
            counts.push_back(0);
        }
        return slot;
    };
    for (const OvEdge& e : edges) {
        ++counts[slotFor(e.from)];
        if (e.to != e.from)
            ++counts[slotFor(e.to)];
    }
    listStart.assign(counts.size() + 1, 0);
    for (size_t s = 0; s < counts.size(); ++s)
        listStart[s + 1] = listStart[s] + counts[s];
    lists.resize(listStart.back());
    cursor.assign(listStart.begin(), listStart.end() - 1);
    std::vector<size_t> fill = cursor;
    for (size_t k = 0; k < edges.size(); ++k) {
        lists[fill[Slot(edges[k].from)]++] = k;
        if (edges[k].to != edges[k].from)
            lists[fill[Slot(edges[k].to)]++] = k;
    }
}

size_t OvBoundaryVertexSets::SmallestOpen(size_t v)
{
    const size_t slot = Slot(v);
    if (slot == OvIndexMap::kNone)
        return OvNoIndex;
    size_t& at = cursor[slot];
    while (at < listStart[slot + 1] && !open[lists[at]])
        ++at;
    return at < listStart[slot + 1] ? lists[at] : OvNoIndex;
}

size_t OvBoundaryVertexSets::FindCommon(size_t x, size_t y) const
{
    size_t slot = Slot(x), otherSlot = Slot(y);
    if (slot == OvIndexMap::kNone || otherSlot == OvIndexMap::kNone)
        return OvNoIndex;
    size_t other = y;
    // Walk the shorter list; an edge in both lists joins x and y.
    if (listStart[otherSlot + 1] - cursor[otherSlot] < listStart[slot + 1] - cursor[slot]) {
        std::swap(slot, otherSlot);
        other = x;
    }
    const size_t self = other == y ? x : y;
    for (size_t i = cursor[slot]; i < listStart[slot + 1]; ++i) {
        const size_t k = lists[i];
        if (open[k] && OtherEnd(k, self) == other)
            return k;
    }
    return OvNoIndex;
}

// For every boundary ordinal k in order, with edge (a, b): k is closed, then at
// a and then at b the smallest open edge e there is tried: with w its other end,
// a third open edge t joining b and w (at a) or w and a (at b) completes a
// triangle, and e and t are closed. Every ordinal takes its turn, also one
// already closed by an earlier triangle, and a turn can close a triangle at each
// end. The facet (a, w, b) runs the edge from b to a, against the one facet
// using it, so it is oriented like the surface around the hole.
void CloseTriangularHoles(OvBoundaryVertexSets& sets, const std::vector<size_t>& facetOfOrdinal,
                          std::vector<OvFacet>& facets)
{
    for (size_t k = 0; k < sets.Count(); ++k) {
        const size_t a = sets.Edge(k).from, b = sets.Edge(k).to;
        sets.Remove(k);
        for (int step = 0; step < 2; ++step) {
            const size_t at = step == 0 ? a : b;
            const size_t e = sets.SmallestOpen(at);
            if (e == OvNoIndex)
                continue;
            const size_t w = sets.OtherEnd(e, at);
            const size_t t = step == 0 ? sets.FindCommon(b, w) : sets.FindCommon(w, a);
            if (t == OvNoIndex)
                continue;
            // The outline of a lone facet closes onto the facet itself.
            if (facetOfOrdinal[k] == facetOfOrdinal[e] && facetOfOrdinal[e] == facetOfOrdinal[t])
                continue;
            sets.Remove(e);
            sets.Remove(t);
            facets.push_back(OvFacet::Of(a, w, b));
        }
    }
}

OvMeshHoleFiller::OvMeshHoleFiller(const IOvMesh3d& sourceMesh) : OvMeshBoundary(sourceMesh)
{
    IndexBoundaryVertices();
    CloseTriangularHoles();
}

void OvMeshHoleFiller::IndexBoundaryVertices()
{
    std::vector<OvEdge> ordinalEdges;
    ordinalEdges.reserve(boundary.count);
    for (size_t k = 0; k < boundary.count; ++k)
        ordinalEdges.push_back(edges[boundary[k]]);
    vertexBoundary.Index(ordinalEdges);
}

void OvMeshHoleFiller::CloseTriangularHoles()
{
    std::vector<size_t> facetOfOrdinal;
    facetOfOrdinal.reserve(boundaryFacet.count);
    for (size_t k = 0; k < boundaryFacet.count; ++k)
        facetOfOrdinal.push_back(boundaryFacet[k]);
    std::vector<OvFacet> facets;
    ::CloseTriangularHoles(vertexBoundary, facetOfOrdinal, facets);
    for (const OvFacet& f : facets)
        newFacets.PushBack(f);
}

namespace {

// The hole filler of every shell of mesh, run on the whole mesh's edge graph:
// a shell's boundary edges are the edges with exactly one facet of the shell.
// Each occurs once in the shell, at that facet, so ordering them by the facet's
// local number and the side gives the order of the shell's own edge numbers;
// each runs in the direction of its one facet. add(triangle) -> accepted.
template <typename Add> size_t FillShellHoles(const IOvMesh3d& mesh, Add&& add)
{
    return WithEdgeGraph(mesh, OvEdgeGraphParts::kNeighbours, [&](const auto& graph) -> size_t {
        using Graph = std::decay_t<decltype(graph)>;
        using Index = typename Graph::Index;
        const OvShellLayout<Index> layout(graph);

        // Every (shell, edge) pair with one facet, found side by side (a pass in
        // memory order), then sorted into each shell's edge order.
        struct Candidate
        {
            Index shell, local, facet;
            uint8_t side;
            bool operator<(const Candidate& o) const
            {
                return shell != o.shell ? shell < o.shell : (local != o.local ? local < o.local : side < o.side);
            }
        };
        std::vector<Candidate> candidates;
        for (size_t f = 0; f < graph.FacetCount(); ++f) {
            const Index shell = layout.shellOf[f];
            for (uint8_t k = 0; k < 3; ++k) {
                const Index other = graph.SideOther(f, k);
                bool alone = other == Graph::kNone || (other != Graph::kMany && layout.shellOf[other] != shell);
                if (other == Graph::kMany) {
                    // Alone when no other facet of the edge is in f's shell.
                    alone = true;
                    for (const Index g : graph.EdgeFacets(graph.SideEdge(f, k)))
                        if (g != f && layout.shellOf[g] == shell) {
                            alone = false;
                            break;
                        }
                }
                if (alone)
                    candidates.push_back({shell, layout.localIndex[f], static_cast<Index>(f), k});
            }
        }
        std::sort(candidates.begin(), candidates.end());

        std::vector<OvEdge> edges;
        std::vector<size_t> facets;
        std::vector<OvSegment3d> segments;
        std::vector<OvEdge> boundary;
        std::vector<size_t> boundaryFacets;
        std::vector<OvFacet> closing;
        OvBoundaryVertexSets sets;
        size_t count = 0;
        for (size_t first = 0, last = 0; first < candidates.size(); first = last) {
            last = first;
            while (last < candidates.size() && candidates[last].shell == candidates[first].shell)
                ++last;
            if (last - first < 3)
                continue;
            edges.clear();
            facets.clear();
            segments.clear();
            for (size_t c = first; c < last; ++c) {
                // The edge runs the way its one facet of the shell runs it.
                const size_t f = candidates[c].facet, k = candidates[c].side;
                const OvFacet& facet = mesh.Facet(f);
                const OvIndex32 from = facet.v[k], to = facet.v[(k + 1) % 3];
                edges.push_back({from, to});
                facets.push_back(f);
                segments.push_back({mesh.Vertex(from), mesh.Vertex(to)});
            }
            const std::vector<uint8_t> marked = MarkOverlappingSegments(segments);
            boundary.clear();
            boundaryFacets.clear();
            for (size_t l = 0; l < edges.size(); ++l)
                if (!marked[l]) {
                    boundary.push_back(edges[l]);
                    boundaryFacets.push_back(facets[l]);
                }
            sets.Index(boundary);
            closing.clear();
            CloseTriangularHoles(sets, boundaryFacets, closing);
            for (const OvFacet& f : closing)
                if (add(OvTriangle3d {{mesh.Vertex(f.v[0]), mesh.Vertex(f.v[1]), mesh.Vertex(f.v[2])}}))
                    ++count;
        }
        return count;
    });
}

} // namespace

size_t FillMeshHoles(const IOvMesh3d& mesh, OvMesh3d& target)
{
    return FillShellHoles(mesh, [&](const OvTriangle3d& t) { return target.AddTriangle(t) != OvNoIndex; });
}

size_t FillGroupHoles(OvSubmesh3d& group, OvMeshModel& model)
{
    return FillShellHoles(group, [&](const OvTriangle3d& t) {
        const size_t h = model.mesh.AddTriangle(t);
        if (h == OvNoIndex)
            return false;
        group.AddParentFacet(h);
        return true;
    });
}
