// SPDX-License-Identifier: MIT
#include "OvMeshStlFiler.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <strings.h>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CStdioFileEx.h"
#include "OvAtomicFile.h"
#include "OvFileException.h"
#include "OvNumericLocale.h"
#include "OvTextScan.h"
#include "OvTriangleWelder.h"
#include "OvWeldPipeline.h"

namespace {

constexpr uint64_t kHeaderSize = 80;
constexpr uint64_t kPreambleSize = kHeaderSize + 4;
constexpr uint64_t kRecordSize = 50;
// Records read per block: about 1 MB.
constexpr size_t kRecordsPerBlock = 20000;
// Facets of an ASCII file handed to the mesh at once.
constexpr size_t kAsciiBatch = 4096;
// An ASCII facet written by common programs takes about 250 bytes; the guess
// only sizes the corner table at the start (it grows when the guess is low).
constexpr uintmax_t kTypicalAsciiFacetBytes = 250;
constexpr uintmax_t kMostExpectedAsciiFacets = uintmax_t(1) << 22;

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
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw OvFileException(OvFileException::Cause::Open, path, errno);
        struct stat info
        {};
        const int error = fstat(fd, &info) != 0 ? errno : (S_ISDIR(info.st_mode) ? EISDIR : 0);
        if (error != 0) {
            ::close(fd);
            throw OvFileException(OvFileException::Cause::Open, path, error);
        }
        size = S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0;
        regular = S_ISREG(info.st_mode);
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
    bool regular = false;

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

// Whether the line's first whitespace-delimited word, of whatever length, is
// "solid" in any case.
bool BeginsWithSolid(const std::string& line)
{
    const char* cursor = line.c_str();
    if (!ScanWord(cursor, line.c_str() + line.size()))
        return false;
    const char* word = line.c_str() + line.find_first_not_of(" \t\r\n\v\f");
    return cursor - word == 5 && strncasecmp(word, "solid", 5) == 0;
}

size_t ExpectedAsciiFacets(const std::string& path)
{
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<size_t>(std::min(size / kTypicalAsciiFacetBytes, kMostExpectedAsciiFacets));
}

// A vertex line: any first word, then three numbers.
bool ScanVertexLine(const std::string& line, OvPoint3d& p)
{
    const char* cursor = line.c_str();
    const char* end = cursor + line.size();
    return ScanWord(cursor, end) && ScanFloat(cursor, end, p.x) && ScanFloat(cursor, end, p.y) &&
        ScanFloat(cursor, end, p.z);
}

} // namespace

OvMeshStlBaseFiler::OvMeshStlBaseFiler()
{
    canRead = true;
    canWrite = true;
    supportsGroups = false;
    description = "Lithography";
    AddExtension("stl");
}

bool OvMeshStlBinaryFiler::ReadMesh(const std::string& path, OvMesh3d& mesh)
{
    OvReadHandle file(path);
    unsigned char preamble[kPreambleSize];
    // The whole header must be there: a shorter file is no binary STL.
    if (file.Read(preamble, sizeof preamble) != sizeof preamble)
        ThrowInvalidFormat();
    const uint64_t count = LoadU32(preamble + kHeaderSize);
    // 64-bit sum: 84 + 50 * (2^32 - 1) does not fit 32 bits. The length check
    // also bounds every reservation below by the size of the file.
    if (!file.regular || file.size != kPreambleSize + kRecordSize * count)
        ThrowInvalidFormat();

    // The arrays are reserved for one vertex per facet; the weld index, which
    // costs more per entry, for the half a closed mesh needs (it grows if not).
    const size_t total = mesh.facets.count + static_cast<size_t>(count);
    mesh.Reserve(total, total, mesh.vertices.count + static_cast<size_t>(count) / 2);

    OvTriangleWelder welder(mesh, static_cast<size_t>(count));
    const size_t blockRecords = static_cast<size_t>(std::min<uint64_t>(count, kRecordsPerBlock));
    std::vector<unsigned char> block(blockRecords * kRecordSize);
    std::vector<OvTriangle3d> triangles(blockRecords);
    uint64_t left = count;
    while (left > 0) {
        const size_t records = static_cast<size_t>(std::min<uint64_t>(left, blockRecords));
        const size_t bytes = records * kRecordSize;
        // The file may have shrunk since its length was checked.
        if (file.Read(block.data(), bytes) != bytes)
            ThrowInvalidFormat();
        for (size_t r = 0; r < records; ++r) {
            const unsigned char* record = block.data() + r * kRecordSize;
            for (int corner = 0; corner < 3; ++corner) {
                const unsigned char* p = record + 12 + 12 * corner;
                triangles[r].p[corner] = {LoadFloat(p), LoadFloat(p + 4), LoadFloat(p + 8)};
            }
        }
        welder.AddTriangles(triangles.data(), records);
        left -= records;
    }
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
    OvNumericLocaleGuard cNumbers;
    CStdioFileEx file(path, CStdioFileEx::kReadText);
    std::string line;
    if (!file.ReadString(line) || !BeginsWithSolid(line))
        ThrowInvalidFormat();

    // Positional: only the three vertex lines of a facet are looked at. The
    // first missing line or unreadable vertex line ends the list, keeping the
    // facets before it (a second solid ends reading this way). Facets reach the
    // mesh in batches, in file order, welded while the next batch is parsed.
    OvTriangleWelder welder(mesh, ExpectedAsciiFacets(path));
    std::vector<OvTriangle3d> batch;
    batch.reserve(kAsciiBatch);
    {
        OvWeldPipeline pipeline(welder);
        try {
            if (file.ReadString(line)) { // the first facet's normal line
                for (;;) {
                    if (!file.ReadString(line)) // outer loop
                        break;
                    OvTriangle3d triangle;
                    bool complete = true;
                    for (int corner = 0; corner < 3 && complete; ++corner)
                        complete = file.ReadString(line) && ScanVertexLine(line, triangle.p[corner]);
                    if (!complete || !file.ReadString(line) || !file.ReadString(line)) // endloop, endfacet
                        break;
                    batch.push_back(triangle);
                    if (batch.size() == kAsciiBatch)
                        pipeline.Hand(batch);
                    if (!file.ReadString(line)) // the next facet's normal line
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
    return true;
}

bool OvMeshStlAsciiFiler::WriteMesh(const IOvMesh3d& mesh, const std::string& path)
{
    OvNumericLocaleGuard cNumbers;
    CStdioFileEx file(path, CStdioFileEx::kWriteText);
    file.WriteString("solid\r\n");
    const size_t count = mesh.FacetCount();
    for (size_t i = 0; i < count; ++i) {
        const OvTriangle3d t = mesh.Triangle(i);
        const OvPoint3d n = TriangleNormal(t);
        file.WriteFormat("   facet normal %#.8e %#.8e %#.8e\r\n      outer loop\r\n", double(n.x), double(n.y),
                         double(n.z));
        for (const OvPoint3d& p : t.p)
            file.WriteFormat("         vertex %#.8e %#.8e %#.8e\r\n", double(p.x), double(p.y), double(p.z));
        file.WriteString("      endloop\r\n   endfacet\r\n");
    }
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
    return asciiFiler->ReadMesh(path, mesh);
}

bool OvMeshStlFiler::WriteMesh(const IOvMesh3d& mesh, const std::string& path)
{
    if (askBinary(kBinaryQuestion))
        return binaryFiler->WriteMesh(mesh, path);
    return asciiFiler->WriteMesh(mesh, path);
}
