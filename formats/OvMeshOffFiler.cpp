// SPDX-License-Identifier: MIT
#include "OvMeshOffFiler.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <strings.h>
#include <vector>

#include "CStdioFileEx.h"
#include "OvAsciiText.h"
#include "OvChunkedArray.h"
#include "OvMeshEdgeCount.h"
#include "OvNumericLocale.h"
#include "OvTextScan.h"
#include "OvWeldPipeline.h"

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

[[noreturn]] void Throw(const char* message, int line)
{
    throw OvMeshFilerException(message, line);
}

uintmax_t FileSize(const std::string& path)
{
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

// Builds the mesh on a second thread (see OvWeldPipeline) while the reader
// parses on: the vertex section's points are welded in file order, in groups
// whose weld cells are requested from memory before the first point needs its
// own; the faces' triangles, in file vertex numbers already checked against the
// vertex count, are then added through the numbers the points welded to.
class OvOffMeshBuilder
{
public:
    explicit OvOffMeshBuilder(OvMesh3d& target) : mesh(target), pipeline([this](Batch& b) { Build(b); })
    {
        batch.points.reserve(kBatch);
        batch.corners.reserve(3 * kBatch);
    }

    void ReserveVertices(size_t n) { meshVertexOf.Reserve(n); }

    void AddPoint(const OvPoint3d& p)
    {
        batch.points.push_back(p);
        ++pointCount;
        if (batch.points.size() == kBatch)
            pipeline.Hand(batch);
    }

    // A triangle of file vertex numbers below PointCount().
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c)
    {
        batch.corners.insert(batch.corners.end(), {a, b, c});
        if (batch.corners.size() >= 3 * kBatch)
            pipeline.Hand(batch);
    }

    // Waits until everything added is in the mesh.
    void Finish()
    {
        pipeline.Hand(batch);
        pipeline.Finish();
    }

    // File vertices read so far, welded or not yet.
    size_t PointCount() const { return pointCount; }

private:
    struct Batch
    {
        std::vector<OvPoint3d> points;
        std::vector<uint32_t> corners;
        void clear()
        {
            points.clear();
            corners.clear();
        }
    };

    void Build(const Batch& b)
    {
        constexpr size_t kGroup = 16;
        OvMesh3d::WeldProbe probes[kGroup];
        const size_t n = b.points.size();
        for (size_t first = 0; first < n; first += kGroup) {
            const size_t group = std::min(kGroup, n - first);
            for (size_t k = 0; k < group; ++k)
                probes[k] = mesh.ProbeVertex(b.points[first + k]);
            for (size_t k = 0; k < group; ++k)
                meshVertexOf.PushBack(mesh.AddVertex(b.points[first + k], probes[k]));
        }
        for (size_t i = 0; i + 2 < b.corners.size(); i += 3)
            mesh.AddFacet(
                {{meshVertexOf[b.corners[i]], meshVertexOf[b.corners[i + 1]], meshVertexOf[b.corners[i + 2]]}});
    }

    static constexpr size_t kBatch = 4096;
    OvMesh3d& mesh;
    // File vertex number to mesh vertex (several file vertices may weld to one).
    OvChunkedArray<size_t> meshVertexOf;
    Batch batch;
    size_t pointCount = 0;
    OvWeldPipeline<Batch> pipeline; // last: its thread ends before the rest goes
};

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
    OvOffMeshBuilder builder(mesh);
    // What was read before a failure stays in the mesh, as it would line by line.
    const auto fail = [&](const char* message, int line) {
        builder.Finish();
        Throw(message, line);
    };

    for (;;) {
        if (!file.ReadLine(line))
            fail("Unexpected end of file reached.", -1);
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
                fail("Invalid file format.", lineNumber);
            vertexTotal = static_cast<size_t>(vertices);
            faceTotal = static_cast<size_t>(faces);
            const uintmax_t size = FileSize(path);
            const size_t vertexRoom = static_cast<size_t>(std::min<uintmax_t>(vertexTotal, size / kMinVertexLineBytes));
            const size_t faceRoom = static_cast<size_t>(std::min<uintmax_t>(faceTotal, size / kMinFaceLineBytes));
            builder.ReserveVertices(vertexRoom);
            mesh.Reserve(mesh.vertices.count + vertexRoom, mesh.facets.count + faceRoom);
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
                fail("Invalid file format.", lineNumber);
            builder.AddPoint(p);
            if (builder.PointCount() == vertexTotal) {
                section = Section::Faces;
                if (faceTotal == 0)
                    break;
            }
            continue;
        }

        const char* token;
        const char* tokenEnd;
        int cornerCount;
        // A negative corner count is out of range like any count that the line
        // cannot hold.
        if (!NextToken(cursor, end, token, tokenEnd) || !ScanInt(token, tokenEnd, cornerCount) || cornerCount < 0)
            fail("Invalid file format.", lineNumber);
        uint32_t a = 0, b = 0, c = 0;
        for (int k = 0; k < cornerCount; ++k) {
            // The number that begins the next token; the rest of the token is passed over.
            int number;
            if (!ScanInt(cursor, end, number))
                fail("Invalid file format.", lineNumber);
            while (cursor < end && !IsAsciiSpace(*cursor))
                ++cursor;
            if (number < 0 || static_cast<size_t>(number) >= vertexTotal)
                fail("Vertex index is out of range.", lineNumber);
            const auto vertex = static_cast<uint32_t>(number);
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
        if (++facesRead == faceTotal)
            break;
    }
    builder.Finish();
    file.Close();
    return true;
}

bool OvMeshOffFiler::WriteMesh(const IOvMesh3d& mesh, const std::string& path)
{
    OvNumericLocaleGuard cNumbers;
    CStdioFileEx file(path, CStdioFileEx::kWriteText);
    file.WriteString("OFF\r\n");
    const size_t vertexCount = mesh.VertexCount();
    const size_t facetCount = mesh.FacetCount();
    file.WriteFormat("%zu %zu %zu\r\n", vertexCount, facetCount, CountMeshEdges(mesh));
    for (size_t i = 0; i < vertexCount; ++i) {
        const OvPoint3d& p = mesh.Vertex(i);
        file.WriteFormat("%.9g %.9g %.9g\r\n", double(p.x), double(p.y), double(p.z));
    }
    for (size_t i = 0; i < facetCount; ++i) {
        const OvFacet& f = mesh.Facet(i);
        file.WriteFormat("3 %zu %zu %zu\r\n", f.v[0], f.v[1], f.v[2]);
    }
    file.Close();
    return true;
}
