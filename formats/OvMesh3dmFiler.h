// SPDX-License-Identifier: MIT
// Rhinoceros 3D files (.3dm): read into groups by layer or into one mesh; meshes
// and groups written as mesh objects, one layer per group.
#pragma once

#include "OvMeshFiler.h"

class OvMesh3dmFiler : public OvMeshFiler
{
public:
    OvMesh3dmFiler();
    bool ReadGroups(const std::string& path, OvMeshModel& model) override;
    bool ReadMesh(const std::string& path, OvMesh3d& mesh) override;
    bool WriteGroups(const OvMeshModel& model, const std::string& path) override;
    bool WriteMesh(const IOvMesh3d& mesh, const std::string& path) override;
};
