// SPDX-License-Identifier: MIT
#include "OvTextScan.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <string>
#include <strings.h>

#include "OvAsciiText.h"

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

const char* SkipSpace(const char* p, const char* end)
{
    while (p < end && IsAsciiSpace(*p))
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

// Whether the 8 bytes of `word` (in memory order) are all decimal digits.
bool AreEightDigits(uint64_t word)
{
    return ((word & 0xF0F0F0F0F0F0F0F0ULL) | (((word + 0x0606060606060606ULL) & 0xF0F0F0F0F0F0F0F0ULL) >> 4)) ==
        0x3333333333333333ULL;
}

// The value of eight decimal digits loaded little-endian (first digit lowest).
uint64_t EightDigitsValue(uint64_t word)
{
    word -= 0x3030303030303030ULL;
    word = word * 10 + (word >> 8); // pairs
    word = (((word & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
            (((word >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
        32;
    return word;
}

// Appends the decimal digits from p on to mantissa (modulo 2^64, as digit by
// digit would) and counts them; returns the end of the digits. Eight digits at
// a time where the text holds them.
inline const char* AccumulateDigits(const char* p, const char* end, uint64_t& mantissa, int& digits)
{
    if constexpr (std::endian::native == std::endian::little) {
        while (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if (!AreEightDigits(word))
                break;
            mantissa = mantissa * 100000000ULL + EightDigitsValue(word);
            digits += 8;
            p += 8;
        }
    }
    while (p < end && IsDigit(*p)) {
        mantissa = mantissa * 10 + static_cast<uint64_t>(*p++ - '0');
        ++digits;
    }
    return p;
}

// The common case, decided without from_chars: at most 19 significant digits
// and a power of ten that a double holds exactly. With at most 2^24 as digits
// and a power of ten up to 1e10, one float operation on exact operands rounds
// correctly. Otherwise the decimal is rounded once to the nearest double (both
// operands exact, one IEEE operation), and from there to float. Rounding twice gives the correctly rounded float except
// when the double falls exactly halfway between two floats; that case, and
// anything unusual, is left to the general parser (false).
bool FastFloat(const char* body, const char* end, bool negative, float& value, const char*& stop)
{
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = body;
    uint64_t mantissa = 0;
    int digits = 0;
    int exponent = 0;
    p = AccumulateDigits(p, end, mantissa, digits);
    if (p < end && *p == '.') {
        const char* fraction = p + 1;
        p = AccumulateDigits(fraction, end, mantissa, digits);
        exponent -= static_cast<int>(p - fraction);
    }
    if (digits > 19)
        return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        bool negativeExponent = false;
        if (q < end && (*q == '+' || *q == '-'))
            negativeExponent = *q++ == '-';
        if (q < end && IsDigit(*q)) {
            int written = 0;
            while (q < end && IsDigit(*q)) {
                if (written > 1000)
                    return false;
                written = written * 10 + (*q++ - '0');
            }
            exponent += negativeExponent ? -written : written;
            p = q;
        }
    }
    if (exponent < 0 && exponent >= -22 && mantissa != 0 && mantissa <= (uint64_t(1) << 53)) {
        // A multiplication by the nearest double to 10^exponent lands within a
        // few units in the last place of the double quotient. Away from the
        // points halfway between two floats (the only places where float
        // rounding turns) the float is the same as the correctly rounded
        // quotient's, whichever way is taken below; near them, the exact roads
        // decide.
        static constexpr double kInversePowers[] = {1e0,   1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                                    1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
                                                    1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};
        const double approximate = static_cast<double>(mantissa) * kInversePowers[-exponent];
        uint64_t bits;
        std::memcpy(&bits, &approximate, sizeof bits);
        const uint64_t belowFloat = bits & ((uint64_t(1) << 29) - 1);
        constexpr uint64_t kHalfway = uint64_t(1) << 28;
        constexpr uint64_t kMargin = 64;
        if (belowFloat + kMargin < kHalfway || belowFloat > kHalfway + kMargin) {
            const float single = static_cast<float>(approximate);
            value = negative ? -single : single;
            stop = p;
            return true;
        }
    }
    if (mantissa <= (uint64_t(1) << 24) && exponent >= -10 && exponent <= 10) {
        // Both operands are exact floats: one float operation rounds correctly.
        static constexpr float kFloatPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
        float single = static_cast<float>(mantissa);
        single = exponent < 0 ? single / kFloatPowers[-exponent] : single * kFloatPowers[exponent];
        value = negative ? -single : single;
        stop = p;
        return true;
    }
    double result;
    if (mantissa == 0) {
        result = 0.0;
    } else {
        if (mantissa > (uint64_t(1) << 53) || exponent < -22 || exponent > 22)
            return false;
        result = static_cast<double>(mantissa);
        result = exponent < 0 ? result / kPowers[-exponent] : result * kPowers[exponent];
        uint64_t bits;
        std::memcpy(&bits, &result, sizeof bits);
        if ((bits & ((uint64_t(1) << 29) - 1)) == (uint64_t(1) << 28))
            return false;
    }
    value = static_cast<float>(negative ? -result : result);
    stop = p;
    return true;
}

// Whether a number read from body stopped at the "x" of a "0x" prefix: "0x1p3"
// would otherwise read as 0 followed by junk.
bool StopsAtHexPrefix(const char* body, const char* stop, const char* end)
{
    return stop < end && (*stop == 'x' || *stop == 'X') && stop - body == 1 && *body == '0';
}

} // namespace

bool ScanWord(const char*& cursor, const char* end)
{
    const char* p = SkipSpace(cursor, end);
    if (p == end)
        return false;
    while (p < end && !IsAsciiSpace(*p))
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
    float parsed = 0.0f;
    const char* fastStop = nullptr;
    if (FastFloat(body, end, *start == '-', parsed, fastStop)) {
        if (StopsAtHexPrefix(body, fastStop, end))
            return false;
        value = parsed;
        cursor = fastStop;
        return true;
    }
    // from_chars takes no '+'; the '-' stays part of the text it reads.
    const char* text = *start == '+' ? body : start;
    const auto [stop, error] = std::from_chars(text, end, parsed, std::chars_format::general);
    if (stop == text)
        return false;
    if (StopsAtHexPrefix(body, stop, end))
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
    // Up to nine digits always fit an int: the common case needs no from_chars.
    const char* digit = body;
    int small = 0;
    while (digit < end && digit - body < 9 && IsDigit(*digit))
        small = small * 10 + (*digit++ - '0');
    if (digit == end || !IsDigit(*digit)) {
        value = *start == '-' ? -small : small;
        cursor = digit;
        return true;
    }
    const char* text = *start == '+' ? body : start;
    int parsed = 0;
    const auto [stop, error] = std::from_chars(text, end, parsed);
    if (error != std::errc())
        return false;
    value = parsed;
    cursor = stop;
    return true;
}

bool ScanNonFinite(const char*& cursor, const char* end, float& value)
{
    const char* start = SkipSpace(cursor, end);
    const char* p = start;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '+' || *p == '-'))
        ++p;
    const auto wordIs = [&](const char* word) {
        const size_t n = std::strlen(word);
        return static_cast<size_t>(end - p) >= n && strncasecmp(p, word, n) == 0;
    };
    if (wordIs("nan")) {
        p += 3;
        if (p < end && *p == '(') {
            const char* close = static_cast<const char*>(std::memchr(p, ')', static_cast<size_t>(end - p)));
            if (close == nullptr)
                return false;
            p = close + 1;
        }
        value = std::numeric_limits<float>::quiet_NaN();
    } else if (wordIs("infinity") || wordIs("inf")) {
        p += wordIs("infinity") ? 8 : 3;
        value = negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    } else {
        // A decimal that ScanFloat refused for its size: too large for a float.
        const char* body = NumberBody(start, end, true);
        if (body == nullptr || (end - body >= 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')))
            return false;
        const char* text = *start == '+' ? body : start;
        double wide = 0.0;
        const auto [stop, error] = std::from_chars(text, end, wide, std::chars_format::general);
        if (stop == text || !(error == std::errc() || error == std::errc::result_out_of_range))
            return false;
        const std::string number(text, stop);
        const float rounded = std::strtof(number.c_str(), nullptr);
        if (!std::isinf(rounded))
            return false;
        value = rounded;
        p = stop;
    }
    // The word must end there, as a number does.
    if (p < end && !IsAsciiSpace(*p))
        return false;
    cursor = p;
    return true;
}
