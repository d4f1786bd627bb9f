// SPDX-License-Identifier: MIT
#include "OvIndexedMeshBuilder.h"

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
    mesh.AddVertices(b.points.data(), b.points.size(),
                     [this](size_t vertex) { meshVertexOf.PushBack(ToIndex32(vertex)); });
    for (size_t i = 0; i + 2 < b.corners.size(); i += 3)
        mesh.AddFacet({{meshVertexOf[b.corners[i]], meshVertexOf[b.corners[i + 1]], meshVertexOf[b.corners[i + 2]]}});
}
