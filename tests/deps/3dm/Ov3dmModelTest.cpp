// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Ov3dmModel.h"
#include "Ov3dmTestSupport.h"

namespace {

using ov3dmtest::AsBytes;
using ov3dmtest::Fixture;

// Builds a mesh of vertexCount points with distinct coordinates, and faces that use indices up to
// vertexCount - 1. For n = 4 the loop runs once (i = 0), giving triangle {0,1,2,2} and quad
// {0,1,2,3}, then the closing face {3,0,3,3}. For n = 0 the mesh has no vertices and no faces.
std::unique_ptr<Ov3dmMesh> GridMesh(size_t vertexCount)
{
    auto mesh = std::make_unique<Ov3dmMesh>();
    for (size_t i = 0; i < vertexCount; ++i)
        mesh->vertices.push_back({static_cast<float>(i), static_cast<float>(i % 7), -0.5f * static_cast<float>(i)});
    // Written as i + 3 < vertexCount rather than i < vertexCount - 3, which would wrap around for
    // size_t counts below 3 and run past the vertices.
    for (size_t i = 0; i + 3 < vertexCount; i += 2) {
        const auto a = static_cast<int32_t>(i);
        mesh->faces.push_back({{a, a + 1, a + 2, a + 2}}); // triangle
        mesh->faces.push_back({{a, a + 1, a + 2, a + 3}}); // quad
    }
    if (vertexCount > 0) {
        const auto last = static_cast<int32_t>(vertexCount - 1);
        // This face puts the highest vertex index into the face list, so the written indices span
        // the full range the vertex count allows.
        mesh->faces.push_back({{last, 0, last, last}});
    }
    return mesh;
}

// Round trip through the byte form. Read throws on a damaged archive, and the exception passes on
// to the caller.
Ov3dmModel Reread(const Ov3dmModel& model)
{
    const std::vector<uint8_t> bytes = model.Serialize();
    Ov3dmModel back;
    back.Read(bytes.data(), bytes.size());
    return back;
}

// Face index widths change at 256 and 65,536 vertices.
TEST(Ov3dmModel, WrittenMeshesReadBackExactly)
{
    // The counts sit on either side of each width boundary. 0 also checks an empty mesh, and 4 is
    // the smallest count for which the loop makes faces.
    for (size_t n : {size_t {0}, size_t {4}, size_t {255}, size_t {256}, size_t {65535}, size_t {65536}}) {
        SCOPED_TRACE(n);
        Ov3dmModel model;
        model.layers.push_back({"Layer", 0});
        Ov3dmObject object;
        object.geometry = GridMesh(n);
        model.objects.push_back(std::move(object));
        const Ov3dmModel back = Reread(model);
        ASSERT_EQ(back.objects.size(), 1u);
        const auto* a = dynamic_cast<const Ov3dmMesh*>(model.objects[0].geometry.get());
        const auto* b = dynamic_cast<const Ov3dmMesh*>(back.objects[0].geometry.get());
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(b->vertices.size(), n);
        ASSERT_EQ(b->faces.size(), a->faces.size());
        // memcmp takes no null pointers, not even for zero bytes.
        if (n > 0) {
            // A byte comparison rather than float equality. Vertex 0 has z = -0.5f * 0 = -0.0f,
            // which == would accept as 0.0f, so a sign lost on the way would otherwise pass
            // unnoticed.
            EXPECT_EQ(std::memcmp(a->vertices.data(), b->vertices.data(), n * sizeof(Ov3dmFloatPoint)), 0);
            EXPECT_EQ(std::memcmp(a->faces.data(), b->faces.data(), a->faces.size() * sizeof(Ov3dmMeshFace)), 0);
        }
        EXPECT_EQ(back.archiveVersion, 4);
    }
}

TEST(Ov3dmModel, LayersAndObjectLayerIndicesReadBack)
{
    Ov3dmModel model;
    // The second name is empty and the third holds multi-byte UTF-8 sequences, one of them four
    // bytes long; each must come back byte for byte.
    const std::vector<std::string> names = {"A", "",
                                            "Stra\xC3\x9F"
                                            "e \xF0\x9F\x98\x80",
                                            "d"};
    for (size_t i = 0; i < names.size(); ++i)
        model.layers.push_back({names[i], static_cast<int>(i)});
    // Indices -1 and 7 name none of the four layers, so this checks that Read keeps an object's
    // index as written instead of checking or clamping it.
    for (int layer : {3, -1, 0, 7, 1}) {
        Ov3dmObject object;
        object.layerIndex = layer;
        object.geometry = GridMesh(4);
        model.objects.push_back(std::move(object));
    }
    const Ov3dmModel back = Reread(model);
    ASSERT_EQ(back.layers.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(back.layers[i].name, names[i]);
    ASSERT_EQ(back.objects.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(back.objects[i].layerIndex, model.objects[i].layerIndex);
}

// Offset of the first mesh record's class data (its version byte).
size_t MeshDataOffset(const std::vector<uint8_t>& bytes)
{
    const Ov3dmUuid id = Ov3dmUuid::Parse("4ED7D4E4-E947-11D3-BFE5-0010830122F0");
    // The UUID's bytes, as Ov3dmUuid stores them, are searched for, and the first match is taken
    // as the start of the mesh record.
    const auto at = std::search(bytes.begin(), bytes.end(), id.bytes, id.bytes + 16);
    return static_cast<size_t>(at - bytes.begin()) + 16 + 4 + 8; // uuid, its CRC, data chunk header
}

std::vector<uint8_t> SmallArchive()
{
    Ov3dmModel model;
    model.layers.push_back({"L", 0});
    Ov3dmObject object;
    object.geometry = GridMesh(100); // vertices compressed (over 128 bytes)
    model.objects.push_back(std::move(object));
    return model.Serialize();
}

// Beyond the throw, a failed Read must leave layers and objects empty, so a caller never sees a
// partly filled model.
void ExpectRejected(const std::vector<uint8_t>& bytes)
{
    Ov3dmModel model;
    EXPECT_THROW(model.Read(bytes.data(), bytes.size()), Ov3dmArchiveError);
    EXPECT_TRUE(model.layers.empty());
    EXPECT_TRUE(model.objects.empty());
}

TEST(Ov3dmModel, DamagedArchivesAreRejected)
{
    const std::vector<uint8_t> good = SmallArchive();
    const size_t mesh = MeshDataOffset(good);
    struct Case
    {
        const char* what;
        size_t offset;
        uint32_t value;
    };
    // Each case overwrites four bytes in host byte order. The mesh data starts with its version
    // byte, with the vertex count at +1 and the face count at +5; 101 differs from the 100
    // vertices really stored.
    const Case cases[] = {
        {"face count beyond the record", mesh + 5, 0x7FFFFFFF},
        {"negative vertex count", mesh + 1, 0x80000000},
        {"vertex count not matching its buffer", mesh + 1, 101},
        {"face index of width 3", mesh + 9 + 80 + 64 + 4 + 1 + 4, 3},
        {"version digits", 30, 0x20205820},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<uint8_t> bad = good;
        // A fresh copy per case keeps each damage apart from the others.
        std::memcpy(&bad[k.offset], &k.value, 4);
        ExpectRejected(bad);
    }
    // A flipped byte anywhere in the mesh record's direct bytes (the faces) or
    // in its compressed vertices fails a CRC.
    for (size_t offset : {mesh + 9 + 80 + 64 + 4 + 1 + 4 + 4 + 10, good.size() - 400}) {
        SCOPED_TRACE(offset);
        std::vector<uint8_t> bad = good;
        bad[offset] ^= 0x10;
        ExpectRejected(bad);
    }
}

TEST(Ov3dmModel, EveryTruncationIsRejected)
{
    // Covers both this library's own output and a real fixture file. Each length from 0 to size -
    // 1 is a proper prefix, so the whole file is never read here.
    for (const std::vector<uint8_t>& whole : {SmallArchive(), AsBytes(ReadFileBytes(Fixture("V5/v5_my_mesh.3dm")))}) {
        ASSERT_GT(whole.size(), 1000u);
        for (size_t n = 0; n < whole.size(); ++n) {
            Ov3dmModel model;
            EXPECT_THROW(model.Read(whole.data(), n), Ov3dmArchiveError) << n;
        }
    }
}

TEST(Ov3dmModel, HeaderRules)
{
    const std::vector<uint8_t> good = SmallArchive();
    // The 100 leading bytes are all 'x', and Read must still find the header after them.
    std::vector<uint8_t> prefixed(100 + good.size(), 'x');
    std::copy(good.begin(), good.end(), prefixed.begin() + 100);
    Ov3dmModel model;
    EXPECT_NO_THROW(model.Read(prefixed.data(), prefixed.size())); // foreign bytes before the header
    EXPECT_EQ(model.objects.size(), 1u);
    // The eight characters at offset 24 hold the version number, and each replacement here must be
    // refused.
    for (const char* version : {"       0", "      4a", "        ", "      60"}) {
        SCOPED_TRACE(version);
        std::vector<uint8_t> bad = good;
        std::memcpy(&bad[24], version, 8);
        ExpectRejected(bad);
    }
    ExpectRejected({});
    // The first 32 bytes end right after that version field, so a header alone, with no records,
    // is refused.
    ExpectRejected(std::vector<uint8_t>(good.begin(), good.begin() + 32));
}

} // namespace
