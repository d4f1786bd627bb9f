// SPDX-License-Identifier: MIT
// Writing a version-4 archive: properties, settings, every table (empty ones
// included, as readers expect them all), layers and mesh objects.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "Ov3dmModel.h"

namespace {

constexpr uint32_t kOpenNurbsVersionWritten = 201210245; // the library version the files claim
const Ov3dmUuid kLayerClass = Ov3dmUuid::Parse("95809813-E985-11D3-BFE5-0010830122F0");
const Ov3dmUuid kMeshClass = Ov3dmUuid::Parse("4ED7D4E4-E947-11D3-BFE5-0010830122F0");

// Writes eight std::tm fields as 32-bit integers in a fixed order: second, minute, hour, day of
// month, month, year, weekday, day of year. tm_isdst is not written.
void WriteTime(Ov3dmOutput& out, const std::tm& t)
{
    for (int v : {t.tm_sec, t.tm_min, t.tm_hour, t.tm_mday, t.tm_mon, t.tm_year, t.tm_wday, t.tm_yday})
        out.I32(v);
}

// Writes a table holding nothing but its terminator: a short chunk with typecode 0xFFFFFFFF and
// value 0. The filled tables in Serialize close with the same terminator before EndChunk.
void EmptyTable(Ov3dmOutput& out, uint32_t typecode)
{
    out.BeginChunk(typecode);
    out.ShortChunk(0xFFFFFFFF, 0);
    out.EndChunk();
}

// Wraps one layer in a record chunk. Inside it is a class wrapper holding a chunk with the layer
// class id, a data chunk with the fields, and a closing short chunk. Chunks close in reverse order
// of opening. position is the layer's index in the model's layers vector.
void WriteLayer(Ov3dmOutput& out, const Ov3dmLayer& layer, int position)
{
    out.BeginChunk(0x20008050);
    out.BeginChunk(0x00027FFA);
    out.BeginChunk(0x0002FFFB);
    out.Uuid(kLayerClass);
    out.EndChunk();
    out.BeginChunk(0x0002FFFC);
    out.U8(0x18); // version 1.8
    // Locked wins over hidden. Locked gives 2 whatever the visibility, visible and unlocked gives
    // 0, and hidden and unlocked gives 1.
    out.I32(layer.locked ? 2 : layer.visible ? 0 : 1);
    out.I32(position);
    out.I32(-1); // IGES level
    out.I32(-1); // material
    out.I32(0);
    out.U32(layer.colour);
    out.I16(0);
    out.I16(0);
    out.F64(0.0);
    out.F64(1.0);
    out.WideString(layer.name);
    out.Bool(layer.visible);
    out.I32(-1); // linetype
    out.U32(0xFFFFFFFF); // plot colour: unset
    out.F64(0.0); // plot weight
    out.Bool(layer.locked);
    // The layer id is not kept in Ov3dmLayer. It comes from Ov3dmUuid::Random each time the layer
    // is written.
    out.Uuid(Ov3dmUuid::Random());
    out.Uuid(Ov3dmUuid {}); // parent
    out.Bool(true); // expanded
    out.BeginChunk(0x40008000);
    out.I32(1);
    out.I32(0);
    out.I32(0); // no material references
    out.EndChunk();
    out.Uuid(Ov3dmUuid {}); // display material
    out.EndChunk();
    out.ShortChunk(0x80027FFF, 0);
    out.EndChunk();
    out.EndChunk();
}

// Writes the mesh body that goes inside the class data chunk opened by Serialize.
void WriteMesh(Ov3dmOutput& out, const Ov3dmMesh& mesh)
{
    // Counts are written as int32. Larger meshes throw before any mesh bytes are added, and the
    // exception leaves Serialize.
    if (mesh.vertices.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()) ||
        mesh.faces.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw Ov3dmArchiveError("mesh too large for the archive");
    const auto v = static_cast<int32_t>(mesh.vertices.size());
    const auto f = static_cast<int32_t>(mesh.faces.size());
    out.U8(0x35); // version 3.5
    out.I32(v);
    out.I32(f);
    for (double d : {0.0, 1.0, 0.0, 1.0, 0.0, 1.0, 0.0, 1.0, 0.0, 0.0})
        out.F64(d);
    // With no vertices, the box stays inverted (low 1, high -1). Otherwise it is the per-axis
    // minimum and maximum. For example, vertices (0,2,5) and (3,-1,5) give low (0,-1,5) and high
    // (3,2,5).
    float lo[3] = {1, 1, 1}, hi[3] = {-1, -1, -1};
    if (v > 0) {
        lo[0] = lo[1] = lo[2] = FLT_MAX;
        hi[0] = hi[1] = hi[2] = -FLT_MAX;
        for (const Ov3dmFloatPoint& p : mesh.vertices) {
            const float c[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], c[k]);
                hi[k] = std::max(hi[k], c[k]);
            }
        }
    }
    for (float x : lo)
        out.F32(x);
    for (float x : hi)
        out.F32(x);
    for (int i = 0; i < 10; ++i)
        out.F32(0); // normal and texture boxes
    out.I32(-1); // closed: unknown
    out.U8(0); // no mesh parameters
    for (int i = 0; i < 4; ++i)
        out.U8(0); // no curvature statistics
    // Bytes per vertex index depend on the vertex count. For example, 200 vertices give 1, 300
    // give 2 and 70000 give 4.
    const int width = v < 256 ? 1 : v < 65536 ? 2 : 4;
    out.I32(width);
    // Face indices are written straight into the output buffer, without Ov3dmOutput helpers. p
    // stays valid because nothing else touches out.bytes until the loop ends.
    const size_t at = out.bytes.size();
    // Reserves four indices per face, one for each entry of face.vi that the loop below writes.
    out.bytes.resize(at + mesh.faces.size() * 4 * static_cast<size_t>(width));
    uint8_t* p = out.bytes.data() + at;
    for (const Ov3dmMeshFace& face : mesh.faces)
        for (int32_t index : face.vi) {
            // Each index is written low byte first and truncated to width bytes. For example,
            // index 300 at width 2 becomes 0x2C then 0x01.
            const auto u = static_cast<uint32_t>(index);
            for (int b = 0; b < width; ++b)
                *p++ = static_cast<uint8_t>(u >> (8 * b));
        }
    if (v > 0) {
        // Vertices are packed as 12 bytes each, x then y then z, copied as raw float bytes in host
        // order, then passed to CompressedBuffer.
        std::vector<uint8_t> packed(mesh.vertices.size() * 12);
        for (size_t i = 0; i < mesh.vertices.size(); ++i) {
            std::memcpy(&packed[12 * i], &mesh.vertices[i].x, 4);
            std::memcpy(&packed[12 * i + 4], &mesh.vertices[i].y, 4);
            std::memcpy(&packed[12 * i + 8], &mesh.vertices[i].z, 4);
        }
        out.CompressedBuffer(packed.data(), packed.size());
        // These four zero counts, like the surface-parameter count below, are written only when
        // the mesh has vertices.
        for (int i = 0; i < 4; ++i)
            out.U32(0); // no normals, texture, curvatures, colours
    }
    out.I32(0); // packed texture not rotated
    out.Uuid(Ov3dmUuid {}); // texture mapping id
    if (v > 0)
        out.U32(0); // no surface parameters
    out.BeginChunk(0x40008000); // mapping tag
    out.I32(1);
    out.I32(1);
    out.Uuid(Ov3dmUuid {});
    out.U32(0);
    // Writes a 4x4 identity matrix row by row.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.F64(r == c ? 1.0 : 0.0);
    out.U32(0);
    out.EndChunk();
    out.U8(0); // manifold, oriented, solid: unknown
    out.U8(0);
    out.U8(0);
}

