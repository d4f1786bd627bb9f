// SPDX-License-Identifier: MIT
#include "OvMeshModel.h"

#include <algorithm>
#include <utility>

// Names for which CompareNoCase returns 0 compare equivalent both ways, so the groups map keeps a
// single entry for them and a lookup by either spelling finds it.
bool OvNameLessNoCase::operator()(const std::string& a, const std::string& b) const
{
    return CompareNoCase(a, b) < 0;
}

OvMeshModel::OvMeshModel()
{
    // Reset, not the member initialisers, gives a new model its "Untitled" name and cleared mesh.
    Reset();
}

void OvMeshModel::Reset()
{
    // Groups first: a group that reads the mesh's facets would otherwise copy
    // them just before it goes.
    groups.clear();
    // currentGroup pointed into the map that was just cleared, so it must be nulled after the
    // clear or it would dangle.
    currentGroup = nullptr;
    mesh.Clear();
    colour = kOvWhite;
    modelName = "Untitled";
}

void OvMeshModel::Swap(OvMeshModel& other)
{
    // The map's nodes move with it, so the current groups stay valid pointers.
    std::swap(currentGroup, other.currentGroup);
    groups.swap(other.groups);
    mesh.Swap(other.mesh);
    std::swap(colour, other.colour);
    std::swap(modelName, other.modelName);
    // The groups that arrived from the other model still name the other model's mesh object as
    // parent; both loops point each group back at the mesh it now sits beside.
    for (auto& [name, group] : groups)
        group.submesh.parent = &mesh;
    for (auto& [name, group] : other.groups)
        group.submesh.parent = &other.mesh;
}

std::vector<std::string> OvMeshModel::GroupNames() const
{
    std::vector<std::string> names;
    names.reserve(groups.size());
    for (const auto& [name, group] : groups)
        names.push_back(name);
    return names;
}

OvSubmesh3d* OvMeshModel::Group(const std::string& name)
{
    auto it = groups.find(name);
    if (it == groups.end())
        it = groups.emplace(name, OvMeshGroup {OvSubmesh3d(&mesh), kOvWhite}).first;
    return &it->second.submesh;
}

OvSubmesh3d* OvMeshModel::GroupMesh(const std::string& name)
{
    auto it = groups.find(name);
    return it == groups.end() ? nullptr : &it->second.submesh;
}

const OvSubmesh3d* OvMeshModel::GroupMesh(const std::string& name) const
{
    auto it = groups.find(name);
    return it == groups.end() ? nullptr : &it->second.submesh;
}

OvColour OvMeshModel::GroupColour(const std::string& name) const
{
    auto it = groups.find(name);
    return it == groups.end() ? colour : it->second.colour;
}

void OvMeshModel::SetGroupColour(const std::string& name, OvColour groupColour)
{
    auto it = groups.find(name);
    // An unknown name is ignored; no group is created.
    if (it != groups.end())
        it->second.colour = groupColour;
}
