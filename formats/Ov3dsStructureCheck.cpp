// SPDX-License-Identifier: MIT
#include "Ov3dsStructureCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Real files nest about six levels deep; a deeper file is refused rather than
// walked (and read) recursively without bound.
constexpr int kMaxDepth = 32;

uint16_t Word(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t Dword(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
        static_cast<uint32_t>(p[3]) << 24;
}

// What the chunks of one mesh object have shown so far.
struct MeshFacts
{
    size_t points = 0;
    size_t highestPointUsed = 0; // highest point number of any face, plus one
};

// The context of a chunk: the mesh object and face array it belongs to, if any.
struct Context
{
    MeshFacts* mesh = nullptr;
    const size_t* faceCount = nullptr;
};

class StructureCheck
{
public:
    explicit StructureCheck(const unsigned char* bytes) : data(bytes) {}

    // The chunks in [begin, end) of a container.
    bool Children(size_t begin, size_t end, int depth, Context context) const
    {
        size_t at = begin;
        while (at < end) {
            if (end - at < 6)
                return false;
            const uint32_t length = Dword(data + at + 2);
            if (length < 6 || length > end - at)
                return false;
            if (!Chunk(Word(data + at), at + 6, at + length, depth, context))
                return false;
            at += length;
        }
        return true;
    }

    // One chunk whose data is [begin, end).
    bool Chunk(uint16_t id, size_t begin, size_t end, int depth, Context context) const
    {
        if (depth > kMaxDepth)
            return false;
        const size_t length = end - begin;
        const size_t subchunks = ContainerDataSize(id);
        if (subchunks != kNotContainer)
            return length >= subchunks && Children(begin + subchunks, end, depth + 1, context);

        switch (id) {
        case 0x4000: { // NAMED_OBJECT: a name, then the object's chunks
            const size_t nameEnd = StringEnd(begin, end);
            return nameEnd != 0 && Children(nameEnd, end, depth + 1, Context {});
        }
        case 0x4100: { // N_TRI_OBJECT
            MeshFacts mesh;
            return Children(begin, end, depth + 1, Context {&mesh, nullptr}) && mesh.highestPointUsed <= mesh.points;
        }
        case 0x4110: // POINT_ARRAY: count, then x, y, z per point
            if (!CountedArray(begin, end, 12))
                return false;
            if (context.mesh != nullptr)
                context.mesh->points = Word(data + begin);
            return true;
        case 0x4111: // POINT_FLAG_ARRAY
            return CountedArray(begin, end, 2);
        case 0x4140: // TEX_VERTS
            return CountedArray(begin, end, 8);
        case 0x4120: { // FACE_ARRAY: count, then three point numbers and flags per face; then chunks
            if (!CountedArray(begin, end, 8))
                return false;
            const size_t faces = Word(data + begin);
            for (size_t f = 0; f < faces; ++f)
                for (size_t corner = 0; corner < 3; ++corner) {
                    const size_t point = Word(data + begin + 2 + 8 * f + 2 * corner);
                    if (context.mesh != nullptr)
                        context.mesh->highestPointUsed = std::max(context.mesh->highestPointUsed, point + 1);
                }
            return Children(begin + 2 + 8 * faces, end, depth + 1, Context {context.mesh, &faces});
        }
        case 0x4130: { // MSH_MAT_GROUP: material name, count, face numbers
            const size_t nameEnd = StringEnd(begin, end);
            if (nameEnd == 0 || !CountedArray(nameEnd, end, 2))
                return false;
            const size_t count = Word(data + nameEnd);
            const size_t faces = context.faceCount != nullptr ? *context.faceCount : 0;
            for (size_t i = 0; i < count; ++i)
                if (Word(data + nameEnd + 2 + 2 * i) >= faces)
                    return false;
            return true;
        }
        default: {
            const size_t keyBytes = KeyBytes(id);
            if (keyBytes == 0)
                return true; // plain data: it only has to fit, which Children checked
            // Keyframer track: flags, two unused words of 32 bits, the key count, keys.
            if (length < 14)
                return false;
            const int32_t keys = static_cast<int32_t>(Dword(data + begin + 10));
            return keys <= 0 || static_cast<uint64_t>(keys) * keyBytes <= length - 14;
        }
        }
    }

private:
    static constexpr size_t kNotContainer = SIZE_MAX;

    // For chunks that hold further chunks: the size of their own data before the
    // first one.
    static size_t ContainerDataSize(uint16_t id)
    {
        switch (id) {
        case 0x4D4D:
        case 0x3DAA:
        case 0xC23D: // the file's magic chunks
        case 0x3D3D: // MDATA
        case 0xB000: // KFDATA
        case 0xAFFF: // MAT_ENTRY
        case 0x3000: // DEFAULT_VIEW
        case 0x2100:
        case 0x1200: // AMBIENT_LIGHT, SOLID_BGND
        case 0xA010:
        case 0xA020:
        case 0xA030: // material colours
        case 0xA040:
        case 0xA041:
        case 0xA042:
        case 0xA050:
        case 0xA052:
        case 0xA053:
        case 0xA084:
        case 0xA200:
        case 0xA33A:
        case 0xA210:
        case 0xA230:
        case 0xA204:
        case 0xA33C:
        case 0xA33D:
        case 0xA220:
        case 0xA33E:
        case 0xA340:
        case 0xA342:
        case 0xA344:
        case 0xA346:
        case 0xA348:
        case 0xA34A:
        case 0xA34C:
        case 0xB001:
        case 0xB002:
        case 0xB003:
        case 0xB004:
        case 0xB005:
        case 0xB006:
        case 0xB007: // node tags
            return 0;
        case 0x1300:
            return 4; // V_GRADIENT
        case 0x2302:
            return 12; // LAYER_FOG
        case 0x2200:
            return 16; // FOG
        case 0x2300:
            return 16; // DISTANCE_CUE
        case 0x7001:
            return 14; // VIEWPORT_LAYOUT
        case 0x4600:
            return 12; // N_DIRECT_LIGHT
        case 0x4610:
            return 20; // DL_SPOTLIGHT
        case 0x4700:
            return 32; // N_CAMERA
        default:
            return kNotContainer;
        }
    }

    // The least size of one key of a keyframer track (frame number and flags,
    // then the value), or 0 for chunks that are not tracks.
    static size_t KeyBytes(uint16_t id)
    {
        switch (id) {
        case 0xB020:
        case 0xB022:
        case 0xB025:
            return 6 + 12; // position, scale, colour
        case 0xB021:
            return 6 + 16; // rotation
        case 0xB023:
        case 0xB024:
        case 0xB027:
        case 0xB028:
            return 6 + 4; // fov, roll, hotspot, falloff
        case 0xB026:
            return 6 + 1; // morph: a name
        case 0xB029:
            return 6; // hide
        default:
            return 0;
        }
    }

    // A 16-bit count at begin followed by that many items of itemBytes, inside the chunk.
    bool CountedArray(size_t begin, size_t end, size_t itemBytes) const
    {
        return end - begin >= 2 && 2 + Word(data + begin) * itemBytes <= end - begin;
    }

    // The position after the terminating zero of a string at begin, or 0 when
    // the chunk ends first.
    size_t StringEnd(size_t begin, size_t end) const
    {
        const void* zero = std::memchr(data + begin, 0, end - begin);
        return zero == nullptr ? 0 : static_cast<size_t>(static_cast<const unsigned char*>(zero) - data) + 1;
    }

    const unsigned char* data;
};

} // namespace