// Writes the attribute chunk that follows each mesh record. layerIndex is written as given, with
// no check against the layers table.
void WriteAttributes(Ov3dmOutput& out, int layerIndex)
{
    out.BeginChunk(0x02008072);
    out.U8(0x17); // version 1.7
    // A new object id from Ov3dmUuid::Random is written on every call.
    out.Uuid(Ov3dmUuid::Random());
    out.I32(layerIndex);
    out.I32(-1); // material
    out.U32(0); // colour
    out.I16(0);
    out.I16(0);
    out.F64(0.0);
    out.F64(1.0);
    out.I32(1); // wire density
    for (int i = 0; i < 4; ++i)
        out.U8(0); // mode; colour, linetype, material from layer
    out.WideString("");
    out.WideString("");
    out.I32(0); // groups
    out.Bool(true); // visible
    out.I32(0); // display material references
    out.I32(0); // decoration
    out.U8(0); // plot colour source
    out.U32(0);
    out.U8(0); // plot weight source
    out.F64(0.0);
    out.I32(-1); // linetype
    out.U8(0); // model space
    out.I32(0); // viewport ids
    out.BeginChunk(0x40008000); // rendering attributes
    out.I32(1);
    out.I32(3);
    out.I32(0);
    out.I32(0);
    out.Bool(true);
    out.Bool(true);
    out.Bool(false);
    out.EndChunk();
    out.EndChunk();
}

} // namespace

// Stamps the current UTC time as the last edit. Only while revisionCount is 0 does it also set the
// creation time and creator. Each call then increments the count.
void Ov3dmProperties::NewRevision()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    // gmtime_r is the POSIX reentrant form, so no static std::tm is shared.
    gmtime_r(&now, &utc);
    if (revisionCount == 0) {
        created = utc;
        createdBy = applicationName;
    }
    lastEdited = utc;
    lastEditedBy = applicationName;
    ++revisionCount;
}

