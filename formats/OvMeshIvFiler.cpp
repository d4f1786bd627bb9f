// SPDX-License-Identifier: MIT
#include "OvMeshIvFiler.h"

#include "OvFloatText.h"

OvIvWriter::OvIvWriter(const std::string& path)
{
    if (!Open(path, kWriteText))
        throw OvMeshFilerException("Can not write to file.");
    WriteString("#Inventor V2.1 ascii \r\n \r\n");
}

bool OvIvWriter::WriteMesh(const IOvMesh3d& mesh)
{
    WriteString("Separator { \r\n "
                "  ShapeHints {\r\n"
                "    vertexOrdering  COUNTERCLOCKWISE\r\n"
                "    shapeType       UNKNOWN_SHAPE_TYPE\r\n"
                "  }\r\n"
                "  MaterialBinding {\r\n"
                "    value PER_FACE\r\n"
                "  }\r\n"
                "  Material{\r\n"
                "    diffuseColor [\r\n"
                "    ]\r\n"
                "  }\r\n"
                "  Coordinate3 { \r\n "
                "    point [  ");
    const size_t vertexCount = mesh.VertexCount();
    for (size_t i = 0; i < vertexCount; ++i) {
        const OvPoint3d& p = mesh.Vertex(i);
        WriteFormat("      %s %s %s,\r\n", FixedFloatText(p.x).c_str(), FixedFloatText(p.y).c_str(),
                    FixedFloatText(p.z).c_str());
    }
    WriteString("    ] \r\n"
                "  } \r\n"
                "  IndexedFaceSet { \r\n"
                "    coordIndex [ ");
    const size_t facetCount = mesh.FacetCount();
    for (size_t i = 0; i < facetCount; ++i) {
        const OvFacet& f = mesh.Facet(i);
        WriteFormat("      %u, %u, %u, -1, \r\n", f.v[0], f.v[1], f.v[2]);
    }
    WriteString("    ] \r\n"
                "  } \r\n"
                "} \r\n");
    return true;
}

bool OvIvWriter::WriteGroups(const OvMeshModel& model)
{
    WriteString("Separator { \r\n ");
    for (const std::string& name : model.GroupNames())
        WriteMesh(*model.GroupMesh(name));
    WriteString("} \r\n");
    return true;
}

void OvIvWriter::Finish()
{
    Close();
}

OvMeshIvFiler::OvMeshIvFiler()
{
    canRead = false;
    canWrite = true;
    supportsGroups = true;
    description = "Inventor";
    AddExtension("iv");
}

bool OvMeshIvFiler::WriteMesh(const IOvMesh3d& mesh, const std::string& path)
{
    OvIvWriter writer(path);
    const bool written = writer.WriteMesh(mesh);
    writer.Finish();
    return written;
}

bool OvMeshIvFiler::WriteGroups(const OvMeshModel& model, const std::string& path)
{
    OvIvWriter writer(path);
    const bool written = writer.WriteGroups(model);
    writer.Finish();
    return written;
}
