// SPDX-License-Identifier: MIT
// Reads one 3DM file for one read operation: the whole archive is parsed and
// checked first, then every object is handed to a builder as triangles, in the
// group of its layer.
#pragma once

#include <string>

#include "Ov3dmDataBuilder.h"
#include "Ov3dmModel.h"

class Ov3dmReader
{
public:
    explicit Ov3dmReader(std::string sourcePath) : path(std::move(sourcePath)) {}

    // Parses the whole file; false when it cannot be opened or is not a valid
    // archive (nothing has reached any builder then).
    bool Read();
    // Every object in table order: meshes as they are, surfaces and the faces of
    // b-reps through the surface tessellator; other objects only select their
    // group. True.
    bool ReadObjects(Ov3dmDataBuilder& target);
    void AddMeshTriangles(const Ov3dmMesh& mesh);
    void AddBrepFaces(const Ov3dmBrep& brep);

private:
    Ov3dmModel model;
    std::string path;
    Ov3dmDataBuilder* builder = nullptr;
    size_t fileSize = 0;
    size_t gridBudget = 0; // surface grid vertices still allowed for this file

    void AddSurfaceTriangles(const Ov3dmSurface& surface);
};
