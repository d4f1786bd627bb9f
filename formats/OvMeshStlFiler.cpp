// SPDX-License-Identifier: MIT
#include "OvMeshStlFiler.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <strings.h>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "CStdioFileEx.h"
#include "OvAsciiText.h"
#include "OvAtomicFile.h"
#include "OvFileException.h"
#include "OvNumericLocale.h"
#include "OvRegularFile.h"
#include "OvTextBlockWriter.h"
#include "OvTextPieces.h"
#include "OvTextScan.h"
#include "OvTriangleWelder.h"
#include "OvBatchPipeline.h"

namespace {

constexpr uint64_t kHeaderSize = 80;
constexpr uint64_t kPreambleSize = kHeaderSize + 4;
constexpr uint64_t kRecordSize = 50;
// Records read per block: about 200 KB. The buffers of a read (the block, its
// triangles and the three batches in flight between the two threads) stay near
// 1 MB whatever the size of the file.
constexpr size_t kRecordsPerBlock = 4096;
// Facets of an ASCII file handed to the mesh at once.
constexpr size_t kAsciiBatch = 4096;

[[noreturn]] void ThrowInvalidFormat()
{
    throw OvMeshFilerException("Invalid file format.");
}

uint32_t LoadU32(const unsigned char* bytes)
{
    uint32_t value;
    std::memcpy(&value, bytes, 4);
    if constexpr (std::endian::native == std::endian::big)
        value = __builtin_bswap32(value);
    return value;
}

float LoadFloat(const unsigned char* bytes)
{
    return std::bit_cast<float>(LoadU32(bytes));
}

void StoreU32(unsigned char* bytes, uint32_t value)
{
    if constexpr (std::endian::native == std::endian::big)
        value = __builtin_bswap32(value);
    std::memcpy(bytes, &value, 4);
}

void StoreFloat(unsigned char* bytes, float value)
{
    StoreU32(bytes, std::bit_cast<uint32_t>(value));
}

// A file opened for reading, closed when it goes out of scope.
class OvReadHandle
{
public:
    explicit OvReadHandle(const std::string& path) : filePath(path)
    {
        // Only a regular file: a FIFO or a device would never end.
        fd = OvOpenRegularFile(path);
        if (fd < 0)
            throw OvFileException(OvFileException::Cause::Open, path, errno);
        struct stat info
        {};
        if (fstat(fd, &info) != 0) {
            const int error = errno;
            ::close(fd);
            throw OvFileException(OvFileException::Cause::Open, path, error);
        }
        size = static_cast<uint64_t>(info.st_size);
    }
    ~OvReadHandle() { ::close(fd); }
    OvReadHandle(const OvReadHandle&) = delete;
    OvReadHandle& operator=(const OvReadHandle&) = delete;

    // Reads up to `wanted` bytes; fewer only at the end of the file.
    size_t Read(void* data, size_t wanted)
    {
        char* bytes = static_cast<char*>(data);
        size_t got = 0;
        while (got < wanted) {
            const ssize_t n = ::read(fd, bytes + got, wanted - got);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw OvFileException(OvFileException::Cause::Read, filePath, errno);
            }
            if (n == 0)
                break;
            got += static_cast<size_t>(n);
        }
        return got;
    }

    uint64_t size = 0;

private:
    std::string filePath;
    int fd = -1;
};

// The binary writer's file: every failure becomes the file exception.
class OvBinaryOutput
{
public:
    explicit OvBinaryOutput(const std::string& path) : filePath(path)
    {
        if (!file.Create(path))
            throw OvFileException(OvFileException::Cause::Write, path, file.errorNumber);
    }
    void Write(const void* data, size_t size)
    {
        if (!file.Write(data, size))
            throw OvFileException(OvFileException::Cause::Write, filePath, file.errorNumber);
    }
    void Close()
    {
        if (!file.Commit())
            throw OvFileException(OvFileException::Cause::Write, filePath, file.errorNumber);
    }

private:
    std::string filePath;
    OvAtomicFile file;
};

// Whether the line, which begins with its first word, begins with the given
// word, of whatever length, in any case.
bool FirstWordIs(std::string_view line, std::string_view word)
{
    return line.size() >= word.size() && (line.size() == word.size() || IsAsciiSpace(line[word.size()])) &&
        strncasecmp(line.data(), word.data(), word.size()) == 0;
}

