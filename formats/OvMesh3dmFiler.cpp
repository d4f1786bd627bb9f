// SPDX-License-Identifier: MIT
#include "OvMesh3dmFiler.h"

#include "Ov3dmReader.h"
#include "Ov3dmWriter.h"

OvMesh3dmFiler::OvMesh3dmFiler()
{
    Describe("Rhinoceros 3D", {"3dm"}, kReads | kWrites | kKnowsGroups);
}

bool OvMesh3dmFiler::ReadGroups(const std::string& path, OvMeshModel& model)
{
    Ov3dmReader reader(path);
    if (!reader.Read())
        throw OvMeshFilerException("Can not open file.");
    Ov3dmGroupsBuilder builder(&model);
    return reader.ReadObjects(builder);
}

bool OvMesh3dmFiler::ReadMesh(const std::string& path, OvMesh3d& mesh)
{
    Ov3dmReader reader(path);
    if (!reader.Read())
        throw OvMeshFilerException("Can not open file.");
    Ov3dmMeshBuilder builder(&mesh);
    return reader.ReadObjects(builder);
}

bool OvMesh3dmFiler::WriteGroups(const OvMeshModel& model, const std::string& path)
{
    Ov3dmWriter writer(path);
    return writer.WriteGroups(model);
}

bool OvMesh3dmFiler::WriteMesh(const IOvMesh3d& mesh, const std::string& path)
{
    Ov3dmWriter writer(path);
    return writer.WriteMesh(mesh);
}
