// SPDX-License-Identifier: MIT
#include "OvMeshFilerWithTool.h"

#include <filesystem>

#include "OvAtomicFile.h"
#include "OvExternalToolCommand.h"
#include "OvExternalToolLocator.h"
#include "OvMeshObjFiler.h"
#include "OvPath.h"
#include "OvRegularFile.h"
#include "OvSkpApi.h"

namespace {

// Removes a temporary file when the scope ends, unless released, so it is gone
// on every way out, exceptions included. The name is ours alone, so whatever a
// tool left under it goes: a file, or an empty folder.
class OvFileRemover
{
public:
    explicit OvFileRemover(std::string filePath) : path(std::move(filePath)) {}
    ~OvFileRemover() { RemoveNow(); }
    OvFileRemover(const OvFileRemover&) = delete;
    OvFileRemover& operator=(const OvFileRemover&) = delete;

    void RemoveNow()
    {
        if (!path.empty()) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
        path.clear();
    }

private:
    std::string path;
};

const char* const kCantWrite = "Can not write to file.";

[[noreturn]] void ThrowCantWrite()
{
    throw OvMeshFilerException(kCantWrite);
}

} // namespace

OvMeshFilerWithTool::OvMeshFilerWithTool(std::string program, OvMeshObjFiler* obj, std::string tool,
                                         OvMeshExternalToolReactor* toolReactor)
    : modulePath(std::move(program)), objFiler(obj), toolFileName(std::move(tool)), reactor(toolReactor)
{
    canRead = true;
    canWrite = true;
    supportsGroups = true;
    cancellable = true;
}

bool OvMeshFilerWithTool::ReadGroups(const std::string& path, OvMeshModel& model)
{
    return ReadThroughTool(path, &model, nullptr);
}

bool OvMeshFilerWithTool::ReadMesh(const std::string& path, OvMesh3d& mesh)
{
    return ReadThroughTool(path, nullptr, &mesh);
}

bool OvMeshFilerWithTool::WriteGroups(const OvMeshModel& model, const std::string& path)
{
    return WriteThroughTool(&model, nullptr, path);
}

bool OvMeshFilerWithTool::WriteMesh(const IOvMesh3d& mesh, const std::string& path)
{
    return WriteThroughTool(nullptr, &mesh, path);
}

std::string OvMeshFilerWithTool::TempObjPath() const
{
    return MakeTempFileName(objFiler->extensions.front());
}

bool OvMeshFilerWithTool::RunTool(const std::string& inputPath, const std::string& outputPath, bool import)
{
    OvExternalToolCommand command;
    command.direction = import ? OvToolDirection::Import : OvToolDirection::Export;
    command.modulePath = modulePath;
    command.inputPath = inputPath;
    command.outputPath = outputPath;
    command.toolFileName = toolFileName;
    return command.Execute(*reactor);
}

bool OvMeshFilerWithTool::ReadThroughTool(const std::string& path, OvMeshModel* model, OvMesh3d* mesh)
{
    // A FIFO or a device would keep the tool waiting or reading until Cancel;
    // like every reader, only a regular file is read, and no tool is started
    // for anything else.
    if (!OvIsReadableRegularFile(path))
        throw OvMeshFilerException("Can not open file.");
    const std::string objPath = TempObjPath();
    if (objPath.empty())
        throw OvMeshFilerException("Can't delete temporary file.");
    if (OvIsExistingFile(objPath)) {
        std::error_code error;
        if (!std::filesystem::remove(objPath, error))
            throw OvMeshFilerException("Can't delete temporary file.");
    }
    OvFileRemover objRemover(objPath);

    if (!RunTool(path, objPath, true))
        return false;
    if (!OvIsExistingFile(objPath))
        throw OvMeshFilerException(NothingReadMessage());
    if (model)
        objFiler->ReadGroups(objPath, *model, GetPathTitle(path)); // never the exchange file's name
    else
        objFiler->ReadMesh(objPath, *mesh);
    return true;
}

bool OvMeshFilerWithTool::WriteThroughTool(const OvMeshModel* model, const IOvMesh3d* mesh, const std::string& path)
{
    // The tool writes a new file beside the target, named with the target's
    // extension, by which it chooses the format; it replaces the target only
    // when the run counts. A target the user could not write is refused here,
    // before the OBJ file is written.
    OvAtomicFile target;
    if (!target.Stage(path, GetPathExtension(path)))
        ThrowCantWrite();
    const std::string objPath = TempObjPath();
    if (objPath.empty())
        ThrowCantWrite();

    OvFileRemover objRemover(objPath);
    if (model)
        objFiler->WriteGroups(*model, objPath);
    else
        objFiler->WriteMesh(*mesh, objPath);

    const bool ended = RunTool(objPath, target.StagedPath(), false);
    objRemover.RemoveNow();
    if (!ended)
        return false;
    // A tool that left nothing, or an empty file, has written nothing.
    if (!target.Commit())
        throw OvMeshFilerException(NothingWrittenMessage());
    return true;
}

const char* OvMeshFilerWithTool::NothingReadMessage() const
{
    return "Can not open file.";
}

const char* OvMeshFilerWithTool::NothingWrittenMessage() const
{
    return kCantWrite;
}

OvMeshSolidsFiler::OvMeshSolidsFiler(std::string program, OvMeshObjFiler* obj, OvMeshExternalToolReactor* toolReactor)
    : OvMeshFilerWithTool(std::move(program), obj, "Brenthal", toolReactor)
{}

OvMeshSkpFiler::OvMeshSkpFiler(std::string program, OvMeshObjFiler* obj, OvMeshExternalToolReactor* toolReactor)
    : OvMeshFilerWithTool(std::move(program), obj, "Quillet", toolReactor)
{
    description = "Google SketchUp";
    AddExtension("skp");
}

// Where Quillet's SketchUp backend refuses every file, a failed run says so
// rather than suggesting a damaged file or a folder that can't be written.
const char* OvMeshSkpFiler::NothingReadMessage() const
{
    return OvSkpPlatformHandlesFiles() ? OvMeshFilerWithTool::NothingReadMessage()
                                       : "SketchUp files can't be opened on this system.";
}

const char* OvMeshSkpFiler::NothingWrittenMessage() const
{
    return OvSkpPlatformHandlesFiles() ? OvMeshFilerWithTool::NothingWrittenMessage()
                                       : "SketchUp files can't be saved on this system.";
}

OvMeshStepFiler::OvMeshStepFiler(std::string program, OvMeshObjFiler* obj, OvMeshExternalToolReactor* toolReactor)
    : OvMeshSolidsFiler(std::move(program), obj, toolReactor)
{
    description = "STandardized Exchange of Product";
    AddExtension("stp");
    AddExtension("step");
}

OvMeshIgesFiler::OvMeshIgesFiler(std::string program, OvMeshObjFiler* obj, OvMeshExternalToolReactor* toolReactor)
    : OvMeshSolidsFiler(std::move(program), obj, toolReactor)
{
    description = "Initial Graphics Exchange Specification";
    AddExtension("igs");
    AddExtension("iges");
}

OvMeshBrepFiler::OvMeshBrepFiler(std::string program, OvMeshObjFiler* obj, OvMeshExternalToolReactor* toolReactor)
    : OvMeshSolidsFiler(std::move(program), obj, toolReactor)
{
    description = "Boundary Representation";
    AddExtension("brep");
}