// A coordinate of a vertex line. "nan", "inf" and numbers beyond a float are
// read too (as what they say): the triangle is then refused, not the file.
bool ScanCoordinate(const char*& cursor, const char* end, float& value)
{
    return ScanFloat(cursor, end, value) || ScanNonFinite(cursor, end, value);
}

// A vertex line: any first word, then three coordinates.
bool ScanVertexLine(std::string_view line, OvPoint3d& p)
{
    const char* cursor = line.data();
    const char* end = cursor + line.size();
    return ScanWord(cursor, end) && ScanCoordinate(cursor, end, p.x) && ScanCoordinate(cursor, end, p.y) &&
        ScanCoordinate(cursor, end, p.z);
}

// The next line that holds anything but white space, without the white space
// at its ends; blank lines carry nothing.
bool ReadDataLine(CStdioFileEx& file, std::string_view& line)
{
    while (file.ReadLine(line)) {
        line = TrimAsciiSpace(line);
        if (!line.empty())
            return true;
    }
    return false;
}

// Whether the file's first bytes could be text: no byte below TAB (a binary
// header and count hold zeros, text never does), unless a UTF-16 mark begins it.
bool BeginsLikeText(const std::string& path)
{
    OvReadHandle file(path);
    unsigned char bytes[kPreambleSize];
    const size_t got = file.Read(bytes, sizeof bytes);
    if (got >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF)))
        return true;
    return std::none_of(bytes, bytes + got, [](unsigned char b) { return b < '\t'; });
}

// Reads the binary layout into the mesh. Without trailingBytesAllowed the length
// must be exactly 84 + 50 * N; with it, bytes past the N records are ignored.
void ReadBinaryStl(const std::string& path, OvMesh3d& mesh, bool trailingBytesAllowed)
{
    OvReadHandle file(path);
    unsigned char preamble[kPreambleSize];
    // The whole header must be there: a shorter file is no binary STL.
    if (file.Read(preamble, sizeof preamble) != sizeof preamble)
        ThrowInvalidFormat();
    const uint64_t count = LoadU32(preamble + kHeaderSize);
    // 64-bit sum: 84 + 50 * (2^32 - 1) does not fit 32 bits. The length check
    // also bounds every reservation below by the size of the file.
    const uint64_t needed = kPreambleSize + kRecordSize * count;
    if (trailingBytesAllowed ? file.size < needed : file.size != needed)
        ThrowInvalidFormat();

    // The arrays are reserved for one vertex per facet; the weld index, which
    // costs more per entry, for the half a closed mesh needs (it grows if not).
    const size_t total = mesh.FacetCount() + static_cast<size_t>(count);
    mesh.Reserve(total, total, mesh.VertexCount() + static_cast<size_t>(count) / 2);

    // Records are decoded and their corners numbered here while the previous
    // block is welded on a second thread.
    OvTriangleWelder welder(mesh);
    welder.Reserve(static_cast<size_t>(count));
    const size_t blockRecords = static_cast<size_t>(std::min<uint64_t>(count, kRecordsPerBlock));
    std::vector<unsigned char> block(blockRecords * kRecordSize);
    std::vector<OvTriangle3d> triangles(blockRecords);
    OvTriangleWelder::Batch batch;
    OvBatchPipeline<OvTriangleWelder::Batch> pipeline([&welder](OvTriangleWelder::Batch& b) { welder.Apply(b); });
    uint64_t left = count;
    while (left > 0) {
        const size_t records = static_cast<size_t>(std::min<uint64_t>(left, blockRecords));
        const size_t bytes = records * kRecordSize;
        // The file may have shrunk since its length was checked: what was read
        // before stays, as it would block by block.
        if (file.Read(block.data(), bytes) != bytes) {
            pipeline.Finish();
            ThrowInvalidFormat();
        }
        for (size_t r = 0; r < records; ++r) {
            const unsigned char* record = block.data() + r * kRecordSize;
            for (int corner = 0; corner < 3; ++corner) {
                const unsigned char* p = record + 12 + 12 * corner;
                triangles[r].p[corner] = {LoadFloat(p), LoadFloat(p + 4), LoadFloat(p + 8)};
            }
        }
        welder.Identify(triangles.data(), records, batch);
        pipeline.Hand(batch);
        left -= records;
    }
    pipeline.Finish();
}

