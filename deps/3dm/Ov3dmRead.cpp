// SPDX-License-Identifier: MIT
// Reading 3DM archives: the container (header, chunks, tables), the class
// records the filer uses, and the version-1 layout.
#include <algorithm>
#include <cstring>
#include <cstdio>

#include "Ov3dmModel.h"
#include "OvCodePage.h"
#include "OvRegularFile.h"

namespace {

// The header is 32 bytes: these 24 bytes of text (sizeof minus the NUL), then 8 bytes that hold
// the archive version as space-padded digits. Read compares only these 24 bytes.
constexpr char kHeader[] = "3D Geometry File Format ";
constexpr size_t kHeaderSize = 32;
// Upper bound on the foreign bytes Read scans past, one byte at a time, before it finds the
// header: 32 MiB.
constexpr size_t kMaxPrefix = 32u << 20;
// Depth limit shared by ReadClass and ReadPolyCurve. Both recurse through ReadCurveClass or nested
// class chunks, so a record that nests deeper fails with an error instead of recursing without
// end.
constexpr int kMaxNesting = 32;

// Typecodes (see the format reference).
constexpr uint32_t kComment = 0x00000001, kEndOfFile = 0x00007FFF, kEndOfTable = 0xFFFFFFFF;
// Tables that ReadTables dispatches on. Any other typecode whose high 16 bits are 0x1000 is a
// table that is passed over.
constexpr uint32_t kPropertiesTable = 0x10000014, kLayerTable = 0x10000011, kObjectTable = 0x10000013;
// Chunk in the properties table whose value becomes openNurbsVersion and gates several optional
// fields later on.
constexpr uint32_t kOpenNurbsVersion = 0xA0000026;
constexpr uint32_t kLayerRecord = 0x20008050, kObjectRecord = 0x20008070;
constexpr uint32_t kObjectRecordEnd = 0x8200007F, kObjectAttributes = 0x02008072;
// A class chunk holds a 16-byte id chunk, then a data chunk with the layout that the id selects.
constexpr uint32_t kClass = 0x00027FFA, kClassUuid = 0x0002FFFB, kClassData = 0x0002FFFC;
// Generic chunk that wraps nested versioned layouts: rendering attributes, mapping tags,
// compressed streams and b-rep lists.
constexpr uint32_t kAnonymous = 0x40008000;

// Layer records whose class id differs from this one are skipped by ReadLayerTable.
const Ov3dmUuid kLayerId = Ov3dmUuid::Parse("95809813-E985-11D3-BFE5-0010830122F0");

// The layout a class id is read with. Several ids map to one kind. Other means no layout is known,
// and the object becomes an Ov3dmOtherGeometry.
enum class ClassKind
{
    Mesh,
    NurbsSurface,
    PlaneSurface,
    ClippingPlaneSurface,
    RevSurface,
    SumSurface,
    Extrusion,
    Brep,
    OldBrep,
    NurbsCurve,
    LineCurve,
    ArcCurve,
    PolylineCurve,
    PolyCurve,
    Other
};

// One entry of kClasses: an id in text form, parsed once by KindOf.
struct ClassName
{
    const char* uuid;
    ClassKind kind;
};

// Current class ids and the aliases real files carry (older ids and the
// application's internal classes), each read with its target class's layout.
const ClassName kClasses[] = {
    {"4ED7D4E4-E947-11D3-BFE5-0010830122F0", ClassKind::Mesh},
    {"4ED7D4DE-E947-11D3-BFE5-0010830122F0", ClassKind::NurbsSurface},
    {"4760C817-0BE3-11D4-BFFE-0010830122F0", ClassKind::NurbsSurface},
    {"FA4FD4B5-1613-11D4-8000-0010830122F0", ClassKind::NurbsSurface},
    {"4ED7D4DF-E947-11D3-BFE5-0010830122F0", ClassKind::PlaneSurface},
    {"DBC5A584-CE3F-4170-98A8-497069CA5C36", ClassKind::ClippingPlaneSurface},
    {"A16220D3-163B-11D4-8000-0010830122F0", ClassKind::RevSurface},
    {"0A8401B6-4D34-4B99-8615-1B4E723DC4E5", ClassKind::RevSurface},
    {"C4CD5359-446D-4690-9FF5-29059732472B", ClassKind::SumSurface},
    {"665F6331-2A66-4CCE-81D0-B5EEBD9B5417", ClassKind::SumSurface},
    {"36F53175-72B8-4D47-BF1F-B4E6FC24F4B9", ClassKind::Extrusion},
    {"60B5DBC5-E660-11D3-BFE4-0010830122F0", ClassKind::Brep},
    {"F06FC243-A32A-4608-9DD8-A7D2C4CE2A36", ClassKind::Brep},
    {"0705FDEF-3E2A-11D4-800E-0010830122F0", ClassKind::OldBrep},
    {"2D4CFEDB-3E2A-11D4-800E-0010830122F0", ClassKind::OldBrep},
    {"4ED7D4DD-E947-11D3-BFE5-0010830122F0", ClassKind::NurbsCurve},
    {"5EAF1119-0B51-11D4-BFFE-0010830122F0", ClassKind::NurbsCurve},
    {"76A709D5-1550-11D4-8000-0010830122F0", ClassKind::NurbsCurve},
    {"4ED7D4DB-E947-11D3-BFE5-0010830122F0", ClassKind::LineCurve},
    {"CF33BE2A-09B4-11D4-BFFB-0010830122F0", ClassKind::ArcCurve},
    {"4ED7D4E6-E947-11D3-BFE5-0010830122F0", ClassKind::PolylineCurve},
    {"4ED7D4E0-E947-11D3-BFE5-0010830122F0", ClassKind::PolyCurve},
    {"EF638317-154B-11D4-8000-0010830122F0", ClassKind::PolyCurve},
};

// The text ids are parsed into a function-local static table on the first call. Later calls search
// that table linearly. An id that is not listed gives Other.
ClassKind KindOf(const Ov3dmUuid& id)
{
    static const std::vector<std::pair<Ov3dmUuid, ClassKind>> table = [] {
        std::vector<std::pair<Ov3dmUuid, ClassKind>> t;
        for (const ClassName& c : kClasses)
            t.emplace_back(Ov3dmUuid::Parse(c.uuid), c.kind);
        return t;
    }();
    for (const auto& [uuid, kind] : table)
        if (uuid == id)
            return kind;
    return ClassKind::Other;
}

// Every format error ends here. Ov3dmModel::Read catches the exception to empty the model, then
// rethrows it.
[[noreturn]] void Fail(const char* reason)
{
    throw Ov3dmArchiveError(reason);
}

// A record of a minor version whose whole layout is known ends where that
// layout ends; newer minors may append fields.
void ExpectEnd(const Ov3dmCursor& c, int minor, int newestKnownMinor)
{
    // Example: a layout whose newest known minor is 1 fails if a minor-1 record still has bytes
    // left. A minor-2 record with extra bytes is accepted, since those bytes may be newer fields.
    if (minor <= newestKnownMinor && !c.AtEnd())
        Fail("record longer than its layout");
}

// 24 bytes: three doubles in x, y, z order.
Ov3dmPoint ReadPoint(Ov3dmCursor& c)
{
    Ov3dmPoint p;
    p.x = c.F64();
    p.y = c.F64();
    p.z = c.F64();
    return p;
}

// 16 bytes: t0, then t1.
Ov3dmInterval ReadInterval(Ov3dmCursor& c)
{
    Ov3dmInterval i;
    i.t0 = c.F64();
    i.t1 = c.F64();
    return i;
}

// 128 bytes in all: four points of 24 bytes, then the 32-byte equation, which is not kept.
Ov3dmPlane ReadPlane(Ov3dmCursor& c)
{
    Ov3dmPlane p;
    p.origin = ReadPoint(c);
    p.xaxis = ReadPoint(c);
    p.yaxis = ReadPoint(c);
    p.zaxis = ReadPoint(c);
    c.Skip(32); // plane equation
    return p;
}

// The count is checked against the remaining bytes at 8 bytes each before the vector is sized, so
// a bogus count fails before anything is allocated.
std::vector<double> ReadDoubles(Ov3dmCursor& c, size_t n)
{
    c.Require(n, 8);
    std::vector<double> v(n);
    for (double& x : v)
        x = c.F64();
    return v;
}

// Reads one archive into model. openNurbsVersion is state shared between tables. Tables are read
// in file order, so only a properties table that comes before the layer and object tables lowers
// the version seen by their gated fields.
class ArchiveReader
{
public:
    explicit ArchiveReader(Ov3dmModel& target) : model(target) {}

