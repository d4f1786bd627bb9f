// SPDX-License-Identifier: MIT
#include "OvMeshPlyFiler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "OvCodePage.h"
#include "OvNumericLocale.h"
#include "OvAtomicFile.h"
#include "OvRegularFile.h"
#include "ply.h"

namespace {

// What one read assembles; handed to every read callback as the library's pdata.
// The point and facet being assembled belong to the read, so reads never share
// them and a vertex never inherits coordinates from an earlier one.
struct PlyReadState
{
    OvMesh3d* target = nullptr;
    // Entry i: the mesh vertex of the file's vertex i. One flat array, looked up
    // once per face index, reserved from the header's count as far as the file
    // can hold it.
    std::vector<size_t> vertexMap;
    OvPoint3d point;
    // The coordinate (0 x, 1 y, 2 z) whose value completes a vertex: the one the
    // vertex element declares last, so any property order gives the right point.
    long completingCoordinate = 2;
    OvFacet facet;
    // Set when a face names a vertex the file does not have: the read then stops
    // with the format error.
    bool indexOutOfRange = false;
    // Completed points not yet welded, oldest first. Welding is a random access
    // into the mesh's weld index; prefetching a few points ahead of welding them
    // lets those accesses overlap. Every point is welded, in file order, before
    // the first face index is looked at and before the read ends.
    static constexpr size_t kPipelineDepth = 32;
    struct PendingPoint
    {
        OvPoint3d point;
        OvMesh3d::WeldProbe probe;
    };
    PendingPoint pending[kPipelineDepth];
    size_t pendingFirst = 0;
    size_t pendingCount = 0;

