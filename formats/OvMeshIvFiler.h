// SPDX-License-Identifier: MIT
// Open Inventor 2.1 ASCII files, written only. Each mesh (or each group of a
// model) becomes a Separator with its own coordinates and face indices.
#pragma once

#include "CStdioFileEx.h"
#include "OvMeshFiler.h"
#include "OvNumericLocale.h"

// One Open Inventor file being written; lives for one write. Numbers are
// written with a point whatever the user's locale. The file replaces its target
// only when Finish succeeds.
class OvIvWriter : public CStdioFileEx
{
public:
    // Creates the file and writes the header; "Can not write to file." when the
    // file cannot be created.
    explicit OvIvWriter(const std::string& path);

    bool WriteMesh(const IOvMesh3d& mesh);
    // One Separator holding a block per group, in the model's group order, each
    // in the group's own vertex numbering.
    bool WriteGroups(const OvMeshModel& model);
    // Closes the file and puts it in place of the target.
    void Finish();

private:
    OvNumericLocaleGuard cNumbers;
};

class OvMeshIvFiler : public OvMeshFiler
{
public:
    OvMeshIvFiler();
    bool WriteGroups(const OvMeshModel& model, const std::string& path) override;
    bool WriteMesh(const IOvMesh3d& mesh, const std::string& path) override;
};
