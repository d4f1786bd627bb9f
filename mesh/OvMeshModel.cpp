// SPDX-License-Identifier: MIT
#include "OvMeshModel.h"

#include <algorithm>

bool OvNameLessNoCase::operator()(const std::string& a, const std::string& b) const
{
    return CompareNoCase(a, b) < 0;
}

OvMeshModel::OvMeshModel()
{
    Reset();
}

void OvMeshModel::Reset()
{
    mesh.Clear();
    groups.clear();
    currentGroup = nullptr;
    colour = kOvWhite;
    modelName = "Untitled";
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
    if (it != groups.end())
        it->second.colour = groupColour;
}
