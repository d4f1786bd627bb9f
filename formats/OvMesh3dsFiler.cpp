// SPDX-License-Identifier: MIT
#include "OvMesh3dsFiler.h"

#include <lib3ds/file.h>
#include <lib3ds/io.h>
#include <lib3ds/matrix.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "Ov3dsStructureCheck.h"
#include "OvCodePage.h"
#include "OvAtomicFile.h"
#include "OvMeshShells.h"
#include "OvMeshTopology.h"
#include "OvPath.h"
#include "OvRegularFile.h"

namespace {

// Deleters that let std::unique_ptr free lib3ds objects through lib3ds' own free functions on
// every way out, exceptions included.
struct FileFree
{
    void operator()(Lib3dsFile* file) const { lib3ds_file_free(file); }
};
struct IoFree
{
    void operator()(Lib3dsIo* io) const { lib3ds_io_free(io); }
};
struct MeshFree
{
    void operator()(Lib3dsMesh* mesh) const { lib3ds_mesh_free(mesh); }
};
struct NodeFree
{
    void operator()(Lib3dsNode* node) const { lib3ds_node_free(node); }
};

// lib3ds reads and writes through a Lib3dsIo; ours works on bytes in memory, so
// the file is read once (and checked before lib3ds sees it) and written in one
// checked write. lib3ds seeks back to fill in chunk lengths, so writes may land
// anywhere.
struct MemoryIo
{
    // A reference to the caller's vector, which has to outlive the Lib3dsIo that MakeIo returns.
    std::vector<unsigned char>& bytes;
    size_t position = 0;
    // Set only by a seek to before byte 0; Error reports it to lib3ds, and Save checks it after
    // writing.
    bool failed = false;

    static Lib3dsBool Error(void* self) { return static_cast<MemoryIo*>(self)->failed ? LIB3DS_TRUE : LIB3DS_FALSE; }

    static long Seek(void* self, long offset, Lib3dsIoSeek origin)
    {
        MemoryIo& io = *static_cast<MemoryIo*>(self);
        // LIB3DS_SEEK_SET counts from 0, LIB3DS_SEEK_CUR from the current position, and any other
        // origin from the end of the bytes.
        const long base = origin == LIB3DS_SEEK_SET ? 0
            : origin == LIB3DS_SEEK_CUR             ? static_cast<long>(io.position)
                                                    : static_cast<long>(io.bytes.size());
        // Only a target before byte 0 fails: a LIB3DS_SEEK_CUR of -10 at position 4 has base 4,
        // and -10 < -4. A target past the end is accepted, where Read finds nothing and Write
        // grows the vector.
        if (offset < -base) {
            io.failed = true;
            return -1;
        }
        io.position = static_cast<size_t>(base + offset);
        return 0;
    }

    static long Tell(void* self) { return static_cast<long>(static_cast<MemoryIo*>(self)->position); }

    static size_t Read(void* self, void* buffer, size_t size)
    {
        MemoryIo& io = *static_cast<MemoryIo*>(self);
        // After a seek past the end, position can exceed the size, and then nothing is available.
        const size_t available = io.position < io.bytes.size() ? io.bytes.size() - io.position : 0;
        const size_t count = std::min(size, available);
        std::memcpy(buffer, io.bytes.data() + io.position, count);
        io.position += count;
        // After a short read the rest of the buffer is set to zeros, not left with old bytes,
        // while the returned count still shows how much was missing.
        if (count < size)
            std::memset(static_cast<unsigned char*>(buffer) + count, 0, size - count);
        return count;
    }

    static size_t Write(void* self, const void* buffer, size_t size)
    {
        MemoryIo& io = *static_cast<MemoryIo*>(self);
        // Growing the vector also fills any gap left by a seek past the end with zeros, since
        // resize value-initialises the new bytes.
        if (io.bytes.size() < io.position + size)
            io.bytes.resize(io.position + size);
        std::memcpy(io.bytes.data() + io.position, buffer, size);
        io.position += size;
        return size;
    }