    void ReadTables(Ov3dmCursor& top);
    void ReadVersion1(Ov3dmCursor& top);

private:
    Ov3dmModel& model;
    // With UINT64_MAX, the checks in ReadLayerTail and ReadMesh (greater than 200505110, at least
    // 200606010) both pass, so the optional fields are read.
    uint64_t openNurbsVersion = UINT64_MAX; // a missing version counts as the newest

    void ReadProperties(Ov3dmCursor& table);
    void ReadLayerTable(Ov3dmCursor& table);
    void ReadObjectTable(Ov3dmCursor& table);
    void ReadObjectRecord(Ov3dmCursor& record);
    // The fields after a layer's name and after an object's layer index (the
    // 1.x attributes): read so that the record's CRC can be checked.
    void ReadLayerTail(Ov3dmCursor& c, int minor, Ov3dmLayer& layer);
    void ReadAttributesTail(Ov3dmCursor& c, int minor);

    // A class chunk (00027FFA) at the cursor: the geometry, or null for the nil
    // class. Unknown classes give Ov3dmOtherGeometry.
    std::unique_ptr<Ov3dmGeometry> ReadClass(Ov3dmCursor& parent, int depth);
    // Dispatches the data chunk to the reader for its kind. It returns null for Other, and
    // ReadClass turns that into Ov3dmOtherGeometry.
    std::unique_ptr<Ov3dmGeometry> ReadClassData(ClassKind kind, Ov3dmCursor& data, int depth);
    // A nested class that must be a curve. A nil class, an unknown class or any non-curve geometry
    // gives null.
    std::unique_ptr<Ov3dmCurve> ReadCurveClass(Ov3dmCursor& parent, int depth);

    std::unique_ptr<Ov3dmMesh> ReadMesh(Ov3dmCursor& c);
    std::unique_ptr<Ov3dmNurbsSurface> ReadNurbsSurface(Ov3dmCursor& c);
    std::unique_ptr<Ov3dmPlaneSurface> ReadPlaneSurface(Ov3dmCursor& c);
    std::unique_ptr<Ov3dmPlaneSurface> ReadClippingPlaneSurface(Ov3dmCursor& c);
    std::unique_ptr<Ov3dmRevSurface> ReadRevSurface(Ov3dmCursor& c, int depth);
    std::unique_ptr<Ov3dmSumSurface> ReadSumSurface(Ov3dmCursor& c, int depth);
    std::unique_ptr<Ov3dmExtrusion> ReadExtrusion(Ov3dmCursor& c, int depth);
    std::unique_ptr<Ov3dmBrep> ReadBrep(Ov3dmCursor& c, int depth);
    std::unique_ptr<Ov3dmBrep> ReadOldBrep(Ov3dmCursor& c, int depth);
    std::unique_ptr<Ov3dmNurbsCurve> ReadNurbsCurve(Ov3dmCursor& c);
    std::unique_ptr<Ov3dmLineCurve> ReadLineCurve(Ov3dmCursor& c);
    std::unique_ptr<Ov3dmArcCurve> ReadArcCurve(Ov3dmCursor& c);
    std::unique_ptr<Ov3dmPolylineCurve> ReadPolylineCurve(Ov3dmCursor& c);
    std::unique_ptr<Ov3dmPolyCurve> ReadPolyCurve(Ov3dmCursor& c, int depth);

