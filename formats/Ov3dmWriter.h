// SPDX-License-Identifier: MIT
// Writes one 3DM file (archive version 4) for one write operation: one layer
// and one mesh object per group, or one layer named after the file for a mesh.
// The archive goes to a new file beside the target, which replaces the target
// only when everything was written.
#pragma once

#include <cstdio>
#include <string>

#include "IOvMesh3d.h"
#include "Ov3dmModel.h"
#include "OvMeshModel.h"
#include "OvAtomicFile.h"

class Ov3dmWriter
{
public:
    // Creates the file; throws OvMeshFilerException "Can not write to file." when
    // it cannot be created. Sets the model properties.
    explicit Ov3dmWriter(std::string targetPath);
    ~Ov3dmWriter();
    Ov3dmWriter(const Ov3dmWriter&) = delete;
    Ov3dmWriter& operator=(const Ov3dmWriter&) = delete;

    void SetModelProperties();
    int AddLayer(const std::string& name);
    void AddMesh(const IOvMesh3d& mesh, int layerIndex);
    // Writes the archive and puts it in place of the target; false on failure
    // (the target is then as it was).
    bool Write();
    bool WriteMesh(const IOvMesh3d& mesh);
    bool WriteGroups(const OvMeshModel& meshModel);

private:
    std::string path;
    OvAtomicFile target; // the file being written, beside the target
    std::FILE* file = nullptr;
    Ov3dmModel model;
};
