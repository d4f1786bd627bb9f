// SPDX-License-Identifier: MIT
// The Wavefront OBJ filer: reads into a model's groups or one mesh, writes a
// model's groups or one mesh. OBJ is also the exchange format with the tools.
#pragma once

#include "OvMeshFiler.h"

class OvMeshObjFiler : public OvMeshFiler
{
public:
    OvMeshObjFiler();

    // Adds what the file holds to the model (which is not emptied first); faces
    // outside any "g" statement go to a group named after the file's title.
    bool ReadGroups(const std::string& path, OvMeshModel& model) override;
    // The same, with faces outside any "g" statement going to the group named
    // defaultGroupName: a file read in place of another (the tools' exchange
    // file) names them after the file the user opened.
    bool ReadGroups(const std::string& path, OvMeshModel& model, const std::string& defaultGroupName);
    bool ReadMesh(const std::string& path, OvMesh3d& mesh) override;
    // The target is replaced only when the whole file was written; every failure
    // to write is "Can not write to file.".
    bool WriteGroups(const OvMeshModel& model, const std::string& path) override;
    bool WriteMesh(const IOvMesh3d& mesh, const std::string& path) override;
};
