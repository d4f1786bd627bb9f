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
