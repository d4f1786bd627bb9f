// SPDX-License-Identifier: MIT
#include "OvTriangleWelder.h"

#include <algorithm>

void OvTriangleWelder::AddTriangles(const OvTriangle3d* triangles, size_t n)
{
    // Random weld index reads dominate; in groups, every corner's slot is
    // requested from memory before the first one is needed.
    constexpr size_t kGroup = 16;
    OvMesh3d::WeldProbe probes[kGroup][3];
    for (size_t first = 0; first < n; first += kGroup) {
        const size_t count = std::min(kGroup, n - first);
        for (size_t k = 0; k < count; ++k)
            for (int c = 0; c < 3; ++c)
                probes[k][c] = mesh.ProbeVertex(triangles[first + k].p[c]);
        for (size_t k = 0; k < count; ++k) {
            const OvTriangle3d& t = triangles[first + k];
            if (!IsAdmissible(t))
                continue;
            const size_t a = mesh.AddVertex(t.p[0], probes[k][0]);
            const size_t b = mesh.AddVertex(t.p[1], probes[k][1]);
            const size_t c = mesh.AddVertex(t.p[2], probes[k][2]);
            mesh.AddFacet(OvFacet::Of(a, b, c));
        }
    }
}
