// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>

#include "Ov3dmArchive.h"

namespace {

TEST(Ov3dmChecksums, KnownValues)
{
    const char text[] = "123456789";
    EXPECT_EQ(Ov3dmCrc32(0, text, 9), 0xCBF43926u);
    // Continuing a CRC over two pieces equals one pass.
    EXPECT_EQ(Ov3dmCrc32(Ov3dmCrc32(0, text, 4), text + 4, 5), 0xCBF43926u);
    // CRC-16/CCITT (MSB first, polynomial 1021) of the check string from 0 is 31C3.
    EXPECT_EQ(Ov3dmCrc16(0, text, 9), 0x31C3u);
}

TEST(Ov3dmUuid, StoredInGuidByteOrder)
{
    const Ov3dmUuid id = Ov3dmUuid::Parse("4ED7D4E4-E947-11D3-BFE5-0010830122F0");
    const uint8_t expected[16] = {0xE4, 0xD4, 0xD7, 0x4E, 0x47, 0xE9, 0xD3, 0x11,
                                  0xBF, 0xE5, 0x00, 0x10, 0x83, 0x01, 0x22, 0xF0};
    EXPECT_EQ(std::memcmp(id.bytes, expected, 16), 0);
    EXPECT_FALSE(id.IsNil());
    EXPECT_TRUE(Ov3dmUuid {}.IsNil());
    EXPECT_FALSE(Ov3dmUuid::Random() == Ov3dmUuid::Random());
}

// A long chunk with the given typecode around body, as a version-4 archive writes it.
std::vector<uint8_t> Chunk(uint32_t typecode, const std::vector<uint8_t>& body)
{
    Ov3dmOutput out;
    out.BeginChunk(typecode);
    out.Raw(body.data(), body.size());
    out.EndChunk();
    return out.bytes;
}

TEST(Ov3dmCursor, ReadsAreBoundedByTheChunk)
{
    const uint8_t bytes[6] = {1, 0, 0, 0, 0xFF, 0xFF};
    Ov3dmCursor c(bytes, sizeof bytes, 4);
    EXPECT_EQ(c.I32(), 1);
    EXPECT_THROW(c.I32(), Ov3dmArchiveError); // only two bytes left
    EXPECT_EQ(c.U16(), 0xFFFF);
    EXPECT_TRUE(c.AtEnd());
}

TEST(Ov3dmCursor, CountsAreCheckedAgainstTheBytesLeft)
{
    struct Case
    {
        int32_t count;
        size_t elementSize;
        bool ok;
    };
    const Case cases[] = {{2, 4, true}, {3, 4, false}, {-1, 1, false}, {0x7FFFFFFF, 8, false}, {0, 1000, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.count);
        std::vector<uint8_t> bytes(4 + 8);
        std::memcpy(bytes.data(), &k.count, 4);
        Ov3dmCursor c(bytes.data(), bytes.size(), 4);
        if (k.ok)
            EXPECT_EQ(c.Count(k.elementSize), static_cast<size_t>(k.count));
        else
            EXPECT_THROW(c.Count(k.elementSize), Ov3dmArchiveError);
    }
}

TEST(Ov3dmCursor, ChunkLongerThanItsParentIsRejected)
{
    std::vector<uint8_t> bytes = Chunk(0x40000000, {1, 2, 3, 4});
    bytes[4] = 5; // claims one byte more than there is
    Ov3dmCursor c(bytes.data(), bytes.size(), 4);
    EXPECT_THROW(c.NextChunk(nullptr), Ov3dmArchiveError);
    // Eight-byte lengths: a negative one is corrupt.
    std::vector<uint8_t> v50 = {0x00, 0x00, 0x00, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    Ov3dmCursor c50(v50.data(), v50.size(), 50);
    EXPECT_THROW(c50.NextChunk(nullptr), Ov3dmArchiveError);
}

TEST(Ov3dmCursor, CrcCoversDirectBytesOnly)
{
    Ov3dmOutput out;
    out.BeginChunk(0x40008000);
    out.I32(7);
    out.BeginChunk(0x40008000); // nested: its bytes are not part of the outer CRC
    out.I32(9);
    out.EndChunk();
    out.I32(11);
    out.EndChunk();
    {
        Ov3dmCursor top(out.bytes.data(), out.bytes.size(), 4);
        Ov3dmCursor body = top.OpenChunk(0x40008000);
        EXPECT_EQ(body.I32(), 7);
        Ov3dmCursor inner = body.OpenChunk(0x40008000);
        EXPECT_EQ(inner.I32(), 9);
        EXPECT_NO_THROW(inner.Finish());
        EXPECT_EQ(body.I32(), 11);
        EXPECT_NO_THROW(body.Finish());
    }
    // One flipped direct byte of the outer chunk.
    std::vector<uint8_t> bad = out.bytes;
    bad[8] ^= 1;
    Ov3dmCursor top(bad.data(), bad.size(), 4);
    Ov3dmCursor body = top.OpenChunk(0x40008000);
    body.I32();
    body.OpenChunk(0x40008000);
    body.I32();
    EXPECT_THROW(body.Finish(), Ov3dmArchiveError);
}

TEST(Ov3dmCompressedBuffer, RoundTripAndBadSizes)
{
    std::vector<uint8_t> data(5000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7 % 13);
    Ov3dmOutput out;
    out.CompressedBuffer(data.data(), data.size());
    Ov3dmCursor c(out.bytes.data(), out.bytes.size(), 4);
    ASSERT_EQ(c.U32(), data.size());
    c.U32();
    ASSERT_EQ(c.U8(), 1); // zlib
    Ov3dmCursor stream = c.OpenChunk(0x40008000);
    const size_t n = stream.Remaining();
    const uint8_t* p = stream.Take(n);
    EXPECT_EQ(Ov3dmInflate(p, n, data.size()), data);
    EXPECT_THROW(Ov3dmInflate(p, n, data.size() + 1), Ov3dmArchiveError);
    EXPECT_THROW(Ov3dmInflate(p, n, data.size() - 1), Ov3dmArchiveError);
    EXPECT_THROW(Ov3dmInflate(p, n / 2, data.size()), Ov3dmArchiveError);
    // A size no zlib stream of this length can reach is refused before allocating.
    EXPECT_THROW(Ov3dmInflate(p, n, size_t {1} << 40), Ov3dmArchiveError);
}

TEST(Ov3dmOutput, WideStringsAreUtf16WithTerminator)
{
    Ov3dmOutput out;
    out.WideString("");
    out.WideString("A\xC3\xA9\xF0\x9F\x98\x80"); // A, e-acute, U+1F600 (a surrogate pair)
    Ov3dmCursor c(out.bytes.data(), out.bytes.size(), 4);
    EXPECT_EQ(c.WideString(), "");
    const std::vector<uint8_t> expected = {5, 0, 0, 0, 'A', 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(out.bytes.begin() + 4, out.bytes.end()), expected);
    EXPECT_EQ(c.WideString(), "A\xC3\xA9\xF0\x9F\x98\x80");
}

} // namespace
