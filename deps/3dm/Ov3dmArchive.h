// SPDX-License-Identifier: MIT
// Byte-level access to 3DM archives: a bounds-checked little-endian cursor over
// one chunk body (with the CRC rules of the format), the two checksums, zlib
// buffers, and an append-only output buffer with nested chunks for writing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// Every reason a 3DM archive cannot be read. The text is for logs and tests; the
// filer shows its own message.
class Ov3dmArchiveError : public std::runtime_error
{
public:
    explicit Ov3dmArchiveError(const std::string& reason) : std::runtime_error(reason) {}
};

struct Ov3dmUuid
{
    uint8_t bytes[16] = {};
    bool IsNil() const;
    // From "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (the stored byte order is the
    // Microsoft GUID layout: the first three groups little-endian).
    static Ov3dmUuid Parse(const char* text);
    static Ov3dmUuid Random();
    friend bool operator==(const Ov3dmUuid&, const Ov3dmUuid&) = default;
};

// zlib's CRC-32 (reflected polynomial EDB88320) continued from crc.
uint32_t Ov3dmCrc32(uint32_t crc, const void* data, size_t size);
// The CRC-16 of version-1 chunks: CCITT polynomial 1021, MSB first. Running it
// from 0x1021 over a chunk body and its two stored CRC bytes gives 0.
uint16_t Ov3dmCrc16(uint16_t crc, const void* data, size_t size);

// Chunk typecode bits.
inline constexpr uint32_t kOv3dmShortChunk = 0x80000000u;
inline constexpr uint32_t kOv3dmCrcChunk = 0x00008000u;

// Reads one chunk body. Lengths and values are 4 bytes in archives below
// version 50 and 8 bytes from 50 on. A cursor of a CRC chunk adds every byte it
// reads itself to a running CRC-32; bytes of nested chunks are not covered (the
// nested cursor covers them), nor is any chunk header. Every read is checked
// against the end of the body; nothing is read beyond it.
class Ov3dmCursor
{
public:
    struct Chunk
    {
        uint32_t typecode = 0;
        int64_t value = 0; // short chunk: the value; long chunk: the body length
        bool isShort = false;
    };

    Ov3dmCursor(const uint8_t* data, size_t size, int archiveVersion);

    int ArchiveVersion() const { return version; }
    // The same position read under another archive version.
    Ov3dmCursor AsVersion(int archiveVersion) const
    {
        Ov3dmCursor c = *this;
        c.version = archiveVersion;
        return c;
    }
    // The whole body (a CRC chunk's content without its CRC) and the position in it.
    const uint8_t* Data() const { return base; }
    size_t Size() const { return end; }
    size_t Position() const { return pos; }
    size_t Remaining() const { return end - pos; }
    bool AtEnd() const { return pos >= end; }

    const uint8_t* Take(size_t n);
    void Skip(size_t n) { Take(n); }
    uint8_t U8() { return *Take(1); }
    int16_t I16();
    uint16_t U16();
    int32_t I32();
    uint32_t U32();
    int64_t I64();
    float F32();
    double F64();
    bool Bool();
    Ov3dmUuid Uuid();
    // A wide string: u32 count of UTF-16 units including the terminator, then the
    // units. Returned as UTF-8 up to the first zero unit.
    std::string WideString();
    // An i32 count that must be non-negative and whose elements (at least
    // elementSize bytes each) fit in the rest of the body.
    size_t Count(size_t elementSize);
    // Checks that count elements of elementSize bytes fit in the rest of the body.
    void Require(uint64_t count, uint64_t elementSize) const;

    // Reads the header of the next chunk (not covered by this cursor's CRC) and,
    // for a long chunk, returns a cursor over its body and moves past it. A
    // length that is negative, runs past this body, or is too short to hold a
    // CRC is an error.
    Chunk NextChunk(Ov3dmCursor* body);
    // Reads the next chunk, which must have the typecode; returns its body.
    Ov3dmCursor OpenChunk(uint32_t typecode);

    // When the body was read up to its CRC exactly, checks the CRC (a mismatch
    // throws); a body read only in part is not checked.
    void Finish();

private:
    Ov3dmCursor() = default;
    const uint8_t* base = nullptr;
    size_t pos = 0;
    size_t end = 0; // end of content (before the CRC of a CRC chunk)
    int version = 0;
    bool hasCrc = false;
    uint32_t crc = 0;
    uint32_t storedCrc = 0;
};

// Inflates a zlib stream into exactly expectedSize bytes; any other outcome throws.
std::vector<uint8_t> Ov3dmInflate(const uint8_t* data, size_t size, size_t expectedSize);

// Output buffer of an archive being written. Chunks nest: BeginChunk writes the
// header with a placeholder length, EndChunk patches the length and, for a CRC
// chunk, appends the CRC-32 of the chunk's direct bytes. Lengths are 4 bytes
// (archives below version 50).
class Ov3dmOutput
{
public:
    std::vector<uint8_t> bytes;

    void Raw(const void* data, size_t size);
    void U8(uint8_t v) { Raw(&v, 1); }
    void I16(int16_t v);
    void I32(int32_t v);
    void U32(uint32_t v);
    void F32(float v);
    void F64(double v);
    void Bool(bool v) { U8(v ? 1 : 0); }
    void Uuid(const Ov3dmUuid& id) { Raw(id.bytes, 16); }
    // UTF-8 text written as a wide string (count 0 for the empty string).
    void WideString(const std::string& text);
    void ShortChunk(uint32_t typecode, int32_t value);
    void BeginChunk(uint32_t typecode);
    void EndChunk();
    // A compressed buffer: size, CRC, method 1 and a zlib stream in an anonymous
    // chunk (method 0 for 128 bytes or less). Throws when zlib fails.
    void CompressedBuffer(const void* data, size_t size);

private:
    struct Open
    {
        size_t headerPos;
        bool crc;
        std::vector<std::pair<size_t, size_t>> nested; // [begin, end) of nested chunks
    };
    std::vector<Open> open;
};
