// SPDX-License-Identifier: MIT
#include "OvMeshOffFiler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <strings.h>
#include <vector>

#include "CStdioFileEx.h"
#include "OvAsciiText.h"
#include "OvIndexedMeshBuilder.h"
#include "OvMeshEdgeCount.h"
#include "OvNumericLocale.h"
#include "OvTextBlockWriter.h"
#include "OvTextPieces.h"
#include "OvTextScan.h"

namespace {

// The fewest bytes a vertex line ("0 0 0" and a line end) and a face line that
// makes a triangle ("3 0 1 2" and a line end) can take: announced counts are
// only reserved as far as the file could hold them.
constexpr uintmax_t kMinVertexLineBytes = 6;
constexpr uintmax_t kMinFaceLineBytes = 8;

// The part of the line that carries data: white space trimmed at both ends,
// cut at the first "#", trimmed again. Empty for a blank or comment line.
void DataOfLine(std::string_view line, const char*& begin, const char*& end)
{
    begin = line.data();
    end = begin + line.size();
    if (const void* hash = std::memchr(begin, '#', line.size()))
        end = static_cast<const char*>(hash);
    while (begin < end && IsAsciiSpace(*begin))
        ++begin;
    while (end > begin && IsAsciiSpace(end[-1]))
        --end;
}

// The next blank-separated token of [cursor, end), or false when none is left.
bool NextToken(const char*& cursor, const char* end, const char*& token, const char*& tokenEnd)
{
    while (cursor < end && IsAsciiSpace(*cursor))
        ++cursor;
    if (cursor == end)
        return false;
    token = cursor;
    while (cursor < end && !IsAsciiSpace(*cursor))
        ++cursor;
    tokenEnd = cursor;
    return true;
}

// One index of a plain triangle line (see ScanPlainTriangle): white space,
// then one to nine digits ending the token, making a value below `limit`.
bool ScanPlainIndex(const char*& p, const char* end, size_t limit, size_t& value)
{
    while (p < end && IsAsciiSpace(*p))
        ++p;
    const char* const digits = p;
    value = 0;
    while (p < end && p - digits < 9 && *p >= '0' && *p <= '9')
        value = value * 10 + static_cast<size_t>(*p++ - '0');
    return p != digits && (p == end || IsAsciiSpace(*p)) && value < limit;
}

// The corners of a face line that is the count 3 and three indices below
// `limit` in plain decimal digits (at most nine each), all separated by white
// space; what follows the third index is passed over, as on the general road.
// False for any other line, which then takes the general road: it reads such
// a line to the same triangle, and gives the error for a line that has one.
bool ScanPlainTriangle(const char* p, const char* end, size_t limit, size_t& a, size_t& b, size_t& c)
{
    if (end - p < 2 || p[0] != '3' || !IsAsciiSpace(p[1]))
        return false;
    ++p;
    return ScanPlainIndex(p, end, limit, a) && ScanPlainIndex(p, end, limit, b) && ScanPlainIndex(p, end, limit, c);
}

[[noreturn]] void Throw(const char* message, int line)
{
    throw OvMeshFilerException(message, line);
}

// What was read before a failure stays in the mesh, as it would line by line.
[[noreturn]] void Fail(OvIndexedMeshBuilder& builder, const char* message, int line)
{
    builder.Finish();
    Throw(message, line);
}

// Adds the triangles of one face line (data only, see DataOfLine): its
// polygon as a fan around the first corner. Fails the read on a line that is
// no face or names a point that is not there.
void ReadFaceLine(const char* cursor, const char* end, size_t vertexTotal, OvIndexedMeshBuilder& builder,
                  int lineNumber)
{
    // Most lines of most files are triangles: read at once.
    size_t a = 0, b = 0, c = 0;
    if (ScanPlainTriangle(cursor, end, vertexTotal, a, b, c)) {
        builder.AddTriangle(a, b, c);
        return;
    }

    const char* token;
    const char* tokenEnd;
    int cornerCount;
    // A negative corner count is out of range like any count that the line
    // cannot hold.
    if (!NextToken(cursor, end, token, tokenEnd) || !ScanInt(token, tokenEnd, cornerCount) || cornerCount < 0)
        Fail(builder, "Invalid file format.", lineNumber);
    for (int k = 0; k < cornerCount; ++k) {
        // The number that begins the next token; the rest of the token is passed over.
        int number;
        if (!ScanInt(cursor, end, number))
            Fail(builder, "Invalid file format.", lineNumber);
        while (cursor < end && !IsAsciiSpace(*cursor))
            ++cursor;
        if (number < 0 || static_cast<size_t>(number) >= vertexTotal)
            Fail(builder, "Vertex index is out of range.", lineNumber);
        const auto vertex = static_cast<size_t>(number);
        // A fan around the first corner: (i0, i1, i2), (i0, i2, i3), ...
        if (k == 0)
            a = vertex;
        else if (k == 1)
            b = vertex;
        else if (k == 2)
            c = vertex;
        else {
            b = c;
            c = vertex;
        }
        if (k >= 2)
            builder.AddTriangle(a, b, c);
    }
}

uintmax_t FileSize(const std::string& path)
{
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

} // namespace

OvMeshOffFiler::OvMeshOffFiler()
{
    canRead = true;
    canWrite = true;
    supportsGroups = false;
    description = "Object File Format";
    AddExtension("off");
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
