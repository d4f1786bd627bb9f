// SPDX-License-Identifier: MIT
#include "OvIndexedMeshBuilder.h"

#include <algorithm>

OvIndexedMeshBuilder::OvIndexedMeshBuilder(OvMesh3d& target) : mesh(target), pipeline([this](Batch& b) { Build(b); })
{
    batch.points.reserve(kBatch);
    batch.corners.reserve(3 * kBatch);
}

void OvIndexedMeshBuilder::Finish()
{
    pipeline.Hand(batch);
    pipeline.Finish();
}

void OvIndexedMeshBuilder::Build(const Batch& b)
{
    // A batch's triangles only name points of this batch or earlier ones, so
    // its points go first.
    constexpr size_t kGroup = 16;
    OvMesh3d::WeldProbe probes[kGroup];
    const size_t n = b.points.size();
    for (size_t first = 0; first < n; first += kGroup) {
        const size_t group = std::min(kGroup, n - first);
        for (size_t k = 0; k < group; ++k)
            probes[k] = mesh.ProbeVertex(b.points[first + k]);
        for (size_t k = 0; k < group; ++k)
            meshVertexOf.PushBack(ToIndex32(mesh.AddVertex(b.points[first + k], probes[k])));
    }
    for (size_t i = 0; i + 2 < b.corners.size(); i += 3)
        mesh.AddFacet({{meshVertexOf[b.corners[i]], meshVertexOf[b.corners[i + 1]], meshVertexOf[b.corners[i + 2]]}});
}