    void WeldOldestPending()
    {
        const PendingPoint& oldest = pending[pendingFirst];
        vertexMap.push_back(target->AddVertex(oldest.point, oldest.probe));
        pendingFirst = (pendingFirst + 1) % kPipelineDepth;
        --pendingCount;
    }
    void AddPoint(const OvPoint3d& p)
    {
        if (pendingCount == kPipelineDepth)
            WeldOldestPending();
        // Taking the probe starts loading the point's cell of the weld index.
        pending[(pendingFirst + pendingCount) % kPipelineDepth] = {p, target->ProbeVertex(p)};
        ++pendingCount;
    }
    void WeldAllPending()
    {
        while (pendingCount > 0)
            WeldOldestPending();
    }
};

float& PlyPointCoordinate(OvPoint3d& point, long i)
{
    switch (i) {
    case 0:
        return point.x;
    case 1:
        return point.y;
    case 2:
        return point.z;
    default:
        throw std::invalid_argument("idx out of range");
    }
}

[[noreturn]] void PlyErrorCallback(p_ply ply, const char* message)
{
    if (ply != nullptr)
        ply_close(ply);
    throw OvMeshFilerException(EightBitToUtf8(message));
}

int PlyVertexCallback(p_ply_argument argument)
{
    void* pdata = nullptr;
    long coordinate = 0;
    ply_get_argument_user_data(argument, &pdata, &coordinate);
    PlyReadState& state = *static_cast<PlyReadState*>(pdata);
    PlyPointCoordinate(state.point, coordinate) = static_cast<float>(ply_get_argument_value(argument));
    if (coordinate == state.completingCoordinate) {
        state.AddPoint(state.point);
        state.point = OvPoint3d {};
    }
    return 1;
}

// One call per list value: a list of k indices adds the fan (first, second,
// third), (first, third, fourth), ... An index that is not a vertex read so far
// stops the read. A vertex that is not finite is in no mesh (its map entry is
// OvNoIndex), so the mesh refuses the facets that use it.
int PlyFaceCallback(p_ply_argument argument)
{
    void* pdata = nullptr;
    ply_get_argument_user_data(argument, &pdata, nullptr);
    PlyReadState& state = *static_cast<PlyReadState*>(pdata);
    long valueIndex = 0;
    ply_get_argument_property(argument, nullptr, nullptr, &valueIndex);
    if (valueIndex < 0)
        return 1;
    state.WeldAllPending();
    const double value = ply_get_argument_value(argument);
    // The double is range-checked before it becomes an index (NaN fails too).
    if (!(value >= 0.0) || !(value < static_cast<double>(state.vertexMap.size()))) {
        state.indexOutOfRange = true;
        return 0;
    }
    const OvIndex32 m = ToIndex32(state.vertexMap[static_cast<size_t>(value)]);
    if (valueIndex <= 2) {
        state.facet.v[valueIndex] = m;
    } else {
        state.facet.v[1] = state.facet.v[2];
        state.facet.v[2] = m;
    }
    if (valueIndex >= 2)
        state.target->AddFacet(state.facet);
    return 1;
}

struct StreamClose
{
    void operator()(FILE* stream) const { std::fclose(stream); }
};

// The first element of that name, as the library's own look-up finds it, or null.
p_ply_element FindElement(p_ply ply, const char* elementName)
{
    for (p_ply_element e = ply_get_next_element(ply, nullptr); e != nullptr; e = ply_get_next_element(ply, e)) {
        const char* name = nullptr;
        ply_get_element_info(e, &name, nullptr);
        if (std::string_view(name) == elementName)
            return e;
    }
    return nullptr;
}

// Where the named property stands in the element's list, or -1.
long PropertyPosition(p_ply ply, const char* elementName, const char* propertyName)
{
    const p_ply_element element = FindElement(ply, elementName);
    if (element == nullptr)
        return -1;
    long position = 0;
    for (p_ply_property p = ply_get_next_property(element, nullptr); p != nullptr;
         p = ply_get_next_property(element, p)) {
        const char* name = nullptr;
        ply_get_property_info(p, &name, nullptr, nullptr, nullptr);
        if (std::string_view(name) == propertyName)
            return position;
        ++position;
    }
    return -1;
}

// The face list goes by two names: "vertex_indices", as this filer writes it,
// and "vertex_index", as assimp's exporter and many scanners write it. Null
// when the face element has neither (or there is no face element).
const char* FaceListName(p_ply ply)
{
    for (const char* name : {"vertex_indices", "vertex_index"})
        if (PropertyPosition(ply, "face", name) >= 0)
            return name;
    return nullptr;
}

// Whether the file declares faces: a face element with at least one instance.
bool DeclaresFaces(p_ply ply)
{
    const p_ply_element face = FindElement(ply, "face");
    long count = 0;
    if (face != nullptr)
        ply_get_element_info(face, nullptr, &count);
    return count > 0;
}

// The most instances the rest of the file can hold when each needs at least
// minimumBytes (a value takes at least one byte in binary and two in ASCII).
size_t CapByFileSize(long count, size_t fileBytes, size_t minimumBytes)
{
    if (count <= 0)
        return 0;
    return std::min(static_cast<size_t>(count), fileBytes / minimumBytes);
}

} // namespace

OvMeshPlyFiler::OvMeshPlyFiler(OvYesNoQuestion askBinary) : askBinary(std::move(askBinary))
{
    Describe("Stanford Polygon", {"ply"}, kReads | kWrites);
}

