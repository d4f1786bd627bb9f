// SPDX-License-Identifier: MIT
#include "Ov3dmArchive.h"

#include "OvCodePage.h"

#include <zlib.h>

#include <cstring>
#include <limits>
#include <random>

namespace {

// One hex digit of either case; any other character, the string's terminating zero included,
// throws invalid_argument.
uint8_t HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<uint8_t>(c - 'A' + 10);
    throw std::invalid_argument("bad UUID text");
}

// UTF-8 to UTF-16 code units; a malformed sequence becomes U+FFFD.
std::vector<uint16_t> Utf16(const std::string& text)
{
    std::vector<uint16_t> units;
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<uint8_t>(text[i]);
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else {
            // The lead byte gives the sequence length: 0xC0-0xDF two, 0xE0-0xEF three, 0xF0 and
            // above four; a stray continuation byte (0x80-0xBF) gets zero and becomes U+FFFD.
            const size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
            if (need && i + need <= text.size()) {
                uint32_t v = c & (0x7F >> need);
                bool ok = true;
                for (size_t k = 1; k < need; ++k) {
                    const auto cc = static_cast<uint8_t>(text[i + k]);
                    ok = ok && (cc & 0xC0) == 0x80;
                    v = (v << 6) | (cc & 0x3F);
                }
                // Surrogate values and values above U+10FFFF are refused; len then stays 1, so
                // only the lead byte becomes U+FFFD and the following bytes are scanned again.
                if (ok && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                    cp = v;
                    len = need;
                }
            }
        }
        // Code points above the BMP become a surrogate pair: U+1F600 gives 0xF600, then 0xD800 +
        // 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            units.push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(static_cast<uint16_t>(cp));
        }
        i += len;
    }
    return units;
}

} // namespace

bool Ov3dmUuid::IsNil() const
{
    for (uint8_t b : bytes)
        if (b)
            return false;
    return true;
}

Ov3dmUuid Ov3dmUuid::Parse(const char* text)
{
    // Text digit pairs in stored order: groups 1-3 are reversed (little-endian).
    static const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    uint8_t textual[16];
    size_t n = 0;
    // Hyphens are skipped wherever they stand and scanning stops after 16 pairs, so trailing text
    // is ignored; an odd last digit meets the terminator and throws.
    for (const char* p = text; *p && n < 16; ++p) {
        if (*p == '-')
            continue;
        textual[n++] = static_cast<uint8_t>(HexValue(p[0]) << 4 | HexValue(p[1]));
        ++p;
    }
    if (n != 16)
        throw std::invalid_argument("bad UUID text");
    Ov3dmUuid id;
    // Places text pair order[i] at stored byte i: text beginning 00112233-4455-6677 is stored as
    // 33 22 11 00 55 44 77 66, the last eight pairs unchanged.
    for (int i = 0; i < 16; ++i)
        id.bytes[i] = textual[order[i]];
    return id;
}

Ov3dmUuid Ov3dmUuid::Random()
{
    static thread_local std::mt19937_64 engine {std::random_device {}()};
    Ov3dmUuid id;
    for (int i = 0; i < 16; i += 8) {
        const uint64_t v = engine();
        std::memcpy(id.bytes + i, &v, 8);
    }
    id.bytes[7] = static_cast<uint8_t>((id.bytes[7] & 0x0F) | 0x40); // version 4
    id.bytes[8] = static_cast<uint8_t>((id.bytes[8] & 0x3F) | 0x80);
    return id;
}

uint32_t Ov3dmCrc32(uint32_t crc, const void* data, size_t size)
{
    const auto* p = static_cast<const Bytef*>(data);
    while (size > 0) {
        // zlib takes its length as uInt, so the buffer goes in pieces of at most 2^30 bytes;
        // chaining the running value gives the same CRC as one pass.
        const auto n = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
        crc = static_cast<uint32_t>(crc32(crc, p, n));
        p += n;
        size -= n;
    }
    return crc;
}