// Builds the whole archive in memory in a fixed order. That order is the 32-byte header, the start
// section, properties, settings, the empty tables around the layer table, the object table and one
// more empty table. Last comes an end-mark chunk holding the total length.
std::vector<uint8_t> Ov3dmModel::Serialize() const
{
    Ov3dmOutput out;
    const char header[] = "3D Geometry File Format        4";
    // The header literal is exactly 32 characters. Writing 32 bytes leaves out its terminating
    // null.
    out.Raw(header, 32);
    out.BeginChunk(0x00000001); // the start section: no comment, only its end (1A 00)
    const char end[] = "\x1A";
    out.Raw(end, sizeof end);
    out.EndChunk();

    out.BeginChunk(0x10000014);
    // The written library version travels as the value of a short chunk, not as chunk data.
    out.ShortChunk(0xA0000026, static_cast<int32_t>(kOpenNurbsVersionWritten));
    out.BeginChunk(0x20008021);
    out.U8(0x10);
    out.WideString(properties.createdBy);
    WriteTime(out, properties.created);
    out.WideString(properties.lastEditedBy);
    WriteTime(out, properties.lastEdited);
    out.I32(properties.revisionCount);
    out.EndChunk();
    out.BeginChunk(0x20008022);
    out.U8(0x10);
    out.I32(0); // not HTML
    out.WideString(properties.notes);
    out.I32(properties.notesVisible ? 1 : 0);
    for (int i = 0; i < 4; ++i)
        out.I32(0); // window rectangle
    out.EndChunk();
    out.BeginChunk(0x20008024);
    out.U8(0x10);
    out.WideString(properties.applicationName);
    out.WideString(properties.applicationUrl);
    out.WideString(properties.applicationDetails);
    out.EndChunk();
    out.ShortChunk(0xFFFFFFFF, 0);
    out.EndChunk();

    out.BeginChunk(0x10000015);
    out.BeginChunk(0x20008031);
    out.I32(102);
    out.I32(settings.unitSystem);
    out.F64(settings.absoluteTolerance);
    out.F64(settings.angleTolerance);
    out.F64(settings.relativeTolerance);
    out.I32(0); // decimal display
    out.I32(3); // display precision
    out.F64(1.0);
    out.WideString("");
    out.EndChunk();
    out.ShortChunk(0xFFFFFFFF, 0);
    out.EndChunk();

    // Tables must be emitted in this sequence, empty ones included, with the layer table placed
    // between the two groups.
    for (uint32_t t : {0x10000016u, 0x10000025u, 0x10000010u, 0x10000023u})
        EmptyTable(out, t);
    out.BeginChunk(0x10000011);
    for (size_t i = 0; i < layers.size(); ++i)
        WriteLayer(out, layers[i], static_cast<int>(i));
    out.ShortChunk(0xFFFFFFFF, 0);
    out.EndChunk();
    for (uint32_t t : {0x10000018u, 0x10000019u, 0x10000020u, 0x10000012u, 0x10000022u, 0x10000021u})
        EmptyTable(out, t);
    out.BeginChunk(0x10000013);
    for (const Ov3dmObject& object : objects) {
        // Only objects whose geometry is an Ov3dmMesh are written. Any other object is skipped
        // along with its attributes.
        const auto* mesh = dynamic_cast<const Ov3dmMesh*>(object.geometry.get());
        if (!mesh)
            continue;
        out.BeginChunk(0x20008070);
        out.ShortChunk(0x82000071, 0x20);
        out.BeginChunk(0x00027FFA);
        out.BeginChunk(0x0002FFFB);
        out.Uuid(kMeshClass);
        out.EndChunk();
        out.BeginChunk(0x0002FFFC);
        WriteMesh(out, *mesh);
        out.EndChunk();
        out.ShortChunk(0x80027FFF, 0);
        out.EndChunk();
        WriteAttributes(out, object.layerIndex);
        out.ShortChunk(0x8200007F, 0);
        out.EndChunk();
    }
    out.ShortChunk(0xFFFFFFFF, 0);
    out.EndChunk();
    EmptyTable(out, 0x10000026);

    out.BeginChunk(0x00007FFF);
    // The 4 added to the byte count so far covers this 32-bit value itself. Models whose total
    // passes the uint32 range throw instead.
    const size_t total = out.bytes.size() + 4;
    if (total > std::numeric_limits<uint32_t>::max())
        throw Ov3dmArchiveError("model too large for the archive");
    out.U32(static_cast<uint32_t>(total));
    out.EndChunk();
    // Moving the buffer out avoids copying the finished archive.
    return std::move(out.bytes);
}

// Returns true only if every byte is written and the flush succeeds. The file is not closed, and
// exceptions from Serialize pass through.
bool Ov3dmModel::Write(std::FILE* file) const
{
    const std::vector<uint8_t> bytes = Serialize();
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
}
