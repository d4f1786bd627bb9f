// SPDX-License-Identifier: MIT
// Receivers of the triangles the 3DM reader produces: one fills a single mesh,
// the other a model's mesh and the group of the layer being read.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "OvMesh3d.h"
#include "OvMeshModel.h"

class Ov3dmDataBuilder
{
public:
    virtual ~Ov3dmDataBuilder() = default;
    // Corner 0 x, y, z first. The facet index, or OvNoIndex when refused.
    virtual size_t AddTriangle(const std::array<float, 9>& corners) = 0;
    // The group that the following triangles belong to.
    virtual void SetGroup(const std::string& groupName) = 0;
};

class Ov3dmMeshBuilder : public Ov3dmDataBuilder
{
public:
    explicit Ov3dmMeshBuilder(OvMesh3d* targetMesh) : target(targetMesh) {}
    size_t AddTriangle(const std::array<float, 9>& corners) override;
    void SetGroup(const std::string&) override {}

private:
    OvMesh3d* target; // not owned
};

class Ov3dmGroupsBuilder : public Ov3dmDataBuilder
{
public:
    explicit Ov3dmGroupsBuilder(OvMeshModel* targetModel) : target(targetModel) {}
    // Adds to the whole mesh, then to the current group; the group's facet index.
    size_t AddTriangle(const std::array<float, 9>& corners) override;
    // Makes the named group (found ignoring case, created when missing) current.
    void SetGroup(const std::string& groupName) override;

private:
    OvMeshModel* target; // not owned
};