    // Version 1.
    void ReadV1Layer(Ov3dmCursor& c);
    // Reads the attribute chunks of a version-1 object up to the chunk stopAt
    // (not consumed; true when found) or the end marker.
    bool ReadV1Attributes(Ov3dmCursor& c, int& layer, uint32_t stopAt);
    void ReadV1Mesh(Ov3dmCursor& c);
    // A curve or point: an entry with its layer and no geometry the filer reads.
    void ReadV1OtherObject(Ov3dmCursor& c, size_t leadingBytes);
    void ReadV1Face(Ov3dmCursor& c);
    void ReadV1Polysurface(Ov3dmCursor& c);
    std::shared_ptr<Ov3dmSurface> ReadV1FaceStuff(Ov3dmCursor& c);
};

// ---------------------------------------------------------------- tables

void ArchiveReader::ReadTables(Ov3dmCursor& top)
{
    // Top-level loop. It runs until the end-of-file chunk, and running out of bytes before that
    // mark is an error.
    bool ended = false;
    while (!ended) {
        if (top.AtEnd())
            Fail("the file has no end mark");
        // An empty placeholder, filled by NextChunk with the body of the chunk just read.
        Ov3dmCursor body(nullptr, 0, 0);
        const Ov3dmCursor::Chunk chunk = top.NextChunk(&body);
        // A short chunk has no body that could be read as a table, so none may appear at the top
        // level.
        if (chunk.isShort)
            Fail("unexpected chunk at the top level");
        switch (chunk.typecode) {
        case kPropertiesTable:
            ReadProperties(body);
            break;
        case kLayerTable:
            ReadLayerTable(body);
            break;
        case kObjectTable:
            ReadObjectTable(body);
            break;
        case kEndOfFile:
            ended = true;
            break;
        default:
            // Unknown tables (high word 0x1000) are passed over. Any other unknown typecode fails.
            if ((chunk.typecode & 0xFFFF0000u) != 0x10000000u)
                Fail("unknown chunk at the top level");
        }
    }
}

// Only the version chunk is read; NextChunk(nullptr) passes over every other chunk. Unlike the
// layer and object tables, a properties table without its end mark does not fail.
void ArchiveReader::ReadProperties(Ov3dmCursor& table)
{
    while (!table.AtEnd()) {
        const Ov3dmCursor::Chunk chunk = table.NextChunk(nullptr);
        if (chunk.typecode == kEndOfTable)
            return;
        if (chunk.typecode == kOpenNurbsVersion) {
            // From archive version 50 the full 64-bit value is kept. Older archives keep only its
            // low 32 bits.
            openNurbsVersion =
                table.ArchiveVersion() >= 50 ? static_cast<uint64_t>(chunk.value) : static_cast<uint32_t>(chunk.value);
        }
    }
}

// Each layer record found is appended, so a layer's table position can differ from its stored
// index. Objects refer to the position.
void ArchiveReader::ReadLayerTable(Ov3dmCursor& table)
{
    while (!table.AtEnd()) {
        Ov3dmCursor record(nullptr, 0, 0);
        const Ov3dmCursor::Chunk chunk = table.NextChunk(&record);
        if (chunk.typecode == kEndOfTable)
            return;
        if (chunk.typecode != kLayerRecord || chunk.isShort)
            continue;
        Ov3dmCursor cls = record.OpenChunk(kClass);
        Ov3dmCursor idChunk = cls.OpenChunk(kClassUuid);
        // A UUID is exactly 16 bytes. Any other length means the chunk is malformed.
        if (idChunk.Remaining() != 16)
            Fail("class id chunk of the wrong length");
        const Ov3dmUuid id = idChunk.Uuid();
        idChunk.Finish();
        if (!(id == kLayerId))
            continue;
        Ov3dmCursor data = cls.OpenChunk(kClassData);
        // The version byte: the high nibble is the major version, the low nibble the minor. For
        // example 0x17 is 1.7, which gets the rendering-attributes chunk in ReadLayerTail.
        const uint8_t vb = data.U8();
        if (vb >> 4 != 1)
            Fail("unknown layer format");
        Ov3dmLayer layer;
        // Mode 0 is visible and unlocked, 1 is hidden, 2 is visible and locked. Minors from 1.1
        // and 1.4 on override visible and locked.
        const int32_t mode = data.I32();
        layer.index = data.I32();
        data.Skip(8); // IGES level, material
        data.Skip(4);
        layer.colour = data.U32();
        data.Skip(2 + 2 + 8 + 8);
        layer.name = data.WideString();
        layer.visible = mode != 1;
        layer.locked = mode == 2;
        // Reads the tail even though most of it is discarded, so that the whole chunk is consumed
        // and its CRC can be checked by Finish.
        ReadLayerTail(data, vb & 15, layer);
        data.Finish();
        model.layers.push_back(std::move(layer));
    }
    // Reached when the table's bytes run out before kEndOfTable.
    Fail("layer table without its end");
}

void ArchiveReader::ReadLayerTail(Ov3dmCursor& c, int minor, Ov3dmLayer& layer)
{
    // Each minor adds fields after those of the previous one. For example, minor 4 reads visible,
    // linetype, 12 plot bytes, then locked.
    if (minor >= 1)
        layer.visible = c.Bool();
    if (minor >= 2)
        c.I32(); // linetype
    if (minor >= 3)
        c.Skip(4 + 8); // plot colour and weight
    if (minor >= 4)
        layer.locked = c.Bool();
    if (minor >= 5)
        c.Uuid();
    if (minor >= 6) {
        c.Uuid(); // parent
        // A parent id is followed by an expanded flag only in files whose stored version is past
        // this value.
        if (openNurbsVersion > 200505110)
            c.Bool(); // expanded
    }
    if (minor >= 7) { // rendering attributes: anon(1, m) { material reference count, references }
        // Checked when it is the empty 1.0 list; other contents are skipped.
        Ov3dmCursor rendering = c.OpenChunk(kAnonymous);
        // The tests short-circuit. A chunk that is not 12 bytes, or that holds other values, is
        // left unfinished and its body is not read.
        if (rendering.Remaining() == 12 && rendering.I32() == 1 && rendering.I32() == 0 && rendering.I32() == 0)
            rendering.Finish();
    }
    if (minor >= 8)
        c.Uuid(); // display material
    // Minor 9 alone adds 2 bytes here. Later minors add an item list that is not read.
    if (minor == 9)
        c.Skip(2);
    ExpectEnd(c, minor, 9); // from 1.10 on a list of items follows, read no further
}

void ArchiveReader::ReadAttributesTail(Ov3dmCursor& c, int minor)
{
    // 36 bytes of fixed fields before the two strings.
    c.Skip(4 + 4 + 2 + 2 + 8 + 8 + 4 + 4); // material, colour, line style, wire density, mode and sources
    c.WideString(); // name
    c.WideString(); // URL
    // Count reads an element count and is given the element size. Here each group is 4 bytes.
    if (minor >= 1)
        c.Skip(c.Count(4) * 4); // groups
    if (minor >= 2)
        c.Bool(); // visible
    if (minor >= 3)
        c.Skip(c.Count(32) * 32); // display material references
    if (minor >= 4)
        c.Skip(4 + 1 + 4 + 1 + 8); // decoration, plot colour and weight
    if (minor >= 5)
        c.I32(); // linetype
    if (minor >= 6) {
        c.U8(); // space
        c.Skip(c.Count(32) * 32); // viewport ids
    }
    if (minor >= 7) { // rendering attributes: anon(1, m) { two reference counts, three flags, references }
        // Checked when it is the 1.3 record without references; others are skipped.
        Ov3dmCursor rendering = c.OpenChunk(kAnonymous);
        // 19 bytes = four 32-bit integers (16 bytes) plus three flag bytes. Only that exact record
        // is finished.
        if (rendering.Remaining() == 19 && rendering.I32() == 1 && rendering.I32() == 3 && rendering.I32() == 0 &&
            rendering.I32() == 0) {
            rendering.Skip(3);
            rendering.Finish();
        }
    }
    // Minors up to 8 must end here. Minor 8 adds no field beyond minor 7 in this reader.
    ExpectEnd(c, minor, 8);
}

// Records of other types and short chunks are passed over. A table without kEndOfTable fails.
void ArchiveReader::ReadObjectTable(Ov3dmCursor& table)
{
    while (!table.AtEnd()) {
        Ov3dmCursor record(nullptr, 0, 0);
        const Ov3dmCursor::Chunk chunk = table.NextChunk(&record);
        if (chunk.typecode == kEndOfTable)
            return;
        if (chunk.typecode != kObjectRecord || chunk.isShort)
            continue;
        ReadObjectRecord(record);
    }
    Fail("object table without its end");
}

// Only the first class chunk is read as geometry. A second one is consumed as an ordinary chunk.
// An object whose class is nil, or that has no class at all, is dropped.
void ArchiveReader::ReadObjectRecord(Ov3dmCursor& record)
{
    Ov3dmObject object;
    bool hasClass = false;
    while (!record.AtEnd()) {
        Ov3dmCursor body(nullptr, 0, 0);
        // Look at the next header without consuming a class chunk twice.
        Ov3dmCursor peek = record;
        const Ov3dmCursor::Chunk chunk = peek.NextChunk(nullptr);
        if (chunk.typecode == kClass && !hasClass) {
            object.geometry = ReadClass(record, 0);
            hasClass = true;
            continue;
        }
        record.NextChunk(&body);
        if (chunk.typecode == kObjectRecordEnd)
            break;
        if (chunk.typecode == kObjectAttributes) {
            const uint8_t vb = body.U8();
            // The 16 bytes before the layer index are skipped. Only major 1 attributes have their
            // tail read.
            body.Skip(16);
            object.layerIndex = body.I32();
            if (vb >> 4 == 1)
                ReadAttributesTail(body, vb & 15);
            body.Finish();
        }
    }
    record.Finish();
    if (object.geometry)
        model.objects.push_back(std::move(object));
}

// ---------------------------------------------------------------- classes

std::unique_ptr<Ov3dmGeometry> ArchiveReader::ReadClass(Ov3dmCursor& parent, int depth)
{
    // depth grows by one for each nested class. A brep surface or a curve inside a curve adds a
    // level.
    if (depth > kMaxNesting)
        Fail("classes nested too deeply");
    Ov3dmCursor cls = parent.OpenChunk(kClass);
    Ov3dmCursor idChunk = cls.OpenChunk(kClassUuid);
    if (idChunk.Remaining() != 16)
        Fail("class id chunk of the wrong length");
    const Ov3dmUuid id = idChunk.Uuid();
    idChunk.Finish();
    // A nil id stands for no object. Callers turn the null into a dropped object or a null curve
    // or surface.
    if (id.IsNil())
        return nullptr;
    const ClassKind kind = KindOf(id);
    // An unknown class is returned without opening its data chunk.
    if (kind == ClassKind::Other)
        return std::make_unique<Ov3dmOtherGeometry>();
    Ov3dmCursor data = cls.OpenChunk(kClassData);
    std::unique_ptr<Ov3dmGeometry> g = ReadClassData(kind, data, depth);
    // Layouts that start with a version byte and are known to their end.
    int newestKnownMinor = -1;
    switch (kind) {
    case ClassKind::NurbsSurface:
    case ClassKind::LineCurve:
    case ClassKind::ArcCurve:
    case ClassKind::PolylineCurve:
    case ClassKind::PolyCurve:
    case ClassKind::SumSurface:
        newestKnownMinor = 0;
        break;
    case ClassKind::PlaneSurface:
    case ClassKind::NurbsCurve:
        newestKnownMinor = 1;
        break;
    default:
        break;
    }
    // Data()[0] is the first byte of the chunk, its version byte, whatever the cursor's position.
    // Example: a plane surface with version byte 0x11 and bytes left over fails.
    if (newestKnownMinor >= 0 && data.Size() > 0)
        ExpectEnd(data, data.Data()[0] & 15, newestKnownMinor);
    data.Finish();
    // g is null only if a reader returned nothing. The caller still gets a geometry, so
    // ReadObjectRecord keeps the object.
    return g ? std::move(g) : std::make_unique<Ov3dmOtherGeometry>();
}

std::unique_ptr<Ov3dmGeometry> ArchiveReader::ReadClassData(ClassKind kind, Ov3dmCursor& data, int depth)
{
    switch (kind) {
    case ClassKind::Mesh:
        return ReadMesh(data);
    case ClassKind::NurbsSurface:
        return ReadNurbsSurface(data);
    case ClassKind::PlaneSurface:
        return ReadPlaneSurface(data);
    case ClassKind::ClippingPlaneSurface:
        return ReadClippingPlaneSurface(data);
    case ClassKind::RevSurface:
        return ReadRevSurface(data, depth);
    case ClassKind::SumSurface:
        return ReadSumSurface(data, depth);
    case ClassKind::Extrusion:
        return ReadExtrusion(data, depth);
    case ClassKind::Brep:
        return ReadBrep(data, depth);
    case ClassKind::OldBrep:
        // ReadBrep reads the version byte itself and sends major 2 on to ReadOldBrep.
        return ReadBrep(data, depth); // format 2 under its old ids
    case ClassKind::NurbsCurve:
        return ReadNurbsCurve(data);
    case ClassKind::LineCurve:
        return ReadLineCurve(data);
    case ClassKind::ArcCurve:
        return ReadArcCurve(data);
    case ClassKind::PolylineCurve:
        return ReadPolylineCurve(data);
    case ClassKind::PolyCurve:
        return ReadPolyCurve(data, depth);
    case ClassKind::Other:
        break;
    }
    return nullptr;
}

std::unique_ptr<Ov3dmCurve> ArchiveReader::ReadCurveClass(Ov3dmCursor& parent, int depth)
{
    // Non-curve geometry released from g is destroyed here.
    std::unique_ptr<Ov3dmGeometry> g = ReadClass(parent, depth + 1);
    if (dynamic_cast<Ov3dmCurve*>(g.get()))
        return std::unique_ptr<Ov3dmCurve>(static_cast<Ov3dmCurve*>(g.release()));
    return nullptr;
}

namespace {

// A compressed buffer whose uncompressed size must be 0 or expectedSize.
std::vector<uint8_t> ReadCompressedBuffer(Ov3dmCursor& c, uint64_t expectedSize)
{
    // The stored size must be 0 (no data) or exactly expectedSize. For 10 vertices at 12 bytes
    // each, anything but 0 or 120 fails.
    const uint32_t size = c.U32();
    if (size == 0)
        return {};
    if (size != expectedSize)
        Fail("compressed buffer of the wrong size");
    c.U32(); // CRC of the uncompressed bytes: a mismatch is tolerated, as by other readers
    const uint8_t method = c.U8();
    // Method 0 stores the raw bytes inline. Method 1 wraps a compressed stream in an anonymous
    // chunk, inflated to size bytes.
    if (method == 0) {
        const uint8_t* p = c.Take(size);
        return {p, p + size};
    }
    if (method != 1)
        Fail("unknown compression method");
    Ov3dmCursor stream = c.OpenChunk(kAnonymous);
    const size_t n = stream.Remaining();
    const uint8_t* p = stream.Take(n);
    stream.Finish();
    return Ov3dmInflate(p, n, size);
}

// Moves past a compressed buffer (of 0 or expectedSize bytes) without
// inflating it; the chunk of its compressed stream is still checked against
// its CRC.
void SkipCompressedBuffer(Ov3dmCursor& c, uint64_t expectedSize)
{
    // Same checks as ReadCompressedBuffer, but with nothing inflated or kept.
    const uint32_t size = c.U32();
    if (size == 0)
        return;
    if (size != expectedSize)
        Fail("compressed buffer of the wrong size");
    c.U32();
    const uint8_t method = c.U8();
    if (method == 0) {
        c.Skip(size);
    } else if (method == 1) {
        Ov3dmCursor stream = c.OpenChunk(kAnonymous);
        stream.Skip(stream.Remaining());
        stream.Finish();
    } else {
        Fail("unknown compression method");
    }
}

// A texture mapping tag: anon(1, m) { uuid; u32 CRC; transform; [1.1: u32 type] }.
void SkipMappingTag(Ov3dmCursor& c)
{
    Ov3dmCursor tag = c.OpenChunk(kAnonymous);
    const int32_t major = tag.I32(), minor = tag.I32();
    if (major != 1 || minor < 0)
        Fail("unknown format version");
    // 148 bytes: the 16-byte id, the 4-byte CRC and a transform of sixteen doubles.
    tag.Skip(16 + 4 + 128);
    if (minor >= 1)
        tag.U32();
    ExpectEnd(tag, minor, 1);
    tag.Finish();
}

// Copies 4 bytes into a float, so the byte pointer need not be aligned.
float FloatAt(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

// Reads majors 1 and 3. Faces come first, then vertices: uncompressed with their own count in
// major 1, compressed and sized by vertexCount in major 3. Only vertices, faces and the two
// domains are kept.
std::unique_ptr<Ov3dmMesh> ArchiveReader::ReadMesh(Ov3dmCursor& c)
{
    const uint8_t vb = c.U8();
    const int major = vb >> 4, minor = vb & 15;
    if (major != 1 && major != 3)
        Fail("unknown format version");
    const int32_t vertexCount = c.I32();
    const int32_t faceCount = c.I32();
    if (vertexCount < 0 || faceCount < 0)
        Fail("negative mesh count");
    auto mesh = std::make_unique<Ov3dmMesh>();
    for (Ov3dmInterval& d : mesh->packedTextureDomain)
        d = ReadInterval(c);
    for (Ov3dmInterval& d : mesh->surfaceDomain)
        d = ReadInterval(c);
    // 80 bytes of scale and bounding-box data that are not kept.
    c.Skip(16 + 24 + 24 + 16); // surface scale, vertex, normal and texture boxes
    c.I32(); // closed flag
    // A nonzero byte announces an optional chunk, which is passed over whole.
    if (c.U8())
        c.NextChunk(nullptr); // mesh parameters
    for (int i = 0; i < 4; ++i)
        if (c.U8())
            c.NextChunk(nullptr); // curvature statistics
    const int32_t width = c.I32();
    if (width != 1 && width != 2 && width != 4)
        Fail("bad mesh face index width");
    // Example: 100 faces with 2-byte indices need at least 800 bytes. The check comes before faces
    // is resized.
    c.Require(static_cast<uint64_t>(faceCount), 4u * static_cast<unsigned>(width));
    mesh->faces.resize(static_cast<size_t>(faceCount));
    for (Ov3dmMeshFace& f : mesh->faces)
        for (int32_t& v : f.vi)
            v = width == 1 ? c.U8() : width == 2 ? c.U16() : c.I32();
    const auto v = static_cast<uint64_t>(vertexCount);
    if (major == 3) {
        if (vertexCount > 0) {
            // An empty buffer (stored size 0) gives no vertices, even with a positive vertexCount.
            const std::vector<uint8_t> bytes = ReadCompressedBuffer(c, v * 12);
            mesh->vertices.resize(bytes.size() / 12);
            for (size_t i = 0; i < mesh->vertices.size(); ++i)
                mesh->vertices[i] = {FloatAt(&bytes[12 * i]), FloatAt(&bytes[12 * i + 4]), FloatAt(&bytes[12 * i + 8])};
            // Per-vertex sizes: normals 3 floats, texture coordinates 2 floats, curvatures 2
            // doubles, colours 4 bytes.
            for (uint64_t elementSize : {12, 8, 16, 4}) // normals, texture, curvatures, colours
                SkipCompressedBuffer(c, v * elementSize);
        }
    } else {
        // Major 1 arrays each carry their own count, so the vertex count need not match
        // vertexCount.
        const size_t n = c.Count(12);
        mesh->vertices.resize(n);
        for (Ov3dmFloatPoint& p : mesh->vertices) {
            p.x = c.F32();
            p.y = c.F32();
            p.z = c.F32();
        }
        c.Skip(c.Count(12) * 12);
        c.Skip(c.Count(8) * 8);
        c.Skip(c.Count(16) * 16);
        c.Skip(c.Count(4) * 4);
    }
    // The rest is read only so that the record's CRC can be checked; the
    // filer needs none of it.
    if (minor >= 2)
        c.I32();
    // The surface-parameter buffer holds two doubles per vertex, 16 bytes.
    if (major == 3 && minor >= 3) {
        c.Uuid();
        if (vertexCount > 0)
            SkipCompressedBuffer(c, v * 16); // surface parameters
    }
    // A mapping tag appears only in files whose stored version is at least this value.
    if (minor >= 4 && openNurbsVersion >= 200606010)
        SkipMappingTag(c);
    if (minor >= 5)
        c.Skip(3);
    if (minor >= 6 && c.U8())
        c.NextChunk(nullptr);
    if (minor >= 7 && c.U8())
        c.NextChunk(nullptr);
    if (minor >= 8)
        c.Skip(48);
    // Major 1 meshes are not held to an end, so trailing bytes there are accepted.
    if (major == 3)
        ExpectEnd(c, minor, 8);
    return mesh;
}

namespace {

// Reads the layout of a NURBS surface after its version byte.
void ReadNurbsSurfaceBody(Ov3dmCursor& c, Ov3dmNurbsSurface& s)
{
    s.dimension = c.I32();
    s.rational = c.I32() != 0;
    s.knots[0].order = c.I32();
    s.knots[1].order = c.I32();
    s.knots[0].count = c.I32();
    s.knots[1].count = c.I32();
    // 56 bytes that are not kept.
    c.Skip(8 + 48);
    if (s.dimension < 1 || s.dimension > 3)
        Fail("bad surface dimension");
    for (Ov3dmKnots& k : s.knots) {
        const size_t n = c.Count(8);
        k.knots = ReadDoubles(c, n);
    }
    // A positive flag announces the control points. Without them, cvs stays empty and IsValid
    // decides later.
    if (c.I32() > 0) {
        const int32_t n0 = s.knots[0].count, n1 = s.knots[1].count;
        if (n0 < 0 || n1 < 0)
            Fail("negative control point count");
        // Computed in 64 bits, so huge counts cannot overflow before Require. Example: a 4 × 5
        // rational 3D net needs 4·5·4 = 80 doubles, 640 bytes.
        const uint64_t n = static_cast<uint64_t>(n0) * static_cast<uint64_t>(n1) * static_cast<uint64_t>(s.Stride());
        c.Require(n, 8);
        s.cvs = ReadDoubles(c, static_cast<size_t>(n));
    }
}

} // namespace

std::unique_ptr<Ov3dmNurbsSurface> ArchiveReader::ReadNurbsSurface(Ov3dmCursor& c)
{
    if (c.U8() >> 4 != 1)
        Fail("unknown format version");
    auto s = std::make_unique<Ov3dmNurbsSurface>();
    ReadNurbsSurfaceBody(c, *s);
    return s;
}

std::unique_ptr<Ov3dmPlaneSurface> ArchiveReader::ReadPlaneSurface(Ov3dmCursor& c)
{
    const uint8_t vb = c.U8();
    if (vb >> 4 != 1)
        Fail("unknown format version");
    auto s = std::make_unique<Ov3dmPlaneSurface>();
    s->plane = ReadPlane(c);
    s->domain[0] = ReadInterval(c);
    s->domain[1] = ReadInterval(c);
    // Minor 0 has no extents, so the domain stands in for them.
    if ((vb & 15) >= 1) {
        s->extents[0] = ReadInterval(c);
        s->extents[1] = ReadInterval(c);
    } else {
        s->extents[0] = s->domain[0];
        s->extents[1] = s->domain[1];
    }
    return s;
}

std::unique_ptr<Ov3dmPlaneSurface> ArchiveReader::ReadClippingPlaneSurface(Ov3dmCursor& c)
{
    // Major 1 of an outer chunk: the minor, then an inner chunk that holds a plane surface layout
    // with its own version byte. The rest of the outer chunk is not read.
    Ov3dmCursor outer = c.OpenChunk(kAnonymous);
    if (outer.I32() != 1)
        Fail("unknown format version");
    outer.I32();
    Ov3dmCursor plane = outer.OpenChunk(kAnonymous);
    std::unique_ptr<Ov3dmPlaneSurface> s = ReadPlaneSurface(plane);
    plane.Finish();
    return s;
}

std::unique_ptr<Ov3dmRevSurface> ArchiveReader::ReadRevSurface(Ov3dmCursor& c, int depth)
{
    // Major 1 stores no parameter interval. It is taken from the angle, sorted, so angle {6, 0}
    // gives t {0, 6}.
    const int major = c.U8() >> 4;
    if (major != 1 && major != 2)
        Fail("unknown format version");
    auto s = std::make_unique<Ov3dmRevSurface>();
    s->axisFrom = ReadPoint(c);
    s->axisTo = ReadPoint(c);
    s->angle = ReadInterval(c);
    if (major == 2)
        s->t = ReadInterval(c);
    else
        s->t = {std::min(s->angle.t0, s->angle.t1), std::max(s->angle.t0, s->angle.t1)};
    c.Skip(48);
    s->transposed = c.I32() != 0;
    // A zero byte means no profile curve, and curve stays null.
    if (c.U8())
        s->curve = ReadCurveClass(c, depth);
    return s;
}

std::unique_ptr<Ov3dmSumSurface> ArchiveReader::ReadSumSurface(Ov3dmCursor& c, int depth)
{
    if (c.U8() >> 4 != 1)
        Fail("unknown format version");
    auto s = std::make_unique<Ov3dmSumSurface>();
    s->basepoint = ReadPoint(c);
    c.Skip(48);
    // Either curve may come back null if its class is nil or not a curve.
    s->curves[0] = ReadCurveClass(c, depth);
    s->curves[1] = ReadCurveClass(c, depth);
    return s;
}

std::unique_ptr<Ov3dmExtrusion> ArchiveReader::ReadExtrusion(Ov3dmCursor& c, int depth)
{
    Ov3dmCursor body = c.OpenChunk(kAnonymous);
    // Major 1 alone. Fields newer than minor 3 are left unread, since the chunk is closed with
    // Finish.
    if (body.I32() != 1)
        Fail("unknown format version");
    const int32_t minor = body.I32();
    auto s = std::make_unique<Ov3dmExtrusion>();
    s->profile = ReadCurveClass(body, depth);
    s->pathFrom = ReadPoint(body);
    s->pathTo = ReadPoint(body);
    s->t = ReadInterval(body);
    s->up = ReadPoint(body);
    s->hasMiter[0] = body.Bool();
    s->hasMiter[1] = body.Bool();
    s->miter[0] = ReadPoint(body);
    s->miter[1] = ReadPoint(body);
    s->pathDomain = ReadInterval(body);
    s->transposed = body.Bool();
    if (minor >= 1)
        body.I32();
    if (minor >= 2)
        body.Skip(2);
    if (minor >= 3 && body.U8())
        body.NextChunk(nullptr); // mesh cache
    body.Finish();
    return s;
}

std::unique_ptr<Ov3dmBrep> ArchiveReader::ReadBrep(Ov3dmCursor& c, int depth)
{
    // Major 2 goes to ReadOldBrep, major 1 gives an empty b-rep, and major 3 is read as a sequence
    // of anonymous list chunks.
    const int major = c.U8() >> 4;
    if (major == 2)
        return ReadOldBrep(c, depth);
    auto brep = std::make_unique<Ov3dmBrep>();
    if (major == 1)
        return brep; // format 1 reads as an empty b-rep
    if (major != 3)
        Fail("unknown format version");
    // Each OpenChunk here consumes a list without reading it, so that the cursor reaches the
    // surface list.
    c.OpenChunk(kAnonymous); // trim curves
    c.OpenChunk(kAnonymous); // edge curves
    {
        Ov3dmCursor list = c.OpenChunk(kAnonymous);
        list.U8();
        // Each entry takes at least the 4-byte flag.
        const size_t n = list.Count(4);
        brep->surfaces.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            std::shared_ptr<Ov3dmSurface> surface;
            // Flag 1 means a surface class follows. Any other flag, or a class that is not a
            // surface, leaves a null entry, so positions still match the indices that faces store.
            if (list.I32() == 1) {
                std::unique_ptr<Ov3dmGeometry> g = ReadClass(list, depth + 1);
                if (dynamic_cast<Ov3dmSurface*>(g.get()))
                    surface.reset(static_cast<Ov3dmSurface*>(g.release()));
            }
            brep->surfaces.push_back(std::move(surface));
        }
        list.Finish();
    }
    for (int i = 0; i < 4; ++i)
        c.OpenChunk(kAnonymous); // vertices, edges, trims, loops
    Ov3dmCursor faces = c.OpenChunk(kAnonymous);
    faces.U8();
    // 20 bytes is the smallest face: id (4), loop count (4) with no loops, surface index (4), then
    // 8 more bytes.
    const size_t n = faces.Count(20);
    brep->faceSurface.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        faces.I32();
        faces.Skip(faces.Count(4) * 4); // loop indices
        // Not range-checked here; FaceSurface checks it when it is used.
        brep->faceSurface.push_back(faces.I32());
        faces.Skip(8); // reversed flag, material channel
    }
    return brep;
}

std::unique_ptr<Ov3dmBrep> ArchiveReader::ReadOldBrep(Ov3dmCursor& c, int depth)
{
    // Follows the version byte (major 2).
    const int32_t faceCount = c.I32(), edgeCount = c.I32(), loopCount = c.I32(), trimCount = c.I32();
    if (faceCount < 1 || edgeCount < 1 || loopCount < 1 || trimCount < 1)
        Fail("bad old b-rep counts");
    c.I32();
    c.Skip(48);
    // Trim and edge curves are stored inline in the poly-curve layout.
    c.Require(static_cast<uint64_t>(trimCount) + static_cast<uint64_t>(edgeCount), 65);
    // Trim and edge curves are read in full, then discarded.
    for (int32_t i = 0; i < trimCount + edgeCount; ++i)
        ReadPolyCurve(c, depth);
    // 93 bytes is the fixed part of a NURBS surface layout: version byte, six integers, 56 skipped
    // bytes, two knot counts and the control-point flag.
    c.Require(static_cast<uint64_t>(faceCount), 1 + 32 + 48 + 12);
    auto brep = std::make_unique<Ov3dmBrep>();
    for (int32_t i = 0; i < faceCount; ++i) {
        // Face i lies on surface i. ReadNurbsSurface requires a major-1 version byte on each.
        std::shared_ptr<Ov3dmSurface> s = ReadNurbsSurface(c);
        brep->surfaces.push_back(std::move(s));
        brep->faceSurface.push_back(i);
    }
    return brep;
}

std::unique_ptr<Ov3dmNurbsCurve> ArchiveReader::ReadNurbsCurve(Ov3dmCursor& c)
{
    const uint8_t vb = c.U8();
    if (vb >> 4 != 1)
        Fail("unknown format version");
    auto curve = std::make_unique<Ov3dmNurbsCurve>();
    curve->dimension = c.I32();
    curve->rational = c.I32() != 0;
    curve->knots.order = c.I32();
    curve->knots.count = c.I32();
    c.Skip(8 + 48);
    if (curve->dimension < 1 || curve->dimension > 3)
        Fail("bad curve dimension");
    // The knot count comes from the stream; whether it agrees with order and count is checked
    // later by IsValid.
    curve->knots.knots = ReadDoubles(c, c.Count(8));
    if (c.I32() > 0) {
        if (curve->knots.count < 0)
            Fail("negative control point count");
        // Example: 7 control points in 3D, rational: 7 × 4 = 28 doubles.
        const uint64_t n = static_cast<uint64_t>(curve->knots.count) *
            static_cast<uint64_t>(curve->dimension + (curve->rational ? 1 : 0));
        c.Require(n, 8);
        curve->cvs = ReadDoubles(c, static_cast<size_t>(n));
    }
    // Minor 1 adds one byte, which is not kept.
    if ((vb & 15) >= 1)
        c.U8();
    return curve;
}

std::unique_ptr<Ov3dmLineCurve> ArchiveReader::ReadLineCurve(Ov3dmCursor& c)
{
    if (c.U8() >> 4 != 1)
        Fail("unknown format version");
    auto curve = std::make_unique<Ov3dmLineCurve>();
    curve->from = ReadPoint(c);
    curve->to = ReadPoint(c);
    curve->t = ReadInterval(c);
    // A stored dimension of 2 is kept; any other value counts as 3.
    curve->dimension = c.I32() == 2 ? 2 : 3;
    return curve;
}

std::unique_ptr<Ov3dmArcCurve> ArchiveReader::ReadArcCurve(Ov3dmCursor& c)
{
    if (c.U8() >> 4 != 1)
        Fail("unknown format version");
    auto curve = std::make_unique<Ov3dmArcCurve>();
    curve->plane = ReadPlane(c);
    curve->radius = c.F64();
    // 72 bytes = three points of 24 bytes.
    c.Skip(72); // three points on the circle
    curve->angle = ReadInterval(c);
    curve->t = ReadInterval(c);
    curve->dimension = c.I32() == 2 ? 2 : 3;
    return curve;
}

std::unique_ptr<Ov3dmPolylineCurve> ArchiveReader::ReadPolylineCurve(Ov3dmCursor& c)
{
    if (c.U8() >> 4 != 1)
        Fail("unknown format version");
    auto curve = std::make_unique<Ov3dmPolylineCurve>();
    curve->points.resize(c.Count(24));
    for (Ov3dmPoint& p : curve->points)
        p = ReadPoint(c);
    curve->parameters = ReadDoubles(c, c.Count(8));
    curve->dimension = c.I32() == 2 ? 2 : 3;
    return curve;
}

// Segment count, 56 skipped bytes, the breaks, then one curve class for each segment. Null
// segments are kept in place.
std::unique_ptr<Ov3dmPolyCurve> ArchiveReader::ReadPolyCurve(Ov3dmCursor& c, int depth)
{
    if (depth > kMaxNesting)
        Fail("curves nested too deeply");
    if (c.U8() >> 4 != 1)
        Fail("unknown poly-curve format");
    auto curve = std::make_unique<Ov3dmPolyCurve>();
    const size_t segments = c.Count(8);
    c.Skip(8 + 48);
    curve->breaks = ReadDoubles(c, c.Count(8));
    curve->segments.reserve(segments);
    for (size_t i = 0; i < segments; ++i)
        curve->segments.push_back(ReadCurveClass(c, depth + 1));
    // Breaks are snapped after every segment has been read, since it compares them with the
    // segments' domains.
    curve->RemoveFuzz();
    return curve;
}

// ---------------------------------------------------------------- version 1

// 8-bit text of the writing system, up to its first NUL: UTF-8 when it is valid,
// other bytes as Windows-1252.
std::string EightBitText(const uint8_t* p, size_t n)
{
    // At most n bytes; a NUL before that ends the text early.
    size_t len = 0;
    while (len < n && p[len] != 0)
        ++len;
    return EightBitToUtf8(std::string_view(reinterpret_cast<const char*>(p), len));
}

constexpr uint32_t kV1Layer = 0x00400010, kV1LayerName = 0x00400011, kV1LayerState = 0x80400033;
constexpr uint32_t kV1LayerReference = 0xA0000001;
constexpr uint32_t kV1Mesh = 0x00100015, kV1MeshGeometry = 0x00100017;
constexpr uint32_t kV1Face = 0x00010004, kV1FaceStuff = 0x00010104, kV1Surface = 0x00010007;
constexpr uint32_t kV1SurfaceStuff = 0x00010107, kV1Polysurface = 0x00010003, kV1PolysurfaceStuff = 0x00010103;
constexpr uint32_t kV1Curve = 0x00010008, kV1Point = 0x00100001;

// Version-1 files have no tables, only a flat run of chunks. Unknown chunks are passed over. Fewer
// than 8 bytes left over fails unless nothing remains.
void ArchiveReader::ReadVersion1(Ov3dmCursor& top)
{
    while (top.Remaining() >= 8) {
        const Ov3dmCursor before = top;
        Ov3dmCursor body(nullptr, 0, 0);
        const Ov3dmCursor::Chunk chunk = top.NextChunk(&body);
        if (chunk.isShort)
            continue;
        // The whole remainder is parsed again from the start of this chunk as version 2, and
        // model.archiveVersion becomes 2.
        if ((chunk.typecode & 0xFFFF0000u) == 0x10000000u) {
            // Tables after a version-1 header: a version-2 file with a wrong header.
            Ov3dmCursor rest = before.AsVersion(2);
            ReadTables(rest);
            model.archiveVersion = 2;
            return;
        }
        switch (chunk.typecode) {
        case kV1Layer:
            ReadV1Layer(body);
            break;
        case kV1Mesh:
            ReadV1Mesh(body);
            break;
        case kV1Face:
            ReadV1Face(body);
            break;
        case kV1Polysurface:
            ReadV1Polysurface(body);
            break;
        case kV1Curve:
            // A curve has nothing before its attributes. A point has 24 leading bytes, skipped
            // before the attributes.
            ReadV1OtherObject(body, 0);
            break;
        case kV1Point:
            ReadV1OtherObject(body, 24);
            break;
        default:
            break;
        }
    }
    if (!top.AtEnd())
        Fail("truncated chunk at the end of the file");
}

void ArchiveReader::ReadV1Layer(Ov3dmCursor& c)
{
    Ov3dmLayer layer;
    // Version-1 layers store no index, so the table position is used.
    layer.index = static_cast<int>(model.layers.size());
    while (c.Remaining() >= 8) {
        Ov3dmCursor body(nullptr, 0, 0);
        const Ov3dmCursor::Chunk chunk = c.NextChunk(&body);
        if (chunk.typecode == kEndOfTable)
            break;
        if (chunk.typecode == kV1LayerName) {
            const size_t n = body.Count(1);
            layer.name = EightBitText(body.Take(n), n);
        } else if (chunk.typecode == kV1LayerState) {
            // Same mode values as in version 2: 1 is hidden, 2 is locked.
            layer.visible = chunk.value != 1;
            layer.locked = chunk.value == 2;
        } else if (chunk.typecode == 0x80400001) {
            layer.colour = static_cast<uint32_t>(chunk.value);
        }
    }
    model.layers.push_back(std::move(layer));
}

// Hidden objects may also carry the name of their previous layer in xdata;
// like other readers, the layer reference alone decides.
bool ArchiveReader::ReadV1Attributes(Ov3dmCursor& c, int& layer, uint32_t stopAt)
{
    // A chunk of type stopAt is left unconsumed so that the caller can open it. Every other chunk
    // is consumed, including the end marker. When several layer references appear, the last one
    // wins. A stopAt of 0 never stops.
    while (c.Remaining() >= 8) {
        Ov3dmCursor peek = c;
        const Ov3dmCursor::Chunk chunk = peek.NextChunk(nullptr);
        if (stopAt != 0 && chunk.typecode == stopAt)
            return true;
        c = peek;
        if (chunk.typecode == kEndOfTable)
            return false;
        if (chunk.typecode == kV1LayerReference)
            layer = static_cast<int>(chunk.value);
    }
    return false;
}

void ArchiveReader::ReadV1Mesh(Ov3dmCursor& c)
{
    Ov3dmCursor g = c.OpenChunk(kV1MeshGeometry);
    const int32_t pointCount = g.I32(), faceCount = g.I32();
    // Both counts must be positive, unlike version-2 meshes.
    if (pointCount <= 0 || faceCount <= 0)
        Fail("empty version-1 mesh");
    const bool hasNormals = g.I32() != 0;
    const bool hasTexture = g.I32() != 0;
    double box[6];
    for (double& b : box)
        b = g.F64();
    const auto p = static_cast<size_t>(pointCount), f = static_cast<size_t>(faceCount);
    g.Require(p, 6);
    auto mesh = std::make_unique<Ov3dmMesh>();
    mesh->vertices.resize(p);
    for (Ov3dmFloatPoint& v : mesh->vertices) {
        double q[3];
        for (int k = 0; k < 3; ++k)
            q[k] = (box[3 + k] - box[k]) / 65535.0 * g.U16() + box[k];
        v = {static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2])};
    }
    // With 65535 or more points, indices take 4 bytes each (16 bytes per face); otherwise they
    // take 2 bytes (8 per face).
    const bool wide = pointCount >= 65535;
    g.Require(f, wide ? 16 : 8);
    mesh->faces.resize(f);
    for (Ov3dmMeshFace& face : mesh->faces)
        for (int32_t& v : face.vi)
            v = wide ? g.I32() : g.U16();
    // Normals take 3 bytes per point and texture coordinates 4. Both are skipped.
    if (hasNormals)
        g.Skip(p * 3);
    if (hasTexture)
        g.Skip(p * 4);
    Ov3dmObject object;
    // The attributes follow the geometry chunk inside the same mesh chunk.
    ReadV1Attributes(c, object.layerIndex, 0);
    object.geometry = std::move(mesh);
    model.objects.push_back(std::move(object));
}

