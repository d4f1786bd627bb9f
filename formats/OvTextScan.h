// SPDX-License-Identifier: MIT
// Number scanning for the line-based formats, in the manner of sscanf's "%d",
// "%g" and "%*s" on a zero-terminated line, but strict where sscanf is lax:
// - a number that overflows its type is no number ("%d" would wrap, "%g" would
//   give infinity); a decimal too small for a float reads as 0 or a subnormal;
// - "nan", "inf", "infinity" and hexadecimal floats ("0x1p3") are no numbers,
//   so a coordinate is always a finite decimal;
// - only the characters of the number itself are consumed; whatever follows
//   is left for the next scan, as sscanf leaves it.
// Each function skips leading white space, then reads its item and advances the
// cursor past it; on failure the cursor is left where it was.
#pragma once

// A whitespace-delimited word of any length ("%*s"); false when none is left.
bool ScanWord(const char*& cursor, const char* end);

// A decimal floating-point number with optional sign and exponent ("%g").
bool ScanFloat(const char*& cursor, const char* end, float& value);

// A decimal integer with optional sign that fits an int ("%d").
bool ScanInt(const char*& cursor, const char* end, int& value);

// A coordinate that is no finite number but stands where one is expected: "nan",
// "inf" or "infinity" in any case, with an optional sign (and "nan(...)"), or a
// decimal number beyond the range of a float. Gives NaN or an infinity; false
// for anything else (the cursor then stays where it was).
bool ScanNonFinite(const char*& cursor, const char* end, float& value);