bool Is3dsStructureSound(const unsigned char* data, size_t size)
{
    if (data == nullptr || size < 6)
        return false;
    const uint16_t id = Word(data);
    if (id != 0x4D4D && id != 0x3DAA && id != 0xC23D && id != 0x3D3D)
        return false;
    const uint32_t length = Dword(data + 2);
    if (length < 6 || length > size)
        return false;
    return StructureCheck(data).Chunk(id, 6, length, 0, Context {});
}

namespace {

// The chunks in [begin, end) of a sound file, as (id, data begin, data end).
template <typename Fn> void ForEachChunk(const std::vector<unsigned char>& file, size_t begin, size_t end, Fn&& fn)
{
    for (size_t at = begin; at + 6 <= end;) {
        const uint32_t length = Dword(file.data() + at + 2);
        fn(Word(file.data() + at), at + 6, at + length);
        at += length;
    }
}

Ov3dsObjectNode ReadObjectNode(const std::vector<unsigned char>& file, size_t begin, size_t end)
{
    Ov3dsObjectNode node;
    ForEachChunk(file, begin, end, [&](uint16_t id, size_t first, size_t last) {
        if (id == 0xB010) { // NODE_HDR: name, two flag words, parent id
            const auto* text = reinterpret_cast<const char*>(file.data() + first);
            node.name.assign(text, strnlen(text, last - first));
        } else if (id == 0xB013 && last - first >= 12) { // PIVOT
            std::memcpy(node.pivot, file.data() + first, 12);
        }
    });
    return node;
}

} // namespace

