// SPDX-License-Identifier: MIT
#include "OvMeshOffFiler.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <strings.h>
#include <vector>

#include "CStdioFileEx.h"
#include "OvIndexedMeshBuilder.h"
#include "OvMeshEdgeCount.h"
#include "OvNumericLocale.h"
#include "OvOffLine.h"
#include "OvTextBlockWriter.h"
#include "OvTextPieces.h"
#include "OvTextScan.h"

namespace {

using OvOffLine::DataOfLine;
using OvOffLine::Fail;
using OvOffLine::ReadFaceLine;
using OvOffLine::Throw;

// The fewest bytes a vertex line ("0 0 0" and a line end) and a face line that
// makes a triangle ("3 0 1 2" and a line end) can take: announced counts are
// only reserved as far as the file could hold them.
constexpr uintmax_t kMinVertexLineBytes = 6;
constexpr uintmax_t kMinFaceLineBytes = 8;

uintmax_t FileSize(const std::string& path)
{
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

} // namespace

OvMeshOffFiler::OvMeshOffFiler()
{
    Describe("Object File Format", {"off"}, kReads | kWrites);
}

bool OvMeshOffFiler::ReadMesh(const std::string& path, OvMesh3d& mesh)
{
    OvNumericLocaleGuard cNumbers;
    CStdioFileEx file(path, CStdioFileEx::kReadText);
    std::string_view line;
    if (!file.ReadLine(line) || line.size() != 3 || strncasecmp(line.data(), "OFF", 3) != 0)
        Throw("OFF file header is missing.", -1);

    enum class Section
    {
        Counts,
        Vertices,
        Faces
    } section = Section::Counts;
    size_t vertexTotal = 0;
    size_t faceTotal = 0;
    size_t facesRead = 0;
    OvIndexedMeshBuilder builder(mesh);

    for (;;) {
        if (!file.ReadLine(line))
            Fail(builder, "Unexpected end of file reached.", -1);
        const char* cursor;
        const char* end;
        DataOfLine(line, cursor, end);
        if (cursor == end)
            continue;
        const int lineNumber = file.lineCounter;

        if (section == Section::Counts) {
            int vertices, faces, edges;
            if (!ScanInt(cursor, end, vertices) || !ScanInt(cursor, end, faces) || !ScanInt(cursor, end, edges) ||
                vertices < 0 || faces < 0)
                Fail(builder, "Invalid file format.", lineNumber);
            vertexTotal = static_cast<size_t>(vertices);
            faceTotal = static_cast<size_t>(faces);
            const uintmax_t size = FileSize(path);
            const size_t vertexRoom = static_cast<size_t>(std::min<uintmax_t>(vertexTotal, size / kMinVertexLineBytes));
            const size_t faceRoom = static_cast<size_t>(std::min<uintmax_t>(faceTotal, size / kMinFaceLineBytes));
            builder.ReservePoints(vertexRoom);
            // The weld index is left to grow with the points that come: sized
            // from the count, a file of junk could make it several times its size.
            mesh.ReserveArrays(mesh.VertexCount() + vertexRoom, mesh.FacetCount() + faceRoom);
            // Empty sections are complete at once: an empty or point-only
            // file reads back.
            section = vertexTotal > 0 ? Section::Vertices : Section::Faces;
            if (section == Section::Faces && faceTotal == 0)
                break;
            continue;
        }

        if (section == Section::Vertices) {
            OvPoint3d p;
            if (!ScanFloat(cursor, end, p.x) || !ScanFloat(cursor, end, p.y) || !ScanFloat(cursor, end, p.z))
                Fail(builder, "Invalid file format.", lineNumber);
            builder.AddPoint(p);
            if (builder.PointCount() == vertexTotal) {
                section = Section::Faces;
                if (faceTotal == 0)
                    break;
            }
            continue;
        }

        ReadFaceLine(cursor, end, vertexTotal, builder, lineNumber);
        if (++facesRead == faceTotal)
            break;
    }
    builder.Finish();
    file.Close();
    return true;
}

bool OvMeshOffFiler::WriteMesh(const IOvMesh3d& mesh, const std::string& path)
{
    CStdioFileEx file(path, CStdioFileEx::kWriteText);
    // The text printf would give for "%zu %zu %zu", "%.9g %.9g %.9g" and
    // "3 %u %u %u" lines in the C locale, formatted in place. The vertex and
    // facet lines are formatted a piece at a time on several threads, which
    // only read the mesh.
    const size_t vertexCount = mesh.VertexCount();
    const size_t facetCount = mesh.FacetCount();
    char header[80];
    const int headerLength =
        std::snprintf(header, sizeof header, "OFF\r\n%zu %zu %zu\r\n", vertexCount, facetCount, CountMeshEdges(mesh));
    file.WriteString(std::string_view(header, static_cast<size_t>(headerLength)));
    constexpr size_t kVertexLineRoom = 3 * OvTextBlockWriter::kFloatRoom + 4;
    WriteItemPieces(file, vertexCount, kVertexLineRoom, [&](size_t i, OvTextBlockWriter& out) {
        out.PutGeneralPoint(mesh.Vertex(i));
        out.Put("\r\n");
    });
    constexpr size_t kFacetLineRoom = 2 + 3 * OvTextBlockWriter::kUnsignedRoom + 4;
    WriteItemPieces(file, facetCount, kFacetLineRoom, [&](size_t i, OvTextBlockWriter& out) {
        out.Put("3 ");
        out.PutCorners(mesh.Facet(i), " ");
        out.Put("\r\n");
    });
    file.Close();
    return true;
}
