// SPDX-License-Identifier: MIT
#include "OvMeshObjFiler.h"

#include "OvObjDataBuilder.h"
#include "OvObjReader.h"
#include "OvObjWriter.h"
#include "OvPath.h"

namespace {

template <typename Fn> bool WriteObj(const std::string& path, Fn&& writeBody)
{
    // The writer is opened inside the try, so a failure to open the file is reported the same way
    // as a failure while writing.
    try {
        OvObjWriter writer(path);
        writeBody(writer);
        // Close runs inside the try too, so an error while finishing the file also becomes the
        // filer exception; other exception types pass through unchanged.
        writer.Close();
    } catch (const OvFileException&) {
        throw OvMeshFilerException("Can not write to file.");
    }
    // Failure is reported only by the throw, so a return always yields true.
    return true;
}

} // namespace

OvMeshObjFiler::OvMeshObjFiler()
{
    Describe("Alias Wavefront Object", {"obj"}, kReads | kWrites | kKnowsGroups);
}

bool OvMeshObjFiler::ReadGroups(const std::string& path, OvMeshModel& model)
{
    // Faces outside any "g" statement are named after the file's title taken from the path.
    return ReadGroups(path, model, GetPathTitle(path));
}

bool OvMeshObjFiler::ReadGroups(const std::string& path, OvMeshModel& model, const std::string& defaultGroupName)
{
    OvObjReader reader(path, defaultGroupName);
    OvObjGroupsBuilder builder(&model);
    return reader.Read(builder);
}

bool OvMeshObjFiler::ReadMesh(const std::string& path, OvMesh3d& mesh)
{
    OvObjReader reader(path);
    OvObjMeshBuilder builder(&mesh);
    return reader.Read(builder);
}

bool OvMeshObjFiler::WriteGroups(const OvMeshModel& model, const std::string& path)
{
    return WriteObj(path, [&](OvObjWriter& writer) { writer.WriteGroups(model); });
}

bool OvMeshObjFiler::WriteMesh(const IOvMesh3d& mesh, const std::string& path)
{
    return WriteObj(path, [&](OvObjWriter& writer) { writer.WriteMesh(mesh); });
}
