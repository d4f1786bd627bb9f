// SPDX-License-Identifier: MIT
// PLY polygon files (ASCII, binary little or big endian) through deps/ply: read
// into one mesh, written as float32 points and int32 triangle lists.
#pragma once

#include <string>

#include "OvMeshFiler.h"
#include "OvYesNoQuestion.h"

class OvMeshPlyFiler : public OvMeshFiler
{
public:
    static constexpr const char* kBinaryQuestion = "Create a binary PLY file?";

    // askBinary is asked kBinaryQuestion before each write, before anything is
    // written: Yes writes binary little endian, No writes ASCII.
    explicit OvMeshPlyFiler(OvYesNoQuestion askBinary = OvFixedAnswer(true));

    // Fills the mesh; true, or throws OvMeshFilerException with the library's message.
    bool ReadMesh(const std::string& path, OvMesh3d& mesh) override;
    // Writes every vertex and facet; true, or throws. The earlier file at the path
    // stays untouched unless the whole new file was written.
    bool WriteMesh(const IOvMesh3d& mesh, const std::string& path) override;

private:
    OvYesNoQuestion askBinary;
};
