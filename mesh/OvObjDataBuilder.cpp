// SPDX-License-Identifier: MIT
#include "OvObjDataBuilder.h"

size_t OvObjMeshBuilder::AddVertex(const OvPoint3d& point)
{
    return mesh->AddVertex(point);
}

size_t OvObjMeshBuilder::AddTriangle(const std::string&, const OvFacet& facet)
{
    return mesh->AddFacet(facet);
}

size_t OvObjMeshBuilder::AddSharedTriangle(const std::vector<std::string>&, const OvFacet& facet)
{
    return mesh->AddFacet(facet);
}

size_t OvObjGroupsBuilder::AddVertex(const OvPoint3d& point)
{
    return model->mesh.AddVertex(point);
}

OvSubmesh3d* OvObjGroupsBuilder::GroupFor(const std::string& name)
{
    // The cached pointer is reused only while the name equals the previous one. Any other name
    // goes back to model->Group and replaces the cache.
    if (lastGroup == nullptr || name != lastName) {
        lastGroup = model->Group(name);
        lastName = name;
    }
    return lastGroup;
}

size_t OvObjGroupsBuilder::AddTriangle(const std::string& groupName, const OvFacet& facet)
{
    const size_t index = model->mesh.AddFacet(facet);
    // A refused facet joins no group, and its group is not even created.
    if (index == OvNoIndex)
        return OvNoIndex;
    return GroupFor(groupName)->AddParentFacet(index);
}

size_t OvObjGroupsBuilder::AddSharedTriangle(const std::vector<std::string>& groupNames, const OvFacet& facet)
{
    const size_t index = model->mesh.AddFacet(facet);
    if (index == OvNoIndex)
        return OvNoIndex;
    for (const std::string& name : groupNames) {
        OvSubmesh3d* group = GroupFor(name);
        // Names that differ only in case are one group: it takes the facet once.
        const size_t count = group->FacetCount();
        // Checking only the group's last facet is enough. The facet entered the mesh just now, so
        // if this loop already added it to this group, it is that group's last entry.
        if (count == 0 || group->ParentFacet(count - 1) != index)
            group->AddParentFacet(index);
    }
    // The result is the mesh facet index rather than a group position, since the facet may sit at
    // a different position in each group.
    return index;
}
