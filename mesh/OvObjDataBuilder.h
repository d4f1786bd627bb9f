// SPDX-License-Identifier: MIT
// The builders through which the OBJ and 3DS readers add what they read: one
// fills a single mesh and ignores group names, the other fills a model's mesh and
// its named groups. A builder lives for one read and does not own its target.
#pragma once

#include <string>
#include <vector>

#include "OvMesh3d.h"
#include "OvMeshModel.h"

class OvObjDataBuilder
{
public:
    virtual ~OvObjDataBuilder() = default;
    // Adds a vertex (welded to an existing one where they coincide) and returns
    // its index in the target's mesh.
    virtual size_t AddVertex(const OvPoint3d& point) = 0;
    // Adds a facet of mesh vertex indices for the named group; its facet index,
    // or OvNoIndex when the mesh refused it.
    virtual size_t AddTriangle(const std::string& groupName, const OvFacet& facet) = 0;
    // Adds a facet once to the mesh and makes it a member of every named group (a
    // face listed under several group names); the mesh facet index, or OvNoIndex.
    virtual size_t AddSharedTriangle(const std::vector<std::string>& groupNames, const OvFacet& facet) = 0;
};

class OvObjMeshBuilder : public OvObjDataBuilder
{
public:
    explicit OvObjMeshBuilder(OvMesh3d* targetMesh) : mesh(targetMesh) {}
    size_t AddVertex(const OvPoint3d& point) override;
    // The mesh's facet index; the group name is not used.
    size_t AddTriangle(const std::string& groupName, const OvFacet& facet) override;
    size_t AddSharedTriangle(const std::vector<std::string>& groupNames, const OvFacet& facet) override;

    OvMesh3d* mesh;
};

class OvObjGroupsBuilder : public OvObjDataBuilder
{
public:
    explicit OvObjGroupsBuilder(OvMeshModel* targetModel) : model(targetModel) {}
    size_t AddVertex(const OvPoint3d& point) override;
    // Adds the facet to the model's mesh and then to the group (created on first
    // use); the facet's index within the group, or OvNoIndex when the mesh refused it.
    size_t AddTriangle(const std::string& groupName, const OvFacet& facet) override;
    size_t AddSharedTriangle(const std::vector<std::string>& groupNames, const OvFacet& facet) override;

    OvMeshModel* model;

private:
    OvSubmesh3d* GroupFor(const std::string& name);

    // The group of the last name asked for: consecutive faces mostly share one.
    std::string lastName;
    OvSubmesh3d* lastGroup = nullptr;
};
