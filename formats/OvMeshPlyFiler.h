// SPDX-License-Identifier: MIT
// PLY polygon files (ASCII, binary little or big endian) through deps/ply: read
// into one mesh, written as float32 points and int32 triangle lists.
#pragma once

#include <functional>
#include <string>

#include "OvMeshFiler.h"

class OvMeshPlyFiler : public OvMeshFiler
{
public:
    // Asked before a write with the question "Create a binary PLY file?"; true
    // (yes) writes binary little endian, false (no) ASCII. The program shows the
    // question in a yes/no box without an icon; without a prompt the file is binary.
    std::function<bool(const std::string& question)> askYesNo;

    OvMeshPlyFiler();

    // Fills the mesh; true, or throws OvMeshFilerException with the library's message.
    bool ReadMesh(const std::string& path, OvMesh3d& mesh) override;
    // Writes every vertex and facet; true, or throws. The earlier file at the path
    // stays untouched unless the whole new file was written.
    bool WriteMesh(const IOvMesh3d& mesh, const std::string& path) override;
};
