// SPDX-License-Identifier: MIT
#include "OvFloatText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

char* AppendFixedFloat(char* out, char* end, float value)
{
    if (!std::isfinite(value))
        return out + std::snprintf(out, static_cast<size_t>(end - out), "%f", static_cast<double>(value));
    char* const six = std::to_chars(out, end, static_cast<double>(value), std::chars_format::fixed, 6).ptr;
    float back = 0.0f;
    const auto parsed = std::from_chars(out, six, back);
    if (parsed.ec == std::errc() && parsed.ptr == six && back == value)
        return six;
    return std::to_chars(out, end, value, std::chars_format::fixed).ptr;
}

char* AppendGeneralFloat(char* out, char* end, double value)
{
    // std::to_chars with a precision is defined as printf's "%.*g" in the C
    // locale; infinities and NaNs keep printf's own spelling.
    if (!std::isfinite(value))
        return out + std::snprintf(out, static_cast<size_t>(end - out), "%.9g", value);
    return std::to_chars(out, end, value, std::chars_format::general, 9).ptr;
}

std::string FixedFloatText(float value)
{
    char text[kFixedFloatTextBytes];
    return std::string(text, AppendFixedFloat(text, text + sizeof text, value));
}
