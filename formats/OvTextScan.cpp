// SPDX-License-Identifier: MIT
#include "OvTextScan.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

const char* SkipSpace(const char* p, const char* end)
{
    while (p < end && IsSpace(*p))
        ++p;
    return p;
}

// Start of the digits after an optional sign ('+' is accepted as sscanf does);
// null when no digit (or, for reals, a point followed by a digit) comes next.
const char* NumberBody(const char* p, const char* end, bool real)
{
    if (p < end && (*p == '+' || *p == '-'))
        ++p;
    if (p < end && IsDigit(*p))
        return p;
    if (real && end - p >= 2 && *p == '.' && IsDigit(p[1]))
        return p;
    return nullptr;
}

} // namespace

bool ScanWord(const char*& cursor, const char* end)
{
    const char* p = SkipSpace(cursor, end);
    if (p == end)
        return false;
    while (p < end && !IsSpace(*p))
        ++p;
    cursor = p;
    return true;
}

bool ScanFloat(const char*& cursor, const char* end, float& value)
{
    const char* start = SkipSpace(cursor, end);
    const char* body = NumberBody(start, end, true);
    if (body == nullptr)
        return false;
    // from_chars takes no '+'; the '-' stays part of the text it reads.
    const char* text = *start == '+' ? body : start;
    float parsed = 0.0f;
    const auto [stop, error] = std::from_chars(text, end, parsed, std::chars_format::general);
    if (stop == text)
        return false;
    // "0x1p3" would otherwise read as 0 followed by junk.
    if (stop < end && (*stop == 'x' || *stop == 'X') && stop - body == 1 && *body == '0')
        return false;
    if (error == std::errc::result_out_of_range) {
        // Either too large (no number) or too small (it rounds to 0 or a subnormal).
        const std::string number(text, stop);
        const float rounded = std::strtof(number.c_str(), nullptr);
        if (std::isinf(rounded))
            return false;
        parsed = rounded;
    } else if (error != std::errc()) {
        return false;
    }
    value = parsed;
    cursor = stop;
    return true;
}

bool ScanInt(const char*& cursor, const char* end, int& value)
{
    const char* start = SkipSpace(cursor, end);
    const char* body = NumberBody(start, end, false);
    if (body == nullptr)
        return false;
    const char* text = *start == '+' ? body : start;
    int parsed = 0;
    const auto [stop, error] = std::from_chars(text, end, parsed);
    if (error != std::errc())
        return false;
    value = parsed;
    cursor = stop;
    return true;
}
