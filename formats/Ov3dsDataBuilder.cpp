// SPDX-License-Identifier: MIT
#include "Ov3dsDataBuilder.h"

namespace {

// The counts are increments added to what the mesh already holds; the vertex total is passed first
// and the facet total second.
void ReserveMore(OvMesh3d& mesh, size_t facets, size_t vertices)
{
    mesh.Reserve(mesh.VertexCount() + vertices, mesh.FacetCount() + facets);
}

} // namespace

void Ov3dsMeshBuilder::Reserve(size_t facets, size_t vertices)
{
    ReserveMore(*objBuilder.mesh, facets, vertices);
}

void Ov3dsGroupsBuilder::Reserve(size_t facets, size_t vertices)
{
    // Only the model's whole mesh is reserved, not any group.
    ReserveMore(objBuilder.model->mesh, facets, vertices);
}
