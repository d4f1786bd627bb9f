// SPDX-License-Identifier: MIT
#include "OvMeshShells.h"

#include <memory>
#include <vector>

#include "OvShellDivision.h"

namespace {

// The public topology and index seen through the graph interface of the divider.
struct TopologyGraph
{
    const OvMeshTopology& topology;
    const OvEdgeFacetIndex& index;

    size_t FacetCount() const { return topology.facetEdges.count; }
    size_t SideEdge(size_t f, size_t k) const { return topology.facetEdges[f][k].edge; }
    std::span<const OvIndex32> EdgeFacets(size_t e) const { return index.facetsOfEdge[e]; }
};

struct SubmeshSink
{
    OvMeshShells& owner;

    size_t NewShell()
    {
        auto shell = std::make_unique<OvSubmesh3d>(owner.mesh);
        owner.shells.PushBack(shell.get());
        (void)shell.release(); // the shell list owns it now
        return owner.shells.count - 1;
    }
    void Add(size_t facet, size_t shell) { owner.shells[shell]->AddParentFacet(facet); }
    bool HasRoom(size_t shell) const
    {
        const OvSubmesh3d& s = *owner.shells[shell];
        return s.FacetCount() < owner.maxFacets && s.VertexCount() < owner.maxVertices;
    }
};

} // namespace

OvMeshShells::OvMeshShells(const OvEdgeFacetIndex& index, size_t facetLimit, size_t vertexLimit)
    : edgeFacets(&index),
      // Shells are views that read the mesh; they are handed out as submeshes,
      // whose parent is a mutable mesh.
      mesh(const_cast<IOvMesh3d*>(index.topology->mesh)),
      maxFacets(facetLimit),
      maxVertices(vertexLimit)
{
    try {
        const TopologyGraph graph {*index.topology, index};
        SubmeshSink sink {*this};
        std::vector<OvIndex32> shellOf;
        OvShellDivider<OvIndex32, TopologyGraph, SubmeshSink>(graph, sink).Run(shellOf);
        shellOfFacet.Reserve(shellOf.size());
        for (const OvIndex32 s : shellOf)
            shellOfFacet.PushBack(s);
    } catch (...) {
        DeleteShells();
        throw;
    }
}

OvMeshShells::~OvMeshShells()
{
    DeleteShells();
}

void OvMeshShells::DeleteShells()
{
    for (size_t i = 0; i < shells.count; ++i)
        delete shells[i];
    shells.Clear();
}