uint16_t Ov3dmCrc16(uint16_t crc, const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        // Bitwise CRC-16 with polynomial 0x1021, most significant bit first, no final inversion;
        // the caller chooses the start value.
        crc = static_cast<uint16_t>(crc ^ (p[i] << 8));
        for (int b = 0; b < 8; ++b)
            crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

Ov3dmCursor::Ov3dmCursor(const uint8_t* data, size_t size, int archiveVersion)
    : base(data), pos(0), end(size), version(archiveVersion)
{}

const uint8_t* Ov3dmCursor::Take(size_t n)
{
    // Compared as n > end - pos so that pos + n cannot overflow; while hasCrc is set, every byte
    // handed out also enters the running CRC.
    if (n > end - pos)
        throw Ov3dmArchiveError("data runs past the end of its chunk");
    const uint8_t* p = base + pos;
    if (hasCrc)
        crc = Ov3dmCrc32(crc, p, n);
    pos += n;
    return p;
}

int16_t Ov3dmCursor::I16()
{
    return static_cast<int16_t>(U16());
}

uint16_t Ov3dmCursor::U16()
{
    const uint8_t* p = Take(2);
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

int32_t Ov3dmCursor::I32()
{
    return static_cast<int32_t>(U32());
}

uint32_t Ov3dmCursor::U32()
{
    const uint8_t* p = Take(4);
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
        static_cast<uint32_t>(p[3]) << 24;
}

int64_t Ov3dmCursor::I64()
{
    const uint8_t* p = Take(8);
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | p[i];
    return static_cast<int64_t>(v);
}

float Ov3dmCursor::F32()
{
    const uint32_t bits = U32();
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

double Ov3dmCursor::F64()
{
    const int64_t bits = I64();
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

bool Ov3dmCursor::Bool()
{
    return U8() != 0;
}

Ov3dmUuid Ov3dmCursor::Uuid()
{
    Ov3dmUuid id;
    std::memcpy(id.bytes, Take(16), 16);
    return id;
}

std::string Ov3dmCursor::WideString()
{
    // count is in UTF-16 units, the terminating zero included; all count units are taken even when
    // a zero ends the text early, so the cursor lands after the whole string.
    const uint32_t count = U32();
    Require(count, 2);
    std::string out;
    const uint8_t* p = Take(size_t {count} * 2);
    bool ended = false;
    for (uint32_t i = 0; i < count && !ended; ++i) {
        uint32_t u = p[2 * i] | p[2 * i + 1] << 8;
        if (u == 0) {
            ended = true;
        } else if (u >= 0xD800 && u < 0xDC00 && i + 1 < count) {
            const uint32_t lo = p[2 * i + 2] | p[2 * i + 3] << 8;
            if (lo >= 0xDC00 && lo < 0xE000) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                ++i;
            } else {
                AppendUtf8(out, 0xFFFD);
            }
        } else if (u >= 0xD800 && u < 0xE000) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

size_t Ov3dmCursor::Count(size_t elementSize)
{
    // Counts are signed 32-bit; Require checks count times elementSize against the bytes left, so
    // a caller can size an array before reading it: 1000 elements of 12 bytes need 12000 bytes
    // left.
    const int32_t n = I32();
    if (n < 0)
        throw Ov3dmArchiveError("negative count");
    Require(static_cast<uint64_t>(n), elementSize);
    return static_cast<size_t>(n);
}

void Ov3dmCursor::Require(uint64_t count, uint64_t elementSize) const
{
    const uint64_t left = end - pos;
    // Divides instead of multiplying, so a huge count cannot overflow; an elementSize of 0 always
    // passes.
    if (elementSize != 0 && count > left / elementSize)
        throw Ov3dmArchiveError("count exceeds the bytes of its chunk");
}

Ov3dmCursor::Chunk Ov3dmCursor::NextChunk(Ov3dmCursor* body)
{
    // Chunk headers are never part of the enclosing chunk's CRC.
    const bool saved = hasCrc;
    // The saved state is restored on every exit below, throws included.
    hasCrc = false;
    Chunk c;
    try {
        c.typecode = U32();
        // The header value is 4 bytes before archive version 50 and 8 from 50 on.
        c.value = version >= 50 ? I64() : static_cast<int64_t>(U32());
    } catch (...) {
        hasCrc = saved;
        throw;
    }
    // A short chunk holds its datum in value and has no body; before version 50 the 32-bit value
    // is sign-extended, so 0xFFFFFFFF reads as -1.
    c.isShort = (c.typecode & kOv3dmShortChunk) != 0 || (c.typecode == 0 && version == 1);
    if (c.isShort) {
        hasCrc = saved;
        if (version < 50)
            c.value = static_cast<int32_t>(static_cast<uint32_t>(c.value));
        return c;
    }
    // A long chunk's value is its body length and must fit in the bytes left of this cursor.
    if (c.value < 0 || static_cast<uint64_t>(c.value) > end - pos) {
        hasCrc = saved;
        throw Ov3dmArchiveError("chunk longer than its parent");
    }
    const auto length = static_cast<size_t>(c.value);
    // In a CRC chunk the last 4 bytes are the stored CRC: the body cursor stops before them and
    // checks its reads against them in Finish.
    const bool crcChunk = (c.typecode & kOv3dmCrcChunk) != 0 && version >= 2;
    if (crcChunk && length < 4) {
        hasCrc = saved;
        throw Ov3dmArchiveError("CRC chunk too short");
    }
    if (body) {
        Ov3dmCursor b;
        b.base = base + pos;
        b.pos = 0;
        b.end = crcChunk ? length - 4 : length;
        b.version = version;
        b.hasCrc = crcChunk;
        if (crcChunk) {
            const uint8_t* q = base + pos + length - 4;
            b.storedCrc = static_cast<uint32_t>(q[0]) | static_cast<uint32_t>(q[1]) << 8 |
                static_cast<uint32_t>(q[2]) << 16 | static_cast<uint32_t>(q[3]) << 24;
        }
        *body = b;
    }
    // The parent always skips the whole body, read or not, with its own CRC off, so a nested
    // chunk's bytes never enter the parent's CRC, matching EndChunk, which leaves nested ranges
    // out.
    pos += length;
    hasCrc = saved;
    return c;
}

Ov3dmCursor Ov3dmCursor::OpenChunk(uint32_t typecode)
{
    Ov3dmCursor body;
    const Chunk c = NextChunk(&body);
    if (c.typecode != typecode || c.isShort)
        throw Ov3dmArchiveError("unexpected chunk");
    return body;
}

void Ov3dmCursor::Finish()
{
    // The CRC is compared only once the body has been read to its end; a partly read body passes.
    if (hasCrc && pos == end && crc != storedCrc)
        throw Ov3dmArchiveError("CRC mismatch");
}

// A 100-byte buffer may claim at most 170,279 bytes, since 170,280 / 1032 = 165 exceeds 100 + 64.
std::vector<uint8_t> Ov3dmInflate(const uint8_t* data, size_t size, size_t expectedSize)
{
    // Deflate cannot expand beyond 1032:1; a larger claim is not believed.
    if (expectedSize / 1032 > size + 64)
        throw Ov3dmArchiveError("compressed buffer too small for its size");
    if (expectedSize > std::numeric_limits<uInt>::max() || size > std::numeric_limits<uInt>::max())
        throw Ov3dmArchiveError("compressed buffer too large");
    std::vector<uint8_t> out(expectedSize);
    z_stream zs {};
    if (inflateInit(&zs) != Z_OK)
        throw Ov3dmArchiveError("zlib failed");
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = static_cast<uInt>(size);
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(expectedSize);
    const int rc = inflate(&zs, Z_FINISH);
    const size_t outLeft = zs.avail_out;
    inflateEnd(&zs);
    // The stream must end and fill exactly expectedSize bytes; a shorter result or one that would
    // go past the buffer throws, after inflateEnd has freed zlib's state.
    if (rc != Z_STREAM_END || outLeft != 0)
        throw Ov3dmArchiveError("bad compressed buffer");
    return out;
}

void Ov3dmOutput::Raw(const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
}

void Ov3dmOutput::I16(int16_t v)
{
    const auto u = static_cast<uint16_t>(v);
    const uint8_t b[2] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8)};
    Raw(b, 2);
}

void Ov3dmOutput::I32(int32_t v)
{
    U32(static_cast<uint32_t>(v));
}

void Ov3dmOutput::U32(uint32_t v)
{
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 24)};
    Raw(b, 4);
}

void Ov3dmOutput::F32(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(bits);
}

void Ov3dmOutput::F64(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    U32(static_cast<uint32_t>(bits));
    U32(static_cast<uint32_t>(bits >> 32));
}

void Ov3dmOutput::WideString(const std::string& text)
{
    // An empty string is a bare count of 0 with no terminator.
    if (text.empty()) {
        U32(0);
        return;
    }
    std::vector<uint16_t> units = Utf16(text);
    // The count includes this terminator: "é" is written as count 2 and bytes E9 00 00 00.
    units.push_back(0);
    U32(static_cast<uint32_t>(units.size()));
    for (uint16_t u : units) {
        const uint8_t b[2] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8)};
        Raw(b, 2);
    }
}