namespace {

// Appends a chunk header whose length is filled in by EndChunk.
size_t BeginChunk(std::vector<unsigned char>& out, uint16_t id)
{
    const size_t at = out.size();
    const unsigned char header[6] = {static_cast<unsigned char>(id), static_cast<unsigned char>(id >> 8), 0, 0, 0, 0};
    out.insert(out.end(), header, header + 6);
    return at;
}

void EndChunk(std::vector<unsigned char>& out, size_t at)
{
    const uint32_t length = static_cast<uint32_t>(out.size() - at);
    for (int i = 0; i < 4; ++i)
        out[at + 2 + static_cast<size_t>(i)] = static_cast<unsigned char>(length >> (8 * i));
}

void AppendBytes(std::vector<unsigned char>& out, const std::vector<unsigned char>& file, size_t first, size_t last)
{
    out.insert(out.end(), file.begin() + static_cast<long>(first), file.begin() + static_cast<long>(last));
}

class SceneBuilder
{
public:
    SceneBuilder(const std::vector<unsigned char>& bytes, std::vector<Ov3dsObjectNode>& nodes)
        : file(bytes), objectNodes(nodes)
    {}

    // The chunks of a magic or MDATA chunk (and of the MDATA chunks inside it).
    bool Scene(size_t first, size_t last)
    {
        bool ok = true;
        ForEachChunk(file, first, last, [&](uint16_t id, size_t begin, size_t end) {
            if (id == 0x3D3D)
                ok = Scene(begin, end) && ok;
            else if (id == 0x4000)
                ok = NamedObject(begin, end) && ok;
            else if (id == 0xB000)
                Keyframer(begin, end);
        });
        return ok;
    }

    std::vector<unsigned char> out;

private:
    // A named object: every triangle object in it becomes one in the output,
    // with its last point list, mesh matrix and face list (the faces only).
    bool NamedObject(size_t begin, size_t end)
    {
        const auto* name = reinterpret_cast<const char*>(file.data() + begin);
        const size_t nameLength = strnlen(name, end - begin);
        // lib3ds keeps names in 64-byte fields and refuses longer ones.
        if (nameLength > kMaxName)
            return false;
        ForEachChunk(file, begin + nameLength + 1, end, [&](uint16_t id, size_t first, size_t last) {
            if (id != 0x4100)
                return;
            size_t points[2] = {0, 0}, matrix[2] = {0, 0}, faces[2] = {0, 0};
            ForEachChunk(file, first, last, [&](uint16_t part, size_t partFirst, size_t partLast) {
                if (part == 0x4110) {
                    points[0] = partFirst;
                    points[1] = partLast;
                } else if (part == 0x4160 && partLast - partFirst >= 48) {
                    matrix[0] = partFirst;
                    matrix[1] = partFirst + 48;
                } else if (part == 0x4120) {
                    faces[0] = partFirst;
                    faces[1] = partFirst + 2 + 8 * size_t(Word(file.data() + partFirst));
                }
            });
            const size_t object = BeginChunk(out, 0x4000);
            AppendBytes(out, file, begin, begin + nameLength + 1);
            const size_t triangles = BeginChunk(out, 0x4100);
            for (const auto& [chunkId, range] :
                 {std::pair<uint16_t, size_t*> {0x4110, points}, std::pair<uint16_t, size_t*> {0x4160, matrix},
                  std::pair<uint16_t, size_t*> {0x4120, faces}}) {
                if (range[1] == 0)
                    continue;
                const size_t chunk = BeginChunk(out, chunkId);
                AppendBytes(out, file, range[0], range[1]);
                EndChunk(out, chunk);
            }
            EndChunk(out, triangles);
            EndChunk(out, object);
        });
        return true;
    }

    void Keyframer(size_t begin, size_t end)
    {
        ForEachChunk(file, begin, end, [&](uint16_t id, size_t first, size_t last) {
            if (id == 0xB002) // OBJECT_NODE_TAG
                objectNodes.push_back(ReadObjectNode(file, first, last));
        });
    }

    static constexpr size_t kMaxName = 63;
    const std::vector<unsigned char>& file;
    std::vector<Ov3dsObjectNode>& objectNodes;
};

} // namespace

std::vector<unsigned char> Build3dsMeshScene(const std::vector<unsigned char>& file,
                                             std::vector<Ov3dsObjectNode>& objectNodes)
{
    objectNodes.clear();
    SceneBuilder builder(file, objectNodes);
    const size_t top = BeginChunk(builder.out, 0x4D4D);
    const size_t scene = BeginChunk(builder.out, 0x3D3D);
    if (!builder.Scene(6, Dword(file.data() + 2)))
        return {};
    EndChunk(builder.out, scene);
    EndChunk(builder.out, top);
    return std::move(builder.out);
}
