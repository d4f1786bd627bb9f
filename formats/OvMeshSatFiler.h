// SPDX-License-Identifier: MIT
// ACIS text (SAT, save version 4.0), written only: the mesh becomes one body,
// each connected shell a lump with one shell, each facet a planar face bounded
// by a loop of three coedges, each edge a straight edge, each vertex a point.
#pragma once

#include "OvMeshFiler.h"

class OvMeshSatFiler : public OvMeshFiler
{
public:
    // Names the writing program in the file's header.
    static constexpr const char* kProductId = "Velmora";

    OvMeshSatFiler();
    bool WriteMesh(const IOvMesh3d& mesh, const std::string& path) override;
};
