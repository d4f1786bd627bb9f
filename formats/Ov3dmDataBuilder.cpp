// SPDX-License-Identifier: MIT
#include "Ov3dmDataBuilder.h"

namespace {

// Corners keep the given order, so the facet keeps the reader's winding: c[0..2] is the first
// corner and c[6..8] the last.
OvTriangle3d ToTriangle(const std::array<float, 9>& c)
{
    return {{{c[0], c[1], c[2]}, {c[3], c[4], c[5]}, {c[6], c[7], c[8]}}};
}

} // namespace

size_t Ov3dmMeshBuilder::AddTriangle(const std::array<float, 9>& corners)
{
    return target->AddTriangle(ToTriangle(corners));
}

size_t Ov3dmGroupsBuilder::AddTriangle(const std::array<float, 9>& corners)
{
    // The mesh keeps the triangle even when no group is current (before any SetGroup), yet
    // OvNoIndex is returned, as it is for a refused triangle.
    const size_t facet = target->mesh.AddTriangle(ToTriangle(corners));
    if (facet == OvNoIndex || !target->currentGroup)
        return OvNoIndex;
    return target->currentGroup->AddParentFacet(facet);
}

void Ov3dmGroupsBuilder::SetGroup(const std::string& groupName)
{
    target->currentGroup = target->Group(groupName);
}