// How the ASCII road ended.
struct OvStlAsciiOutcome
{
    size_t facets = 0; // complete facets read, refused ones included
    bool stoppedAtMismatch = false; // a line did not fit the layout (else: the end of the file)
};

OvStlAsciiOutcome ReadAsciiStl(const std::string& path, OvMesh3d& mesh)
{
    OvNumericLocaleGuard cNumbers;
    CStdioFileEx file(path, CStdioFileEx::kReadText);
    std::string first;
    if (!file.ReadString(first) || !FirstWordIs(TrimAsciiSpace(first), "solid"))
        ThrowInvalidFormat();
    std::string_view line;

    // Positional: of a facet's seven lines only the three vertex lines are
    // looked at, and blank lines are skipped. Where a facet's normal line would
    // stand, "endsolid" ends a solid; another "solid" may then follow, as an
    // assembly holds several, and its facets are read too. The first missing
    // line, unreadable vertex line or line after "endsolid" other than "solid"
    // ends reading, keeping the facets before it. A facet with a coordinate
    // that is not finite is refused by the welder, like a degenerate one.
    // Facets reach the mesh in batches, in file order, welded while the next
    // batch is parsed.
    OvStlAsciiOutcome outcome;
    OvTriangleWelder welder(mesh);
    std::vector<OvTriangle3d> batch;
    batch.reserve(kAsciiBatch);
    {
        OvBatchPipeline<std::vector<OvTriangle3d>> pipeline([&welder](std::vector<OvTriangle3d>& triangles) {
            welder.AddTriangles(triangles.data(), triangles.size());
        });
        try {
            if (ReadDataLine(file, line)) { // the first facet's normal line
                for (;;) {
                    if (FirstWordIs(line, "endsolid")) {
                        if (!ReadDataLine(file, line)) // the end of the last solid
                            break;
                        if (!FirstWordIs(line, "solid")) {
                            outcome.stoppedAtMismatch = true;
                            break;
                        }
                        if (!ReadDataLine(file, line)) // the next solid's first normal line
                            break;
                        continue;
                    }
                    if (!ReadDataLine(file, line)) // outer loop
                        break;
                    OvTriangle3d triangle;
                    bool complete = true;
                    for (int corner = 0; corner < 3 && complete; ++corner) {
                        complete = ReadDataLine(file, line);
                        if (complete && !ScanVertexLine(line, triangle.p[corner])) {
                            outcome.stoppedAtMismatch = true;
                            complete = false;
                        }
                    }
                    if (!complete || !ReadDataLine(file, line) || !ReadDataLine(file, line)) // endloop, endfacet
                        break;
                    batch.push_back(triangle);
                    ++outcome.facets;
                    if (batch.size() == kAsciiBatch)
                        pipeline.Hand(batch);
                    if (!ReadDataLine(file, line)) // the next facet's normal line
                        break;
                }
            }
            pipeline.Hand(batch);
            pipeline.Finish();
        } catch (const OvFileException&) {
            // What was read before the file failed stays, as it would facet by facet.
            pipeline.Finish();
            welder.AddTriangles(batch.data(), batch.size());
            throw;
        }
    }
    file.Close();
    return outcome;
}

} // namespace

OvMeshStlBaseFiler::OvMeshStlBaseFiler()
{
    Describe("Lithography", {"stl"}, kReads | kWrites);
}

bool OvMeshStlBinaryFiler::ReadMesh(const std::string& path, OvMesh3d& mesh)
{
    ReadBinaryStl(path, mesh, false);
    return true;
}

