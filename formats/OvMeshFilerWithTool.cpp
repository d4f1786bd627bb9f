// SPDX-License-Identifier: MIT
#include "OvMeshFilerWithTool.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "OvExternalToolCommand.h"
#include "OvExternalToolLocator.h"
#include "OvMeshObjFiler.h"
#include "OvPath.h"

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
    void Release() { path.clear(); }

private:
    std::string path;
};

[[noreturn]] void ThrowCantWrite()
{
    throw OvMeshFilerException("Can not write to file.");
}

// A link is followed, so the file it points at is replaced and the link stays.
std::string ResolvedTarget(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error))
        return path;
    const auto resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path : resolved.string();
}

// A name in the target's folder that names nothing yet and keeps the target's
// extension, by which the tool chooses the format it writes:
// "<folder>/.<title>.ov1a2b3c.<extension>". Empty when every draw was taken.
std::string BesideTargetPath(const std::string& target)
{
    thread_local std::mt19937 random {std::random_device {}()};
    const std::string extension = GetPathExtension(target);
    for (int draw = 0; draw < 1000; ++draw) {
        char tag[16];
        std::snprintf(tag, sizeof tag, ".ov%06x", static_cast<unsigned>(random() & 0xFFFFFFu));
        const std::string candidate =
            GetPathFolder(target) + "." + GetPathTitle(target) + tag + (extension.empty() ? "" : "." + extension);
        struct stat st;
        if (lstat(candidate.c_str(), &st) != 0)
            return candidate;
    }
    return {};
}

} // namespace

OvMeshFilerWithTool::OvMeshFilerWithTool(std::string program, OvMeshObjFiler* obj, std::string tool,
                                         OvMeshExternalToolReactor* toolReactor)
    : modulePath(std::move(program)), objFiler(obj), toolFileName(std::move(tool)), reactor(toolReactor)
{
    canRead = true;
    canWrite = true;
    supportsGroups = true;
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
        throw OvMeshFilerException("Can not open file.");
    if (model)
        objFiler->ReadGroups(objPath, *model, GetPathTitle(path)); // never the exchange file's name
    else
        objFiler->ReadMesh(objPath, *mesh);
    return true;
}

bool OvMeshFilerWithTool::WriteThroughTool(const OvMeshModel* model, const IOvMesh3d* mesh, const std::string& path)
{
    const std::string target = ResolvedTarget(path);
    const std::string besidePath = BesideTargetPath(target);
    const std::string objPath = TempObjPath();
    if (besidePath.empty() || objPath.empty())
        ThrowCantWrite();

    OvFileRemover objRemover(objPath);
    if (model)
        objFiler->WriteGroups(*model, objPath);
    else
        objFiler->WriteMesh(*mesh, objPath);

    OvFileRemover besideRemover(besidePath);
    const bool ended = RunTool(objPath, besidePath, false);
    objRemover.RemoveNow();
    if (!ended)
        return false;
    if (!OvIsExistingFile(besidePath))
        ThrowCantWrite();

    // The new file takes the place of the earlier one, with its permissions.
    struct stat earlier;
    if (stat(target.c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode))
        chmod(besidePath.c_str(), earlier.st_mode & 07777);
    if (std::rename(besidePath.c_str(), target.c_str()) != 0)
        ThrowCantWrite();
    besideRemover.Release();
    return true;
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