void Ov3dmOutput::ShortChunk(uint32_t typecode, int32_t value)
{
    const size_t begin = bytes.size();
    U32(typecode);
    I32(value);
    // Recorded as nested in the enclosing chunk so that chunk's CRC skips these 8 bytes, as the
    // reader skips chunk headers.
    if (!open.empty())
        open.back().nested.emplace_back(begin, bytes.size());
}

void Ov3dmOutput::BeginChunk(uint32_t typecode)
{
    // The length is written as 0 and patched by EndChunk; every BeginChunk needs its own EndChunk,
    // innermost first.
    open.push_back({bytes.size(), (typecode & kOv3dmCrcChunk) != 0, {}});
    U32(typecode);
    U32(0);
}

void Ov3dmOutput::EndChunk()
{
    Open chunk = std::move(open.back());
    open.pop_back();
    const size_t bodyBegin = chunk.headerPos + 8;
    if (chunk.crc) {
        uint32_t crc = 0;
        size_t at = bodyBegin;
        // Nested ranges arrive in writing order, so at walks forward, hashing only the gaps
        // between them.
        for (const auto& [b, e] : chunk.nested) {
            crc = Ov3dmCrc32(crc, bytes.data() + at, b - at);
            at = e;
        }
        crc = Ov3dmCrc32(crc, bytes.data() + at, bytes.size() - at);
        // The CRC goes inside the body, so the length below counts it, as the reader's length - 4
        // expects.
        U32(crc);
    }
    const size_t length = bytes.size() - bodyBegin;
    if (length > std::numeric_limits<uint32_t>::max())
        throw Ov3dmArchiveError("chunk too long for the archive");
    for (int i = 0; i < 4; ++i)
        bytes[chunk.headerPos + 4 + i] = static_cast<uint8_t>(length >> (8 * i));
    if (!open.empty())
        open.back().nested.emplace_back(chunk.headerPos, bytes.size());
}

void Ov3dmOutput::CompressedBuffer(const void* data, size_t size)
{
    if (size > std::numeric_limits<uint32_t>::max())
        throw Ov3dmArchiveError("buffer too large for the archive");
    // Layout: uncompressed size, then for a non-empty buffer its CRC, a mode byte and the data,
    // raw when up to 128 bytes, otherwise zlib level 6 inside a chunk.
    U32(static_cast<uint32_t>(size));
    if (size == 0)
        return;
    U32(Ov3dmCrc32(0, data, size));
    if (size <= 128) {
        U8(0);
        Raw(data, size);
        return;
    }
    U8(1);
    BeginChunk(0x40008000u);
    const size_t at = bytes.size();
    // Reserves zlib's worst case, then shrinks to the packed size compress2 reports.
    uLongf packed = compressBound(static_cast<uLong>(size));
    bytes.resize(at + packed);
    if (compress2(bytes.data() + at, &packed, static_cast<const Bytef*>(data), static_cast<uLong>(size), 6) != Z_OK)
        throw Ov3dmArchiveError("zlib failed");
    bytes.resize(at + packed);
    EndChunk();
}
