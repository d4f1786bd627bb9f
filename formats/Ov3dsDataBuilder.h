// SPDX-License-Identifier: MIT
// The receivers of what the 3DS reader reads: one fills a single mesh, the other
// a model's mesh and one group per mesh object. Adding vertices and triangles is
// the OBJ builders' work; these add the one reservation the 3DS reader makes.
#pragma once

#include <string>

#include "OvObjDataBuilder.h"

class Ov3dsDataBuilder
{
public:
    virtual ~Ov3dsDataBuilder() = default;
    // The vertex index in the target's whole mesh (welded to an equal point).
    virtual size_t AddVertex(const OvPoint3d& point) = 0;
    // A facet of mesh vertex indices for the named group; its facet index, or
    // OvNoIndex when nothing was added.
    virtual size_t AddTriangle(const std::string& groupName, const OvFacet& facet) = 0;
    // Prepares the target's whole mesh for so many more facets and vertices.
    virtual void Reserve(size_t facets, size_t vertices) = 0;
};

class Ov3dsMeshBuilder : public Ov3dsDataBuilder
{
public:
    explicit Ov3dsMeshBuilder(OvMesh3d* targetMesh) : objBuilder(targetMesh) {}
    size_t AddVertex(const OvPoint3d& point) override { return objBuilder.AddVertex(point); }
    // The group name is not used.
    size_t AddTriangle(const std::string& groupName, const OvFacet& facet) override
    {
        return objBuilder.AddTriangle(groupName, facet);
    }
    void Reserve(size_t facets, size_t vertices) override;

private:
    OvObjMeshBuilder objBuilder;
};

class Ov3dsGroupsBuilder : public Ov3dsDataBuilder
{
public:
    explicit Ov3dsGroupsBuilder(OvMeshModel* targetModel) : objBuilder(targetModel) {}
    size_t AddVertex(const OvPoint3d& point) override { return objBuilder.AddVertex(point); }
    // Adds the facet to the model's mesh, then to the group (made on first use,
    // names compared without case); the facet's index within the group.
    size_t AddTriangle(const std::string& groupName, const OvFacet& facet) override
    {
        return objBuilder.AddTriangle(groupName, facet);
    }
    void Reserve(size_t facets, size_t vertices) override;

private:
    OvObjGroupsBuilder objBuilder;
};
