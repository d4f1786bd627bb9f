// SPDX-License-Identifier: MIT
// VRML 2.0 files, written only: one Transform whose children are one Shape per
// mesh (or per group of a model). Every character written is ASCII, so the
// file is the UTF-8 text its first line declares.
#pragma once

#include "CStdioFileEx.h"
#include "OvMeshFiler.h"
#include "OvNumericLocale.h"

// One VRML file being written; lives for one write. The file replaces its
// target only when Finish (which closes the Transform) succeeds.
class OvVrmlWriter : public CStdioFileEx
{
public:
    // Creates the file and writes everything up to the Transform's children;
    // "Can not write to file." when the file cannot be created.
    explicit OvVrmlWriter(const std::string& path);

    bool WriteShape(const IOvMesh3d& mesh);
    // A Shape per group, in the model's group order, each in the group's own
    // vertex numbering.
    bool WriteGroups(const OvMeshModel& model);
    // Closes the Transform, closes the file and puts it in place of the target.
    void Finish();

private:
    OvNumericLocaleGuard cNumbers;
};

class OvMeshVrmlFiler : public OvMeshFiler
{
public:
    OvMeshVrmlFiler();
    bool WriteGroups(const OvMeshModel& model, const std::string& path) override;
    bool WriteMesh(const IOvMesh3d& mesh, const std::string& path) override;
};