void ArchiveReader::ReadV1OtherObject(Ov3dmCursor& c, size_t leadingBytes)
{
    c.Skip(leadingBytes);
    Ov3dmObject object;
    ReadV1Attributes(c, object.layerIndex, 0);
    object.geometry = std::make_unique<Ov3dmOtherGeometry>();
    model.objects.push_back(std::move(object));
}

// The SRFSTUFF record of a version-1 NURBS surface.
std::unique_ptr<Ov3dmNurbsSurface> ReadV1SurfaceStuff(Ov3dmCursor& c)
{
    // A 14-byte header of small fields. Degree and span count per direction set order = degree + 1
    // and count = degree + spans.
    const int dim = c.U8();
    c.U8(); // form
    const int degree0 = c.U8(), degree1 = c.U8();
    const int spans0 = c.U16(), spans1 = c.U16();
    const int rationalU = c.U8(), rationalV = c.U8();
    c.Skip(4); // closed and singular flags, recomputed from the surface itself
    if (dim != 2 && dim != 3)
        Fail("bad version-1 surface dimension");
    // The v flag is used when set, else the u flag. Any value other than 1 or 2 counts as
    // non-rational.
    int rationalKind = rationalV ? rationalV : rationalU;
    if (rationalKind != 1 && rationalKind != 2)
        rationalKind = 0;
    c.Skip(static_cast<size_t>(dim) * 16);
    auto s = std::make_unique<Ov3dmNurbsSurface>();
    s->dimension = dim;
    s->rational = rationalKind != 0;
    const int degree[2] = {degree0, degree1}, spans[2] = {spans0, spans1};
    for (int d = 0; d < 2; ++d) {
        Ov3dmKnots& k = s->knots[d];
        k.order = degree[d] + 1;
        k.count = degree[d] + spans[d];
        // order + count - 2 = 2·degree + spans - 1. Example: degree 3 with 4 spans gives order 4,
        // count 7 and 9 knots.
        const int knotCount = k.order + k.count - 2;
        if (knotCount < 0)
            Fail("bad version-1 knot count");
        k.knots = ReadDoubles(c, static_cast<size_t>(knotCount));
    }
    const uint64_t n = static_cast<uint64_t>(s->knots[0].count) * static_cast<uint64_t>(s->knots[1].count);
    const int stride = s->Stride();
    c.Require(n * static_cast<uint64_t>(stride), 8);
    s->cvs = ReadDoubles(c, static_cast<size_t>(n * static_cast<uint64_t>(stride)));
    // Example: (1, 2, 3, w = 0.5) becomes (0.5, 1, 1.5, 0.5). Kind 2 is taken as already
    // homogeneous.
    if (rationalKind == 1) // stored as (x, y, z, w): make it homogeneous
        for (size_t i = 0; i < n; ++i) {
            double* cv = &s->cvs[i * static_cast<size_t>(stride)];
            for (int k = 0; k < dim; ++k)
                cv[k] *= cv[dim];
        }
    // Checked only when exactly two bytes remain. The CRC-16 of the whole chunk, those two bytes
    // included, must come to zero.
    if (c.Remaining() == 2 && Ov3dmCrc16(0x1021, c.Data(), c.Size()) != 0)
        Fail("CRC mismatch");
    return s;
}

