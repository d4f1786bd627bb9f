// SPDX-License-Identifier: MIT
// The vertices a mesh's facets use, each once: what the points renderer draws.
#pragma once

#include <cstdint>

#include "IOvMesh3d.h"
#include "OvChunkedArray.h"

// Calls visit(point, facet normal) for every vertex used by a facet, once, in
// facet order, with the normal of the first facet that uses it. Marking costs
// one byte per vertex in a chunked array.
template <typename Visit> void ForEachUsedVertex(const IOvMesh3d& mesh, Visit visit)
{
    OvChunkedArray<uint8_t> seen;
    seen.Resize(mesh.VertexCount(), 0);
    for (size_t i = 0; i < mesh.FacetCount(); ++i) {
        const OvFacet& f = mesh.Facet(i);
        const OvTriangle3d t = mesh.Triangle(i);
        const OvPoint3d normal = TriangleNormal(t);
        for (size_t j = 0; j < 3; ++j) {
            const size_t v = f.v[j];
            if (v >= seen.count || seen[v])
                continue;
            seen[v] = 1;
            visit(t.p[j], normal);
        }
    }
}