    std::unique_ptr<Lib3dsIo, IoFree> MakeIo()
    {
        // lib3ds keeps this pointer for the callbacks, so the MemoryIo must stay where it is while
        // the io lives.
        Lib3dsIo* io = lib3ds_io_new(this, Error, Seek, Tell, Read, Write);
        if (io == nullptr)
            throw std::bad_alloc();
        return std::unique_ptr<Lib3dsIo, IoFree>(io);
    }
};

[[noreturn]] void ThrowCannotOpen()
{
    throw OvMeshFilerException("Can not open file.");
}

// The whole file; false when it is no regular file or cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& bytes)
{
    // fclose runs on every return, whether the read succeeds or fails.
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(OvOpenRegularStream(path), &std::fclose);
    if (file == nullptr)
        return false;
    unsigned char block[1 << 16];
    size_t got;
    // Reads 64 KiB blocks until fread returns nothing; end of file and a read error both end the
    // loop, and ferror tells them apart.
    while ((got = std::fread(block, 1, sizeof block, file.get())) > 0)
        bytes.insert(bytes.end(), block, block + got);
    return std::ferror(file.get()) == 0;
}

// Copies a UTF-8 name into one of lib3ds' 64-byte name fields.
std::string LowerAscii(std::string text)
{
    // Only ASCII A to Z change; other bytes, those of multi-byte characters included, are kept as
    // they are.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

void CopyName(char (&field)[64], const std::string& name)
{
    // At most 63 bytes plus the closing zero. For 62 ASCII bytes followed by a 2-byte character,
    // 63 lands on that character's second byte (10xxxxxx), so the length backs off to 62 and the
    // character is left out whole.
    size_t length = std::min(name.size(), sizeof field - 1);
    // Never cut a multi-byte character in two.
    while (length > 0 && length < name.size() && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(field, name.data(), length);
    field[length] = '\0';
}

// The matrix that places a mesh's points. Points are stored in world
// coordinates, so a mesh without an object node is placed as stored (its own
// matrix would move it a second time); with a node the pivot moves it by
// mesh matrix x T(-pivot) x inverse(mesh matrix). A mesh matrix that cannot be
// inverted counts as no node.
void PlacementOf(const std::vector<Ov3dsObjectNode>& nodes, Lib3dsMesh* mesh, Lib3dsMatrix placement)
{
    // Identity first, so every early return leaves the points where they are stored.
    lib3ds_matrix_identity(placement);
    const auto node =
        std::find_if(nodes.begin(), nodes.end(), [&](const Ov3dsObjectNode& n) { return n.name == mesh->name; });
    if (node == nodes.end())
        return;
    Lib3dsMatrix inverse;
    lib3ds_matrix_copy(inverse, mesh->matrix);
    // A matrix lib3ds cannot invert leaves the identity in place, as if the mesh had no node.
    if (!lib3ds_matrix_inv(inverse))
        return;
    // Built as M, then M x T(-pivot), then that times the inverse of M; with M the identity and
    // pivot (1, 2, 3), each point moves by (-1, -2, -3).
    lib3ds_matrix_copy(placement, mesh->matrix);
    const float* pivot = node->pivot;
    lib3ds_matrix_translate_xyz(placement, -pivot[0], -pivot[1], -pivot[2]);
    lib3ds_matrix_mult(placement, inverse);
}

} // namespace

bool Read3dsFile(const std::string& path, Ov3dsDataBuilder& builder)
{
    std::vector<unsigned char> bytes;
    // A read failure and a structure the check rejects both end in the same "Can not open file."
    // message.
    if (!ReadWholeFile(path, bytes) || !Is3dsStructureSound(bytes.data(), bytes.size()))
        ThrowCannotOpen();

    std::vector<Ov3dsObjectNode> objectNodes;
    // lib3ds is given only this rebuilt scene, not the user's bytes; objectNodes carries the
    // keyframer pivots that the rebuilt scene leaves out.
    std::vector<unsigned char> sceneBytes = Build3dsMeshScene(bytes, objectNodes);
    std::vector<unsigned char>().swap(bytes); // lib3ds holds the whole scene next: free what is done with
    // An empty scene means a mesh name longer than lib3ds' name fields can hold.
    if (sceneBytes.empty())
        ThrowCannotOpen();

    std::unique_ptr<Lib3dsFile, FileFree> file(lib3ds_file_new());
    if (file == nullptr)
        throw std::bad_alloc();
    MemoryIo memory {sceneBytes};
    {
        // The io exists only for the read and is freed at the end of this block, while file keeps
        // the parsed meshes.
        const auto io = memory.MakeIo();
        if (!lib3ds_file_read(file.get(), io.get()))
            ThrowCannotOpen();
    }

    // This first pass only adds up the counts, so the builder can reserve once for all meshes
    // together.
    size_t facets = 0, points = 0;
    for (Lib3dsMesh* mesh = file->meshes; mesh != nullptr; mesh = mesh->next) {
        facets += mesh->faces;
        points += mesh->points;
    }
    builder.Reserve(facets, points);

    OvChunkedArray<size_t> indexMap;
    for (Lib3dsMesh* mesh = file->meshes; mesh != nullptr; mesh = mesh->next) {
        // Face corners count from 0 within each mesh, so indexMap is refilled per mesh with that
        // mesh's builder vertices.
        indexMap.Clear();
        Lib3dsMatrix m;
        PlacementOf(objectNodes, mesh, m);
        for (Lib3dsDword i = 0; i < mesh->points; ++i) {
            const Lib3dsFloat* p = mesh->pointL[i].pos;
            // Each lib3ds matrix keeps column c in m[c], so m[3] holds the translation; with the
            // identity a point passes through unchanged.
            const OvPoint3d placed {m[0][0] * p[0] + m[1][0] * p[1] + m[2][0] * p[2] + m[3][0],
                                    m[0][1] * p[0] + m[1][1] * p[1] + m[2][1] * p[2] + m[3][1],
                                    m[0][2] * p[0] + m[1][2] * p[1] + m[2][2] * p[2] + m[3][2]};
            // A point that is not finite enters no mesh (OvNoIndex), and the mesh
            // refuses every facet that names it.
            indexMap.PushBack(builder.AddVertex(placed));
        }
        // Every face of a mesh goes to the group named after its mesh, with the file's 8-bit name
        // turned into UTF-8.
        const std::string groupName = EightBitToUtf8(mesh->name);
        for (Lib3dsDword j = 0; j < mesh->faces; ++j) {
            const Lib3dsWord* corner = mesh->faceL[j].points;
            // A face naming a point past the mesh's point list is skipped, so indexMap is never
            // read out of range.
            if (corner[0] >= mesh->points || corner[1] >= mesh->points || corner[2] >= mesh->points)
                continue;
            builder.AddTriangle(groupName, OvFacet::Of(indexMap[corner[0]], indexMap[corner[1]], indexMap[corner[2]]));
        }
    }
    return true;
}

OvMesh3dsFiler::OvMesh3dsFiler()
{
    // Registers the format's name, the extension "3ds" and its abilities to read, to write and to
    // keep groups.
    Describe("3D-Studio File Format", {"3ds"}, kReads | kWrites | kKnowsGroups);
}

bool OvMesh3dsFiler::ReadGroups(const std::string& path, OvMeshModel& model)
{
    Ov3dsGroupsBuilder builder(&model);
    // Both readers run Read3dsFile and differ only in the builder that receives the vertices and
    // triangles.
    return Read3dsFile(path, builder);
}

bool OvMesh3dsFiler::ReadMesh(const std::string& path, OvMesh3d& mesh)
{
    Ov3dsMeshBuilder builder(&mesh);
    return Read3dsFile(path, builder);
}

bool OvMesh3dsFiler::WriteGroups(const OvMeshModel& model, const std::string& path)
{
    Ov3dsWriter writer(path);
    return writer.SaveGroups(model);
}

bool OvMesh3dsFiler::WriteMesh(const IOvMesh3d& mesh, const std::string& path)
{
    Ov3dsWriter writer(path);
    return writer.SaveMesh(mesh);
}

Ov3dsWriter::Ov3dsWriter(const std::string& targetPath) : path(targetPath), file(lib3ds_file_new())
{
    // A null result from lib3ds_file_new is reported as std::bad_alloc.
    if (file == nullptr)
        throw std::bad_alloc();
}

Ov3dsWriter::~Ov3dsWriter()
{
    // Nodes and meshes handed to lib3ds_file_insert_node and lib3ds_file_insert_mesh were released
    // to file, so they are freed with it.
    lib3ds_file_free(file);
}

bool Ov3dsWriter::SaveMesh(const IOvMesh3d& mesh)
{
    // A single mesh becomes one object named after the title of the target path.
    AddObject(mesh, GetPathTitle(path));
    return Save();
}

bool Ov3dsWriter::SaveGroups(const OvMeshModel& model)
{
    // One object per group, in the order GroupNames returns them.
    for (const std::string& name : model.GroupNames())
        AddObject(*model.GroupMesh(name), name);
    return Save();
}

std::string Ov3dsWriter::ObjectName(const std::string& name)
{
    // Whitespace is trimmed from both ends; inside the name only plain spaces are dropped, and
    // other whitespace is kept.
    const auto isWhite = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    size_t first = 0, last = name.size();
    while (first < last && isWhite(name[first]))
        ++first;
    while (last > first && isWhite(name[last - 1]))
        --last;
    std::string result;
    size_t characters = 0;
    // Characters are counted by their UTF-8 lead bytes, so a multi-byte character counts once and
    // is never cut. "  My Part Name " trims to "My Part Name", drops its spaces and keeps eight
    // characters: "MyPartNa".
    for (size_t i = first; i < last; ++i) {
        if (name[i] == ' ')
            continue;
        const bool startsCharacter = (static_cast<unsigned char>(name[i]) & 0xC0) != 0x80;
        if (startsCharacter && ++characters > 8)
            break;
        result.push_back(name[i]);
    }
    return result;
}

std::string Ov3dsWriter::UniqueObjectName(const std::string& name)
{
    // usedNames holds lower-cased names, so "Box" and "BOX" clash and the second one gets a tail.
    const auto claim = [this](const std::string& candidate) { return usedNames.insert(LowerAscii(candidate)).second; };
    if (claim(name))
        return name;
    // Cut names that agree would merge into one group when read back (groups
    // are told apart without regard to case): a numbered tail tells them apart
    // within the same 8 characters.
    for (size_t number = 1;; ++number) {
        const std::string tail = "~" + std::to_string(number);
        std::string base;
        size_t characters = 0;
        for (const char c : name) {
            const bool startsCharacter = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            // With "MyPartNa" taken, number 1 gives the 2-byte tail "~1" and keeps 6 characters,
            // making "MyPart~1"; at number 10 the tail has 3 bytes and the base 5 characters,
            // making "MyPar~10". Numbers go on rising until a name is free.
            if (startsCharacter && ++characters + tail.size() > 8)
                break;
            base.push_back(c);
        }
        if (claim(base + tail))
            return base + tail;
    }
}

void Ov3dsWriter::AddObject(const IOvMesh3d& mesh, const std::string& name)
{
    const std::string objectName = UniqueObjectName(ObjectName(name));
    std::unique_ptr<Lib3dsNode, NodeFree> node(lib3ds_node_new_object());
    if (node == nullptr)
        throw std::bad_alloc();
    CopyName(node->name, objectName);
    // A parent_id of 0xFFFF makes this a top-level node; node ids count up per writer from
    // nextNodeId.
    node->parent_id = 0xFFFF;
    node->node_id = nextNodeId++;
    const Lib3dsWord objectNodeId = node->node_id;
    lib3ds_file_insert_node(file, node.release());

    // A mesh within kMaxPerMesh facets and within kMaxPerMesh vertices is written whole, as a
    // single mesh named after the object.
    if (mesh.FacetCount() <= kMaxPerMesh && mesh.VertexCount() <= kMaxPerMesh) {
        AddMesh(mesh, objectName);
        return;
    }
    const OvMeshTopology topology(mesh);
    const OvEdgeFacetIndex edgeFacets(topology);
    // A larger mesh is split into shells of at most kMaxPerMesh facets and vertices each, and each
    // shell is written as its own mesh with its own node.
    const OvMeshShells shells(edgeFacets, kMaxPerMesh, kMaxPerMesh);
    for (size_t i = 0; i < shells.ShellCount(); ++i) {
        char number[24];
        // Parts get a number of at least three digits, so "MyPart" gives "MyPart001", "MyPart002"
        // and so on; these names can be longer than 8 characters.
        std::snprintf(number, sizeof number, "%03zu", i + 1);
        const std::string partName = objectName + number;
        usedNames.insert(LowerAscii(partName)); // a later object of this name gets a tail
        std::unique_ptr<Lib3dsNode, NodeFree> part(lib3ds_node_new_object());
        if (part == nullptr)
            throw std::bad_alloc();
        CopyName(part->name, partName);
        // Each part node names the object node as its parent and carries 0xFFFF as its own id.
        part->parent_id = objectNodeId;
        part->node_id = 0xFFFF;
        lib3ds_file_insert_node(file, part.release());
        AddMesh(shells.Shell(i), partName);
    }
}

void Ov3dsWriter::AddMesh(const IOvMesh3d& mesh, const std::string& name)
{
    // The empty name is replaced at once by CopyName, which keeps whole UTF-8 characters only.
    std::unique_ptr<Lib3dsMesh, MeshFree> target(lib3ds_mesh_new(""));
    if (target == nullptr)
        throw std::bad_alloc();
    CopyName(target->name, name);
    const size_t vertexCount = mesh.VertexCount();
    const size_t facetCount = mesh.FacetCount();
    // A failure to allocate either list is reported as std::bad_alloc, and the unique_ptr frees
    // the half-built mesh.
    if (!lib3ds_mesh_new_point_list(target.get(), static_cast<Lib3dsDword>(vertexCount)) ||
        !lib3ds_mesh_new_face_list(target.get(), static_cast<Lib3dsDword>(facetCount)))
        throw std::bad_alloc();
    for (size_t i = 0; i < vertexCount; ++i) {
        const OvPoint3d& p = mesh.Vertex(i);
        target->pointL[i].pos[0] = p.x;
        target->pointL[i].pos[1] = p.y;
        target->pointL[i].pos[2] = p.z;
    }
    for (size_t j = 0; j < facetCount; ++j) {
        const OvFacet& f = mesh.Facet(j);
        Lib3dsFace& face = target->faceL[j];
        for (int c = 0; c < 3; ++c)
            face.points[c] = static_cast<Lib3dsWord>(f.v[c]);
        face.flags = 7;
        face.smoothing = 10;
        face.material[0] = '\0';
    }
    // Once inserted, the mesh belongs to file, hence the release.
    lib3ds_file_insert_mesh(file, target.release());
}

bool Ov3dsWriter::Save()
{
    // lib3ds writes into memory first and seeks back there to fill in chunk lengths, so only a
    // complete write without a failed seek reaches the disk.
    std::vector<unsigned char> bytes;
    MemoryIo memory {bytes};
    {
        const auto io = memory.MakeIo();
        if (!lib3ds_file_write(file, io.get()) || memory.failed)
            return false;
    }
    OvAtomicFile out;
    // The && chain stops at the first of the three steps that fails and returns false.
    return out.Create(path) && out.Write(bytes.data(), bytes.size()) && out.Commit();
}