bool OvMeshStlBinaryFiler::WriteMesh(const IOvMesh3d& mesh, const std::string& path)
{
    const size_t count = mesh.FacetCount();
    if (count > UINT32_MAX)
        throw OvMeshFilerException("Too many facets for a binary STL file.");
    OvBinaryOutput file(path);
    unsigned char preamble[kPreambleSize] = {};
    StoreU32(preamble + kHeaderSize, static_cast<uint32_t>(count));
    file.Write(preamble, sizeof preamble);
    for (size_t i = 0; i < count; ++i) {
        const OvTriangle3d triangle = mesh.Triangle(i);
        const OvPoint3d normal = TriangleNormal(triangle);
        unsigned char record[kRecordSize] = {};
        const OvPoint3d* points[4] = {&normal, &triangle.p[0], &triangle.p[1], &triangle.p[2]};
        for (int k = 0; k < 4; ++k) {
            StoreFloat(record + 12 * k, points[k]->x);
            StoreFloat(record + 12 * k + 4, points[k]->y);
            StoreFloat(record + 12 * k + 8, points[k]->z);
        }
        file.Write(record, sizeof record);
    }
    file.Close();
    return true;
}

bool OvMeshStlAsciiFiler::ReadMesh(const std::string& path, OvMesh3d& mesh)
{
    ReadAsciiStl(path, mesh);
    return true;
}

bool OvMeshStlAsciiFiler::WriteMesh(const IOvMesh3d& mesh, const std::string& path)
{
    CStdioFileEx file(path, CStdioFileEx::kWriteText);
    file.WriteString("solid\r\n");
    // Each facet as printf's "%#.8e" gives its numbers in the C locale,
    // formatted in place, a piece of facets at a time on several threads,
    // which only read the mesh.
    constexpr std::string_view kNormal = "   facet normal ", kLoop = "\r\n      outer loop\r\n",
                               kVertex = "         vertex ", kEnd = "      endloop\r\n   endfacet\r\n";
    constexpr size_t kNumbersRoom = 3 * (OvTextBlockWriter::kFloatRoom + 1) + 2;
    constexpr size_t kFacetRoom =
        kNormal.size() + kNumbersRoom + kLoop.size() + 3 * (kVertex.size() + kNumbersRoom) + kEnd.size();
    WriteItemPieces(file, mesh.FacetCount(), kFacetRoom, [&](size_t i, OvTextBlockWriter& out) {
        const OvTriangle3d t = mesh.Triangle(i);
        out.Put(kNormal);
        out.PutExponentPoint(TriangleNormal(t));
        out.Put(kLoop);
        for (const OvPoint3d& p : t.p) {
            out.Put(kVertex);
            out.PutExponentPoint(p);
            out.Put("\r\n");
        }
        out.Put(kEnd);
    });
    file.WriteString("endsolid\r\n");
    file.Close();
    return true;
}

OvMeshStlFiler::OvMeshStlFiler(OvYesNoQuestion askBinaryLayout)
    : binaryFiler(std::make_unique<OvMeshStlBinaryFiler>()),
      asciiFiler(std::make_unique<OvMeshStlAsciiFiler>()),
      askBinary(std::move(askBinaryLayout))
{}

OvMeshStlFiler::~OvMeshStlFiler()
{
    binaryFiler.reset();
    asciiFiler.reset();
}

bool OvMeshStlFiler::ReadMesh(const std::string& path, OvMesh3d& mesh)
{
    try {
        return binaryFiler->ReadMesh(path, mesh);
    } catch (const OvMeshFilerException&) {
        // Not a binary STL: the layout decides, so try it as text.
    }
    const OvStlAsciiOutcome text = ReadAsciiStl(path, mesh);
    if (text.facets > 0)
        return true;
    // No facet as text. A binary file whose header begins with "solid" and which
    // has bytes past its records lands here: when its count fits its length it
    // is read as binary. A text file cannot pass for one (its count bytes are
    // text, which makes N hundreds of millions). Otherwise only a text solid
    // without facets may stay empty: a file that stopped at a line out of the
    // layout, or whose first bytes are no text, is no STL.
    try {
        ReadBinaryStl(path, mesh, true);
        return true;
    } catch (const OvMeshFilerException&) {}
    if (text.stoppedAtMismatch || !BeginsLikeText(path))
        ThrowInvalidFormat();
    return true;
}

bool OvMeshStlFiler::WriteMesh(const IOvMesh3d& mesh, const std::string& path)
{
    if (askBinary(kBinaryQuestion))
        return binaryFiler->WriteMesh(mesh, path);
    return asciiFiler->WriteMesh(mesh, path);
}
