// SPDX-License-Identifier: MIT
#include "OvMesh3dmFiler.h"

#include "Ov3dmReader.h"
#include "Ov3dmWriter.h"

OvMesh3dmFiler::OvMesh3dmFiler()
{
    // Registers the format's name, the extension "3dm" and its abilities to read, to write and to
    // keep groups.
    Describe("Rhinoceros 3D", {"3dm"}, kReads | kWrites | kKnowsGroups);
}

namespace {

// Reads the archive's objects into the builder; "Can not open file." when the
// archive itself cannot be read.
bool ReadObjectsInto(const std::string& path, Ov3dmDataBuilder& builder)
{
    Ov3dmReader reader(path);
    // Only an archive that cannot be opened throws; after that, the result of ReadObjects is
    // returned as it is.
    if (!reader.Read())
        throw OvMeshFilerException("Can not open file.");
    return reader.ReadObjects(builder);
}

} // namespace

bool OvMesh3dmFiler::ReadGroups(const std::string& path, OvMeshModel& model)
{
    // ReadGroups and ReadMesh share ReadObjectsInto and differ only in the builder the objects go
    // to.
    Ov3dmGroupsBuilder builder(&model);
    return ReadObjectsInto(path, builder);
}

bool OvMesh3dmFiler::ReadMesh(const std::string& path, OvMesh3d& mesh)
{
    Ov3dmMeshBuilder builder(&mesh);
    return ReadObjectsInto(path, builder);
}

bool OvMesh3dmFiler::WriteGroups(const OvMeshModel& model, const std::string& path)
{
    // Each write makes a writer for the path and returns that writer's own result.
    Ov3dmWriter writer(path);
    return writer.WriteGroups(model);
}

bool OvMesh3dmFiler::WriteMesh(const IOvMesh3d& mesh, const std::string& path)
{
    Ov3dmWriter writer(path);
    return writer.WriteMesh(mesh);
}