std::shared_ptr<Ov3dmSurface> ArchiveReader::ReadV1FaceStuff(Ov3dmCursor& c)
{
    // 60 bytes, then a twin count with 2 bytes per twin, all skipped.
    c.Skip(12 + 48);
    const int32_t twins = c.I32();
    if (twins < 0)
        Fail("negative count");
    c.Skip(static_cast<size_t>(twins) * 2);
    // The first surface chunk that holds a SRFSTUFF record gives the surface. A face without one
    // gives null.
    while (c.Remaining() >= 8) {
        Ov3dmCursor body(nullptr, 0, 0);
        const Ov3dmCursor::Chunk chunk = c.NextChunk(&body);
        if (chunk.typecode != kV1Surface || chunk.isShort)
            continue;
        while (body.Remaining() >= 8) {
            Ov3dmCursor stuff(nullptr, 0, 0);
            const Ov3dmCursor::Chunk inner = body.NextChunk(&stuff);
            if (inner.typecode == kV1SurfaceStuff && !inner.isShort)
                return ReadV1SurfaceStuff(stuff);
        }
    }
    return nullptr;
}

void ArchiveReader::ReadV1Face(Ov3dmCursor& c)
{
    Ov3dmObject object;
    auto brep = std::make_unique<Ov3dmBrep>();
    // Without the face record, an empty b-rep is still added with its layer, so the object count
    // matches the file.
    if (ReadV1Attributes(c, object.layerIndex, kV1FaceStuff)) {
        Ov3dmCursor stuff = c.OpenChunk(kV1FaceStuff);
        brep->surfaces.push_back(ReadV1FaceStuff(stuff));
        brep->faceSurface.push_back(0);
    }
    object.geometry = std::move(brep);
    model.objects.push_back(std::move(object));
}

