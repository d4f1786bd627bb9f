// SPDX-License-Identifier: MIT
#include "OvCodePage.h"

#include <algorithm>

namespace {

// Windows-1252 bytes 0x80..0x9F; the five unassigned ones map to the C1 controls
// (as Windows' own conversion does).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Bytes 0x80 to 0x9F go through the table; every other byte keeps its own value as the code point,
// so 0xE9 becomes U+00E9.
char32_t Cp1252ToCodePoint(unsigned char byte)
{
    return (byte >= 0x80 && byte <= 0x9F) ? kCp1252High[byte - 0x80] : byte;
}

// Length of the valid UTF-8 sequence at bytes[i] with its code point, or 0.
size_t DecodeUtf8(std::string_view bytes, size_t i, char32_t& codePoint)
{
    const auto at = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    // A lead byte below 0x80 is ASCII and is a whole sequence by itself.
    const unsigned char lead = at(i);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    size_t length;
    char32_t value;
    char32_t minimum;
    // The lead byte's high bits give the sequence length and its low bits start the value; minimum
    // is the smallest code point that needs this length, used below to refuse overlong forms.
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        // Continuation bytes (10xxxxxx) and bytes from 0xF8 up cannot start a sequence.
        return 0;
    }
    // A sequence cut off by the end of the input is invalid, so nothing is read past the end.
    if (i + length > bytes.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char c = at(i + k);
        if ((c & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: for C3 A9 the value starts at 0x03 and becomes
        // 0x03 << 6 | 0x29 = 0xE9.
        value = (value << 6) | (c & 0x3F);
    }
    // C0 80 decodes to 0, below the minimum 0x80 for two bytes, and is refused as overlong;
    // surrogates and anything past U+10FFFF are refused too.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    codePoint = value;
    return length;
}

template <typename Fn> void ForEachCodePoint(std::string_view bytes, Fn&& fn)
{
    for (size_t i = 0; i < bytes.size();) {
        char32_t cp;
        const size_t n = DecodeUtf8(bytes, i, cp);
        if (n == 0) {
            // An undecodable byte is taken alone as Windows-1252, and decoding resumes at the very
            // next byte, so a valid sequence right after it is still read as UTF-8.
            fn(Cp1252ToCodePoint(static_cast<unsigned char>(bytes[i])));
            ++i;
        } else {
            fn(cp);
            i += n;
        }
    }
}

} // namespace

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsValidUtf8(std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        char32_t cp;
        const size_t n = DecodeUtf8(bytes, i, cp);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string EightBitToUtf8(std::string_view bytes)
{
    // Valid input is returned unchanged; since AppendUtf8 only writes valid UTF-8, converting
    // twice gives the same result as converting once.
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    ForEachCodePoint(bytes, [&](char32_t cp) { AppendUtf8(out, cp); });
    return out;
}

std::string WideToAnsi(const std::wstring& wide)
{
    std::string out;
    out.reserve(wide.size());
    // Values that are not code points (surrogates, beyond U+10FFFF) reach AppendUtf8 and become
    // U+FFFD.
    for (wchar_t c : wide)
        AppendUtf8(out, static_cast<char32_t>(c));
    return out;
}

std::wstring AnsiToWide(const std::string& eightBit)
{
    std::wstring out;
    out.reserve(eightBit.size());
    ForEachCodePoint(eightBit, [&](char32_t cp) { out += static_cast<wchar_t>(cp); });
    return out;
}

int CompareNoCase(std::string_view a, std::string_view b)
{
    const auto fold = [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
    };
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char ca = fold(static_cast<unsigned char>(a[i]));
        const unsigned char cb = fold(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // When the shorter name is a prefix of the longer, the shorter sorts first: "ab" before "ABC".
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}
