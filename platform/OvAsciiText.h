// SPDX-License-Identifier: MIT
// ASCII text as the C library sees it in the "C" locale, whatever locale the
// process runs in: white space and letter case. Bytes of 128 and above are
// never white space and keep their case, so UTF-8 text passes unchanged.
#pragma once

#include <string>
#include <string_view>

// True when every byte is below 128 (the text needs no decoding).
inline bool IsAscii(std::string_view text)
{
    unsigned char any = 0;
    for (const char c : text)
        any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

// ' ', '\t', '\n', '\v', '\f' or '\r': isspace in the "C" locale.
inline bool IsAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// text without the ASCII white space at both ends.
inline std::string_view TrimAsciiSpace(std::string_view text)
{
    while (!text.empty() && IsAsciiSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsAsciiSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Lower-cases the ASCII letters of text in place.
inline void LowerAscii(std::string& text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}