void ArchiveReader::ReadV1Polysurface(Ov3dmCursor& c)
{
    Ov3dmObject object;
    auto brep = std::make_unique<Ov3dmBrep>();
    // Each face chunk in the polysurface adds one surface and one face that refers to it. A face
    // without a record adds nothing.
    if (ReadV1Attributes(c, object.layerIndex, kV1PolysurfaceStuff)) {
        Ov3dmCursor body = c.OpenChunk(kV1PolysurfaceStuff);
        body.Skip(8 + 48);
        const int32_t twins = body.I32();
        if (twins < 0)
            Fail("negative count");
        body.Skip(static_cast<size_t>(twins) * 2);
        while (body.Remaining() >= 8) {
            Ov3dmCursor face(nullptr, 0, 0);
            const Ov3dmCursor::Chunk fc = body.NextChunk(&face);
            if (fc.typecode != kV1Face || fc.isShort)
                continue;
            while (face.Remaining() >= 8) {
                Ov3dmCursor stuff(nullptr, 0, 0);
                const Ov3dmCursor::Chunk sc = face.NextChunk(&stuff);
                if (sc.typecode == kV1FaceStuff && !sc.isShort) {
                    // The index is taken before the push, so it equals the new surface's position.
                    // A null surface keeps its slot.
                    brep->faceSurface.push_back(static_cast<int>(brep->surfaces.size()));
                    brep->surfaces.push_back(ReadV1FaceStuff(stuff));
                    break;
                }
            }
        }
    }
    object.geometry = std::move(brep);
    model.objects.push_back(std::move(object));
}

} // namespace