bool OvMeshPlyFiler::ReadMesh(const std::string& path, OvMesh3d& mesh)
{
    OvNumericLocaleGuard locale;
    // Only a regular file: a FIFO or a device would never end.
    const std::unique_ptr<FILE, StreamClose> stream(OvOpenRegularStream(path));
    if (stream == nullptr)
        throw OvMeshFilerException("Unable to open file");
    p_ply ply = ply_open_from_file(stream.get(), PlyErrorCallback, 0, nullptr);
    ply_read_header(ply);

    PlyReadState state;
    state.target = &mesh;
    const long xAt = PropertyPosition(ply, "vertex", "x");
    const long yAt = PropertyPosition(ply, "vertex", "y");
    const long zAt = PropertyPosition(ply, "vertex", "z");
    const long lastAt = std::max({xAt, yAt, zAt});
    state.completingCoordinate = lastAt == xAt ? 0 : lastAt == yAt ? 1 : 2;

    const long vertexCount = ply_set_read_cb(ply, "vertex", "x", PlyVertexCallback, &state, 0);
    if (vertexCount > 0) {
        ply_set_read_cb(ply, "vertex", "y", PlyVertexCallback, &state, 1);
        ply_set_read_cb(ply, "vertex", "z", PlyVertexCallback, &state, 2);
    }
    const char* const faceList = FaceListName(ply);
    if (faceList == nullptr && DeclaresFaces(ply)) {
        // Faces the filer cannot read: the vertices alone would be a partial read.
        ply_close(ply);
        throw OvMeshFilerException("Invalid file format.");
    }
    const long faceCount = faceList != nullptr ? ply_set_read_cb(ply, "face", faceList, PlyFaceCallback, &state, 0) : 0;

    // The header's counts are claims: reserve no more than the file can hold
    // (three coordinates; a list length and three indices per facet).
    std::error_code error;
    const auto fileBytes = std::filesystem::file_size(path, error);
    const size_t bytes = error ? 0 : static_cast<size_t>(fileBytes);
    const size_t vertexReserve = CapByFileSize(vertexCount, bytes, 3);
    mesh.Reserve(mesh.VertexCount() + vertexReserve, mesh.FacetCount() + CapByFileSize(faceCount, bytes, 4));
    state.vertexMap.reserve(vertexReserve);

    try {
        ply_read(ply);
    } catch (const OvMeshFilerException&) {
        state.WeldAllPending();
        // The library reports the callback's refusal as "Aborted by user"; the
        // file is what is wrong.
        if (state.indexOutOfRange)
            throw OvMeshFilerException("Invalid file format.");
        throw;
    } catch (...) {
        state.WeldAllPending();
        throw;
    }
    state.WeldAllPending();
    ply_close(ply);
    return true;
}

bool OvMeshPlyFiler::WriteMesh(const IOvMesh3d& mesh, const std::string& path)
{
    const size_t vertexCount = mesh.VertexCount();
    const size_t facetCount = mesh.FacetCount();
    const bool binary = askBinary(kBinaryQuestion);

    OvNumericLocaleGuard locale;
    OvAtomicFile target;
    // Every failure of the write is reported as every writer reports it; the
    // library's own message says no more to the user.
    const auto cannotWrite = [] { return OvMeshFilerException("Can not write to file."); };
    if (!target.Create(path))
        throw cannotWrite();
    // The library writes through a stream whose bytes go to the atomic file.
    std::unique_ptr<FILE, StreamClose> stream(target.OpenStream());
    if (stream == nullptr)
        throw cannotWrite();
    try {
        p_ply ply =
            ply_create_to_file(stream.get(), binary ? PLY_LITTLE_ENDIAN : PLY_ASCII, PlyErrorCallback, 0, nullptr);
        ply_add_comment(ply, "created by kestrano application");
        ply_add_element(ply, "vertex", static_cast<long>(vertexCount));
        ply_add_scalar_property(ply, "x", PLY_FLOAT32);
        ply_add_scalar_property(ply, "y", PLY_FLOAT32);
        ply_add_scalar_property(ply, "z", PLY_FLOAT32);
        ply_add_element(ply, "face", static_cast<long>(facetCount));
        ply_add_list_property(ply, "vertex_indices", PLY_INT32, PLY_INT32);
        ply_write_header(ply);
        for (size_t i = 0; i < vertexCount; ++i) {
            const OvPoint3d& p = mesh.Vertex(i);
            ply_write(ply, p.x);
            ply_write(ply, p.y);
            ply_write(ply, p.z);
        }
        for (size_t j = 0; j < facetCount; ++j) {
            const OvFacet& f = mesh.Facet(j);
            ply_write(ply, 3);
            ply_write(ply, static_cast<double>(f.v[0]));
            ply_write(ply, static_cast<double>(f.v[1]));
            ply_write(ply, static_cast<double>(f.v[2]));
        }
        ply_close(ply);
    } catch (const OvMeshFilerException&) {
        throw cannotWrite();
    }
    // Only a file whose every byte arrived replaces the earlier one.
    if (std::fclose(stream.release()) != 0 || !target.Commit())
        throw cannotWrite();
    return true;
}
