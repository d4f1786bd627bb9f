// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "OvFloatText.h"

namespace {

// The two printf formats written in place, and the function that writes each.
struct PrintfFormat
{
    const char* format;
    char* (*append)(char* out, char* end, double value);
};
const PrintfFormat kFormats[] = {{"%.9g", AppendGeneralFloat}, {"%#.8e", AppendExponentFloat}};

// Every value whose text differs from printf's in the C locale (the tests run
// in it), as "format value: ours / printf"; at most a few listed.
std::string DifferencesFromPrintf(const std::vector<double>& values)
{
    std::string report;
    size_t differences = 0;
    for (const PrintfFormat& format : kFormats)
        for (const double value : values) {
            char ours[kGeneralFloatTextBytes];
            const std::string text(ours, format.append(ours, ours + sizeof ours, value));
            char expected[64];
            std::snprintf(expected, sizeof expected, format.format, value);
            if (text == expected)
                continue;
            if (++differences <= 10) {
                char exact[64];
                std::snprintf(exact, sizeof exact, "%a", value);
                report += std::string(format.format) + " " + exact + ": " + text + " / " + expected + "\n";
            }
        }
    if (differences > 10)
        report += std::to_string(differences) + " values differ\n";
    return report;
}

// The floats next to `value`, `count` steps either way (those that exist).
void AddNeighbours(std::vector<double>& values, float value, int count)
{
    float below = value, above = value;
    for (int i = 0; i < count; ++i) {
        below = std::nextafter(below, -std::numeric_limits<float>::infinity());
        above = std::nextafter(above, std::numeric_limits<float>::infinity());
        values.push_back(double(below));
        values.push_back(double(above));
    }
}

TEST(AppendFloat, FloatsReadAsPrintfWritesThem)
{
    std::vector<double> values;
    // A sweep through every exponent and sign of the bit patterns (NaNs and
    // infinities included), in steps of a prime so that every digit position
    // of the significand varies.
    constexpr uint64_t kStep = 4093;
    for (uint64_t bits = 0; bits <= UINT32_MAX; bits += kStep)
        values.push_back(double(std::bit_cast<float>(static_cast<uint32_t>(bits))));
    // Where the form and the digits change: around every power of ten (from
    // fixed to exponent form, one digit more before the point) and just below
    // it, where nine nines round up into the next power.
    for (int power = -46; power <= 39; ++power)
        for (const double at : {std::pow(10.0, power), std::pow(10.0, power) * (1 - 5e-10)}) {
            const float nearest = static_cast<float>(at);
            values.push_back(double(nearest));
            values.push_back(-double(nearest));
            AddNeighbours(values, nearest, 64);
        }
    // Powers of two and small multiples of them: many lie exactly halfway
    // between two nine-digit texts (2^-13 = 0.0001220703125), where printf
    // rounds to the even digit.
    for (int exponent = -149; exponent <= 127; ++exponent)
        for (const double multiple : {1.0, 3.0, 5.0, 7.0, 9.0, 15.0, 125.0}) {
            const float value = static_cast<float>(std::ldexp(multiple, exponent));
            values.push_back(double(value));
            AddNeighbours(values, value, 2);
        }
    // Floats whose nine-digit scaling lies within a double's rounding error of
    // halfway between two integers without being halfway (found by comparing
    // every float with printf): one multiplication gives exactly halfway for
    // each of them, and the exact value lies to one side.
    const float kNearHalfway[] = {
        0x1.0abf08p-120f, 0x1.ef34ep-116f, 0x1.7367a8p-113f, 0x1.d04192p-110f, 0x1.cb254ep-102f, 0x1.1db7e6p-95f,
        0x1.e7afbp-91f,   0x1.884228p-87f, 0x1.1b956ep-85f,  0x1.2f7a48p-80f,  0x1.878014p-71f,  0x1.b90988p-65f,
        0x1.4ac726p-62f,  0x1.c55de4p-59f, 0x1.d624acp-54f,  0x1.2069ecp-48f,  0x1.1bac6ap-37f,  0x1.1bac6ap-36f,
        0x1.99f586p-32f,  0x1.b76922p-25f, 0x1.008514p-22f,  0x1.8918dep-19f,  0x1.867f7ap-14f,  0x1.56b9f4p+66f,
        0x1.9e807p+75f,   0x1.0885a6p+78f, 0x1.051c4ap+83f,  0x1.4e18p+95f,    0x1.4e18p+96f,    0x1.2455p+100f,
        0x1.0502cp+103f,  0x1.46437p+106f};
    for (const float value : kNearHalfway)
        values.push_back(double(value));
    const float kEdges[] = {0.0f,           -0.0f,           1.0f,           0.1f,           2.0f / 3.0f,
                            123456789.0f,   16777217.0f,     999999999.0f,   1e9f,           123456.789f,
                            0.123456789f,   1.17549435e-38f, 1e-38f,         1.4e-45f,       5.87747175e-39f,
                            3.40282347e38f, 1e-4f,           9.99999975e-5f, 0.00012345678f, 1e-5f,
                            99999.9922f,    8.99999905f,     1234567.88f};
    for (const float value : kEdges) {
        values.push_back(double(value));
        values.push_back(-double(value));
    }
    EXPECT_EQ(DifferencesFromPrintf(values), "");
}

// Other writers hand doubles over: any double, whatever its digits, gives
// printf's text too.
TEST(AppendFloat, DoublesReadAsPrintfWritesThem)
{
    std::vector<double> values = {1e22,       1e23,      1e-300,          4.9e-324,     1.7976931348623157e308,
                                  0.30000001, 0.1 + 0.2, 123456789.49999, 1.0000000005, 9999999995,
                                  99999999.95};
    std::mt19937_64 random(20261213);
    for (int i = 0; i < 100000; ++i)
        values.push_back(std::bit_cast<double>(random()));
    // Doubles of a float's magnitude with more than nine digits.
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int i = 0; i < 100000; ++i)
        values.push_back(std::ldexp(unit(random), static_cast<int>(random() % 200) - 100));
    EXPECT_EQ(DifferencesFromPrintf(values), "");
}

} // namespace