void Ov3dmModel::Read(const uint8_t* data, size_t size)
{
    // Cleared first, so a failed read leaves nothing from an earlier model.
    layers.clear();
    objects.clear();
    archiveVersion = 0;
    // A foreign prefix may precede the header; offsets count from the header.
    size_t start = 0;
    const size_t tag = sizeof kHeader - 1;
    while (true) {
        // The first test also rejects files shorter than 32 bytes. start never passes size - 32,
        // so the subtraction cannot wrap.
        if (size - start < kHeaderSize || start > kMaxPrefix)
            throw Ov3dmArchiveError("not a 3DM file");
        if (std::memcmp(data + start, kHeader, tag) == 0)
            break;
        ++start;
    }
    const uint8_t* digits = data + start + tag;
    int version = 0;
    size_t i = 0;
    while (i < 8 && digits[i] == ' ')
        ++i;
    if (i == 8)
        throw Ov3dmArchiveError("no archive version");
    // Example: six spaces then "50" gives 50. An 'X' in the last digit reads as '2'.
    for (; i < 8; ++i) {
        char ch = static_cast<char>(digits[i]);
        if (i == 7 && ch == 'X')
            ch = '2';
        if (ch < '0' || ch > '9')
            throw Ov3dmArchiveError("bad archive version");
        version = version * 10 + (ch - '0');
    }
    // Accepted versions are 1 to 5 and the multiples of 10 from 50 on; 55 fails.
    if (version < 1 || (version > 5 && (version < 50 || version % 10 != 0)))
        throw Ov3dmArchiveError("unsupported archive version");
    try {
        // Offsets inside the archive count from the end of the 32-byte header, not from the file
        // start.
        Ov3dmCursor top(data + start + kHeaderSize, size - start - kHeaderSize, version);
        Ov3dmCursor comment(nullptr, 0, 0);
        if (top.NextChunk(&comment).typecode != kComment)
            throw Ov3dmArchiveError("no comment block");
        ArchiveReader reader(*this);
        // Set before reading, since ReadVersion1 may change it to 2.
        archiveVersion = version;
        if (version == 1)
            reader.ReadVersion1(top);
        else
            reader.ReadTables(top);
    } catch (...) {
        archiveVersion = 0;
        layers.clear();
        objects.clear();
        throw;
    }
}

void Ov3dmModel::ReadFile(const std::string& path)
{
    // Only a regular file: a FIFO or a device would never end.
    std::FILE* file = OvOpenRegularStream(path);
    if (!file)
        throw Ov3dmArchiveError("cannot open the file");
    std::vector<uint8_t> bytes;
    // The size comes from seeking to the end, then the whole file is read in one fread. A short
    // read counts as failure.
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    // The file is closed before Read, so it is closed even when parsing throws.
    std::fclose(file);
    if (!ok)
        throw Ov3dmArchiveError("cannot read the file");
    Read(bytes.data(), bytes.size());
}
