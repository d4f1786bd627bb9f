// SPDX-License-Identifier: MIT
#include "OvFloatText.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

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

namespace {

// 10^k for k from kLowestPower to kHighestPower, each the double nearest to it
// (exact up to 10^22): the scales that bring any float to nine digits before
// the point, whichever of the two exponent guesses below is tried.
constexpr int kLowestPower = -30;
constexpr int kHighestPower = 54;
constexpr double kPowersOfTen[] = {
    1e-30, 1e-29, 1e-28, 1e-27, 1e-26, 1e-25, 1e-24, 1e-23, 1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16,
    1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,
    1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,
    1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22,  1e23,  1e24,  1e25,  1e26,  1e27,  1e28,  1e29,
    1e30,  1e31,  1e32,  1e33,  1e34,  1e35,  1e36,  1e37,  1e38,  1e39,  1e40,  1e41,  1e42,  1e43,  1e44,
    1e45,  1e46,  1e47,  1e48,  1e49,  1e50,  1e51,  1e52,  1e53,  1e54};
static_assert(std::size(kPowersOfTen) == kHighestPower - kLowestPower + 1);

constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

// The nine significant digits of a finite, non-zero value rounded as printf
// rounds them, and the decimal exponent of the first: value ~ digits * 10^(exponent - 8).
// False where one multiplication cannot settle the rounding.
bool NineDigits(double magnitude, uint32_t& digits, int& exponent)
{
    const uint64_t bits = std::bit_cast<uint64_t>(magnitude);
    const int binaryExponent = static_cast<int>(bits >> 52) - 1023;
    if (binaryExponent == -1023)
        return false; // a denormal double: no float gives one
    // floor(binaryExponent * log10(2)): the decimal exponent or one below it.
    exponent = (binaryExponent * 78913) >> 18;
    for (int tries = 0; tries < 2; ++tries) {
        const int power = 8 - exponent;
        if (power < kLowestPower || power > kHighestPower)
            return false;
        // Below 1e9 + 1, where the rounding decides the digits, the exact
        // product lies within 2.3e-7 of `scaled` (two roundings of at most half
        // a unit in the last place of a double): only a product that near to
        // halfway between two integers could round the other way.
        const double scaled = magnitude * kPowersOfTen[power - kLowestPower];
        if (scaled >= 1e10)
            return false;
        const uint64_t whole = static_cast<uint64_t>(scaled);
        const double fraction = scaled - static_cast<double>(whole);
        constexpr double kMargin = 0x1p-20; // about 9.5e-7
        if (std::fabs(fraction - 0.5) < kMargin)
            return false;
        const uint64_t rounded = whole + (fraction > 0.5 ? 1 : 0);
        if (rounded < 100000000)
            return false; // the guess is never above the exponent
        if (rounded > 1000000000) {
            ++exponent;
            continue;
        }
        if (rounded == 1000000000) {
            // From 999999999.5 (rounded up) or 1e9 (the guess one too low) to
            // 1e9 + 0.5: nine digits 100000000, one power of ten higher.
            digits = 100000000;
            ++exponent;
        } else {
            digits = static_cast<uint32_t>(rounded);
        }
        return true;
    }
    return false;
}

// The nine digits as text, followed by zeros up to 16 characters.
void PutNineDigits(uint32_t digits, char (&text)[16])
{
    std::memset(text, 0, sizeof text);
    for (int at = 7; at > 0; at -= 2) {
        std::memcpy(text + at, kDigitPairs + 2 * (digits % 100), 2);
        digits /= 100;
    }
    text[0] = static_cast<char>('0' + digits);
}

// "e+XX" or "e-XX" for an exponent of at most two digits.
char* PutExponent(char* out, int exponent)
{
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    const int shown = exponent < 0 ? -exponent : exponent;
    std::memcpy(out, kDigitPairs + 2 * (shown % 100), 2);
    return out + 2;
}

// Writes value as the printf `format` with nine significant digits would.
// Where one multiplication settles the digits, the sign is written here and
// layout(out, text, exponent) lays out the rest: text holds the nine digits
// (zeros after them) and |value| ~ d.dddddddd * 10^exponent. Otherwise
// std::to_chars, defined as printf in the C locale, writes it in `style` with
// `precision`; printf itself writes infinities and NaNs.
template <typename Layout>
char* AppendNineDigitFloat(char* out, char* end, double value, const char* format, std::chars_format style,
                           int precision, Layout&& layout)
{
    if (!std::isfinite(value))
        return out + std::snprintf(out, static_cast<size_t>(end - out), format, value);
    uint32_t digits = 0;
    int exponent = 0;
    if (value == 0 || !NineDigits(std::fabs(value), digits, exponent))
        return std::to_chars(out, end, value, style, precision).ptr;
    char text[16];
    PutNineDigits(digits, text);
    if (std::signbit(value))
        *out++ = '-';
    return layout(out, text, exponent);
}

} // namespace

char* AppendGeneralFloat(char* out, char* end, double value)
{
    // "%.9g": the digits without trailing zeros, in fixed form for exponents
    // from -4 to 8, else as d.dddddddde+XX. Digits are moved in fixed-size
    // runs that may reach past the text's end (the room holds them) and past
    // the nine digits (zeros).
    return AppendNineDigitFloat(out, end, value, "%.9g", std::chars_format::general, 9,
                                [](char* out, const char* text, int exponent) {
                                    int significant = 9;
                                    while (text[significant - 1] == '0')
                                        --significant;
                                    if (exponent >= 0 && exponent < 9) {
                                        const int whole = exponent + 1;
                                        std::memcpy(out, text, 9);
                                        if (significant <= whole)
                                            return out + whole;
                                        out[whole] = '.';
                                        std::memcpy(out + whole + 1, text + whole, 8);
                                        return out + significant + 1;
                                    }
                                    if (exponent < 0 && exponent >= -4) {
                                        std::memcpy(out, "0.000", 5);
                                        const int zeros = -exponent - 1;
                                        std::memcpy(out + 2 + zeros, text, 9);
                                        return out + 2 + zeros + significant;
                                    }
                                    out[0] = text[0];
                                    out[1] = '.';
                                    std::memcpy(out + 2, text + 1, 8);
                                    out += significant > 1 ? significant + 1 : 1;
                                    return PutExponent(out, exponent); // below 100 for every power in the table
                                });
}

char* AppendExponentFloat(char* out, char* end, double value)
{
    // "%#.8e": d.dddddddde+XX, every digit kept.
    return AppendNineDigitFloat(out, end, value, "%#.8e", std::chars_format::scientific, 8,
                                [](char* out, const char* text, int exponent) {
                                    out[0] = text[0];
                                    out[1] = '.';
                                    std::memcpy(out + 2, text + 1, 8);
                                    return PutExponent(out + 10, exponent);
                                });
}

std::string FixedFloatText(float value)
{
    char text[kFixedFloatTextBytes];
    return std::string(text, AppendFixedFloat(text, text + sizeof text, value));
}
