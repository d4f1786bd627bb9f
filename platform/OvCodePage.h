// SPDX-License-Identifier: MIT
// Conversions between the program's strings (UTF-8) and other encodings. The
// 8-bit text encoding is UTF-8; bytes that are not valid UTF-8 are taken as
// Windows-1252, the encoding of most 8-bit files written on Windows.
#pragma once

#include <string>
#include <string_view>

// Appends the UTF-8 encoding of one code point; surrogates and values beyond
// U+10FFFF become U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);

// Valid UTF-8 is kept as it is; every byte that does not start a valid UTF-8
// sequence is taken as a Windows-1252 character.
std::string EightBitToUtf8(std::string_view bytes);

// True when bytes are valid UTF-8 (no overlong forms, surrogates or values beyond U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// Wide (UTF-32 on Linux) to UTF-8 and back; the 8-bit side is read as above.
std::string WideToAnsi(const std::wstring& wide);
std::wstring AnsiToWide(const std::string& eightBit);

// Compares two names ignoring the case of ASCII letters only (as the C locale
// does): <0, 0 or >0.
int CompareNoCase(std::string_view a, std::string_view b);
