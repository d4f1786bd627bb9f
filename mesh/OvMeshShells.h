// SPDX-License-Identifier: MIT
// The division of a mesh into connected shells, each an OvSubmesh3d of the mesh,
// optionally capped in facets and vertices per shell.
#pragma once

#include <cstddef>

#include "OvChunkedArray.h"
#include "OvMeshTopology.h"
#include "OvSubmesh3d.h"

// Shells are grown breadth first over shared edges from the lowest unassigned
// facet. On an edge with three or more facets a facet joins the shell holding
// exactly one of the edge's other facets, so that the facets pair up two by two.
// A shell's local facet 0 is the facet that started it; further facets follow in
// the order they joined. The object must not outlive the index, its topology and
// the mesh; its shells are deleted with it unless copied.
class OvMeshShells
{
public:
    const OvEdgeFacetIndex* edgeFacets;
    IOvMesh3d* mesh;
    // Owned; every shell is a submesh of mesh.
    OvChunkedArray<OvSubmesh3d*> shells;
    // The shell of every facet of the mesh.
    OvChunkedArray<OvIndex32> shellOfFacet;
    // A shell accepts a further facet only while its facet count is below
    // maxFacets and its vertex count below maxVertices (OvNoIndex: no limit).
    size_t maxFacets;
    size_t maxVertices;

    OvMeshShells(const OvEdgeFacetIndex& index, size_t maxFacets, size_t maxVertices);
    ~OvMeshShells();
    OvMeshShells(const OvMeshShells&) = delete;
    OvMeshShells& operator=(const OvMeshShells&) = delete;

    size_t ShellCount() const { return shells.count; }
    OvSubmesh3d& Shell(size_t i) const { return *shells[i]; }

    // Deletes every shell and empties the list (the destructor calls it).
    void DeleteShells();
};
