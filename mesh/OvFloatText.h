// SPDX-License-Identifier: MIT
// Text of a float in the "%f" style (no exponent) that reads back as the same
// float: six digits after the point, as printf writes them, whenever those read
// back unchanged, and otherwise the shortest fixed text that does (more digits
// after the point, for values such as 0.1234567 or 1e-7). Independent of the C
// locale.
#pragma once

#include <string>

// Writes the text at out (at most kFixedFloatTextBytes characters) and returns
// the end of it.
char* AppendFixedFloat(char* out, char* end, float value);

std::string FixedFloatText(float value);

// Room for the longest text: a sign, 39 integer digits or "0." and 45 decimals.
inline constexpr size_t kFixedFloatTextBytes = 64;

// Text of a number exactly as printf "%.9g" writes it in the C locale: nine
// significant digits without trailing zeros, in exponent form ("1e-07",
// "3.40282347e+38") below 1e-4 and from 1e9 on; enough for any float to read
// back unchanged. Writes at out, which must have room for kGeneralFloatTextBytes
// characters (those past the text may change), and returns the text's end.
char* AppendGeneralFloat(char* out, char* end, double value);

// Room for the longest text: "-1.23456789e-308" and more.
inline constexpr size_t kGeneralFloatTextBytes = 32;

// Text of a number exactly as printf "%#.8e" writes it in the C locale: nine
// significant digits, trailing zeros kept, always in exponent form
// ("-3.71390671e-01", "0.00000000e+00"). Room as for AppendGeneralFloat.
char* AppendExponentFloat(char* out, char* end, double value);
