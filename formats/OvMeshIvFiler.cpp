// SPDX-License-Identifier: MIT
#include "OvMeshIvFiler.h"

#include "OvTextBlockWriter.h"
#include "OvTextPieces.h"

// Writes Open Inventor 2.1 ASCII files. OvIvWriter creates the file and writes the header,
// WriteMesh adds one Separator with shape hints, an empty material list, the point list and the
// face index list, and WriteGroups wraps one such block per group in an outer Separator. Each
// OvMeshIvFiler entry point makes a writer, writes, then calls Finish.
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
    // The lines are formatted a piece at a time on several threads.
    constexpr size_t kPointRoom = 6 + 3 * OvTextBlockWriter::kFixedFloatRoom + 2 + 3;
    // kPointRoom is the most bytes one point line can take: six spaces of indent, the three
    // fixed-point coordinates with their separators, then the comma and line end.
    WriteItemPieces(*this, mesh.VertexCount(), kPointRoom, [&](size_t i, OvTextBlockWriter& out) {
        out.Put("      ");
        out.PutFixedPoint(mesh.Vertex(i));
        out.Put(",\r\n");
    });
    WriteString("    ] \r\n"
                "  } \r\n"
                "  IndexedFaceSet { \r\n"
                "    coordIndex [ ");
    constexpr size_t kFaceRoom = 6 + 3 * (OvTextBlockWriter::kUnsignedRoom + 2) + 7;
    // Every facet gets its three corners and then -1, which ends a face in coordIndex.
    WriteItemPieces(*this, mesh.FacetCount(), kFaceRoom, [&](size_t i, OvTextBlockWriter& out) {
        out.Put("      ");
        out.PutCorners(mesh.Facet(i), ", ");
        out.Put(", -1, \r\n");
    });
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
    // Without kReads the filer only writes.
    Describe("Inventor", {"iv"}, kWrites | kKnowsGroups);
}

bool OvMeshIvFiler::WriteMesh(const IOvMesh3d& mesh, const std::string& path)
{
    OvIvWriter writer(path);
    const bool written = writer.WriteMesh(mesh);
    // Finish must follow the write, since it closes the file and puts it in place of the target.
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
