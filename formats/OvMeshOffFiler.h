// SPDX-License-Identifier: MIT
// Object File Format: a header line "OFF", a line of counts (vertices, faces,
// edges), the vertex lines and the face lines. Reading welds the file's vertices
// into the mesh and fans every polygon into triangles; "#" starts a comment
// and blank lines are skipped anywhere after the header.
#pragma once

#include "OvMeshFiler.h"

class OvMeshOffFiler : public OvMeshFiler
{
public:
    OvMeshOffFiler();
    bool ReadMesh(const std::string& path, OvMesh3d& mesh) override;
    bool WriteMesh(const IOvMesh3d& mesh, const std::string& path) override;
};
