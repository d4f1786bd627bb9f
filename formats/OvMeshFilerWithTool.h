// SPDX-License-Identifier: MIT
// A filer that converts through an external tool and a temporary OBJ file:
// reading runs the tool from the user's file to the OBJ file and reads that;
// writing writes the OBJ file and runs the tool from it to the user's file.
// Only files and the command line pass between the programs: a run counts when
// it ended without Cancel and left its output file; the tool's exit code is
// never read.
#pragma once

#include <string>

#include "OvMeshFiler.h"

class OvMeshObjFiler;
class OvMeshExternalToolReactor;

class OvMeshFilerWithTool : public OvMeshFiler
{
public:
    // modulePath: the running program's file, where the tool search starts.
    // The OBJ filer and the reactor are lent, not owned.
    OvMeshFilerWithTool(std::string modulePath, OvMeshObjFiler* objFiler, std::string toolFileName,
                        OvMeshExternalToolReactor* reactor);

    bool ReadGroups(const std::string& path, OvMeshModel& model) override;
    bool ReadMesh(const std::string& path, OvMesh3d& mesh) override;
    bool WriteGroups(const OvMeshModel& model, const std::string& path) override;
    bool WriteMesh(const IOvMesh3d& mesh, const std::string& path) override;

    std::string modulePath;
    OvMeshObjFiler* objFiler;
    std::string toolFileName;
    OvMeshExternalToolReactor* reactor;

protected:
    // Exactly one of model and mesh is given. False when the run was cancelled.
    // The temporary OBJ file is gone on every way out.
    bool ReadThroughTool(const std::string& path, OvMeshModel* model, OvMesh3d* mesh);
    // Exactly one of model and mesh is given. The tool writes a new file beside
    // the target, which replaces the target only when the run counts; a
    // cancelled or failed run leaves an earlier target as it was.
    bool WriteThroughTool(const OvMeshModel* model, const IOvMesh3d* mesh, const std::string& path);

    // A fresh name in the private temporary folder with the OBJ extension.
    std::string TempObjPath() const;
    bool RunTool(const std::string& inputPath, const std::string& outputPath, bool import);

    // What the user reads when a run that counted left no file: nothing to
    // read back, or nothing written to the target.
    virtual const char* NothingReadMessage() const;
    virtual const char* NothingWrittenMessage() const;
};

// The solid-model formats, all converted by Brenthal. Each of the viewer's
// solid filers has a namesake in Brenthal without "Mesh" in its name
// (OvStepFiler, OvIgesFiler, OvBrepFiler) that does the file work through
// OpenCASCADE; the viewer's side only runs the tool and reads or writes the
// temporary OBJ file.
class OvMeshSolidsFiler : public OvMeshFilerWithTool
{
public:
    OvMeshSolidsFiler(std::string modulePath, OvMeshObjFiler* objFiler, OvMeshExternalToolReactor* reactor);
};

class OvMeshSkpFiler : public OvMeshFilerWithTool
{
public:
    OvMeshSkpFiler(std::string modulePath, OvMeshObjFiler* objFiler, OvMeshExternalToolReactor* reactor);

protected:
    const char* NothingReadMessage() const override;
    const char* NothingWrittenMessage() const override;
};

// The viewer's STEP entry (".stp", ".step"): a tool filer that sends the STEP
// file through Brenthal, whose OvStepFiler reads or writes it.
class OvMeshStepFiler : public OvMeshSolidsFiler
{
public:
    OvMeshStepFiler(std::string modulePath, OvMeshObjFiler* objFiler, OvMeshExternalToolReactor* reactor);
};

class OvMeshIgesFiler : public OvMeshSolidsFiler
{
public:
    OvMeshIgesFiler(std::string modulePath, OvMeshObjFiler* objFiler, OvMeshExternalToolReactor* reactor);
};

class OvMeshBrepFiler : public OvMeshSolidsFiler
{
public:
    OvMeshBrepFiler(std::string modulePath, OvMeshObjFiler* objFiler, OvMeshExternalToolReactor* reactor);
};
