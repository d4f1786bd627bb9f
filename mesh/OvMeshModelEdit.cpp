// SPDX-License-Identifier: MIT
// The model's edit commands: the repairs run the orientation, hole-filling and
// shell algorithms on one group or on the whole model; deleting a group takes
// its facets out of the whole mesh too.
#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "OvMeshHoleFiller.h"
#include "OvMeshModel.h"
#include "OvMeshTopology.h"
#include "OvShellDivision.h"

namespace {

template <typename Mesh> void InvertEveryFacet(Mesh& mesh)
{
    for (size_t i = 0; i < mesh.FacetCount(); ++i) {
        OvFacet& facet = mesh.Facet(i);
        std::swap(facet.v[1], facet.v[2]);
    }
}

// "%s.%03i" of the model name and the shell's number counted from 1.
std::string ShellGroupName(const std::string& modelName, size_t shell)
{
    char number[32];
    std::snprintf(number, sizeof number, ".%03zu", shell + 1);
    return modelName + number;
}

} // namespace

void OvMeshModel::InvertFacets(const std::string& name)
{
    if (OvSubmesh3d* group = GroupMesh(name))
        InvertEveryFacet(*group);
}

void OvMeshModel::InvertAllFacets()
{
    if (groups.empty()) {
        InvertEveryFacet(mesh);
        return;
    }
    for (auto& [name, group] : groups)
        InvertEveryFacet(group.submesh);
}

size_t OvMeshModel::UnifyNormals(const std::string& name)
{
    OvSubmesh3d* group = GroupMesh(name);
    return group ? UnifyShellNormals(*group, {FlipSubmeshFacet, group}) : 0;
}

size_t OvMeshModel::UnifyAllNormals()
{
    if (groups.empty())
        return UnifyShellNormals(mesh, {FlipMeshFacet, &mesh});
    size_t total = 0;
    for (auto& [name, group] : groups)
        total += UnifyShellNormals(group.submesh, {FlipSubmeshFacet, &group.submesh});
    return total;
}

size_t OvMeshModel::FillHoles(const std::string& name)
{
    OvSubmesh3d* group = GroupMesh(name);
    if (!group)
        return 0;
    currentGroup = group;
    return FillGroupHoles(*group, *this);
}

size_t OvMeshModel::FillAllHoles()
{
    if (groups.empty())
        return FillMeshHoles(mesh, mesh);
    size_t total = 0;
    for (auto& [name, group] : groups) {
        currentGroup = &group.submesh;
        total += FillGroupHoles(group.submesh, *this);
    }
    return total;
}

bool OvMeshModel::DeleteGroup(const std::string& name)
{
    const auto found = groups.find(name);
    if (found == groups.end())
        return false;
    const OvSubmesh3d& deleted = found->second.submesh;
    if (currentGroup == &deleted)
        currentGroup = nullptr;
    std::vector<bool> doomed(mesh.FacetCount(), false);
    for (size_t i = 0; i < deleted.FacetCount(); ++i)
        doomed[deleted.ParentFacet(i)] = true;
    groups.erase(found);
    for (const auto& [groupName, group] : groups)
        for (size_t i = 0; i < group.submesh.FacetCount(); ++i)
            doomed[group.submesh.ParentFacet(i)] = false;
    if (std::find(doomed.begin(), doomed.end(), true) == doomed.end())
        return true;
    const OvMeshRenumbering renumbering = mesh.RemoveFacets(doomed);
    for (auto& [groupName, group] : groups)
        group.submesh.Renumber(renumbering);
    return true;
}

void OvMeshModel::SplitShells()
{
    groups.clear();
    currentGroup = nullptr;
    WithShellLayout(mesh, [&](auto& layout) {
        // Each group receives its shell's facets in the shell's order, which
        // gives it the shell's local numbering.
        for (size_t s = 0; s < layout.ShellCount(); ++s) {
            const std::string name = ShellGroupName(modelName, s);
            OvSubmesh3d& group = *Group(name);
            SetGroupColour(name, colour);
            const size_t size = layout.ShellSize(s);
            const auto* facets = layout.ShellFacets(s);
            group.Reserve(size);
            for (size_t j = 0; j < size; ++j)
                group.AddParentFacet(facets[j]);
        }
    });
}
