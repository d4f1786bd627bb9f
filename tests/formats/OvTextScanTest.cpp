// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "OvTextScan.h"

namespace {

// One scan of a text: whether it succeeds, the value it gives and how many
// characters it moves past.
template <class T> struct ScanCase
{
    const char* text;
    bool ok;
    T value;
    size_t consumed;
};

// Scans each case's text; a failed scan must leave the value as it was.
template <class T, size_t N>
void ExpectScans(bool (*scan)(const char*&, const char*, T&), const ScanCase<T> (&cases)[N], T untouched)
{
    for (const ScanCase<T>& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        const char* cursor = text.c_str();
        T value = untouched;
        EXPECT_EQ(scan(cursor, text.c_str() + text.size(), value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : untouched);
        EXPECT_EQ(static_cast<size_t>(cursor - text.c_str()), c.consumed);
    }
}

TEST(OvTextScan, Floats)
{
    const ScanCase<float> cases[] = {
        {"1.5", true, 1.5f, 3},
        {"  \t-2.25e+01 rest", true, -22.5f, 12},
        {"+3", true, 3.0f, 2},
        {".5", true, 0.5f, 2},
        {"5.", true, 5.0f, 2},
        {"1.500000e+001", true, 15.0f, 13}, // three exponent digits, as some runtimes write
        {"1e", true, 1.0f, 1}, // no exponent digits: the number ends before "e"
        {"1.0abc", true, 1.0f, 3}, // the rest is left for the next scan
        {"1e-50", true, 0.0f, 5}, // too small for a float: 0
        {"0.1", true, 0.1f, 3},
        {"3.4028235e38", true, FLT_MAX, 12},
        {"1e39", false, 0, 0}, // overflows a float
        {"-1e400", false, 0, 0},
        {"nan", false, 0, 0},
        {"-inf", false, 0, 0},
        {"infinity", false, 0, 0},
        {"0x1p3", false, 0, 0},
        {"", false, 0, 0},
        {"   ", false, 0, 0},
        {"+-1", false, 0, 0},
        {".", false, 0, 0},
        {"vertex", false, 0, 0},
        {"12345678.50000000x", true, 12345678.5f, 17}, // eight digits, then a stop
        {"1234567:", true, 1234567.0f, 7}, // ':' follows '9' in ASCII
    };
    ExpectScans(ScanFloat, cases, -7.0f);
}

// Every number must come out as the correctly rounded float, as the general
// parser gives it, whichever way the scanner takes.
TEST(OvTextScan, FloatsAreCorrectlyRounded)
{
    std::vector<std::string> texts = {
        "16777217", // halfway between two floats: ties to even, 16777216
        "16777217.00000000001", // just above halfway: 16777218
        "16777216.99999999999", // just below: 16777216
        "0.1",
        "3.4028234e38",
        "1e-22",
        "1e22",
        "9007199254740993",
        "-0",
        "1234567890123456789",
        "12345678901234567890",
        "0.000000000000000000000000000000000000001",
        "12345678.87654321", // eight digits at a time on both sides of the point
        "00000000000000000000000000001.5", // more than 19 digits, leading zeros
        "123456789012345678901234567890", // more than 19 digits
        "0.12345678901234567890123",
    };
    std::mt19937_64 random(12345);
    char buffer[64];
    for (int i = 0; i < 200000; ++i) {
        uint32_t bits = static_cast<uint32_t>(random());
        float f;
        std::memcpy(&f, &bits, 4);
        if (!std::isfinite(f))
            continue;
        const char* formats[] = {"%.9g", "%g", "%#e", "%.3f", "%.12e"};
        std::snprintf(buffer, sizeof buffer, formats[i % 5], double(f));
        texts.push_back(buffer);
        // Decimals at or next to the point halfway between two floats: their
        // nearest double can be that halfway point itself, and a product
        // close to it must not decide the rounding.
        const double halfway = (double(f) + double(std::nextafter(f, INFINITY))) / 2;
        std::snprintf(buffer, sizeof buffer, i % 3 == 0 ? "%.17g" : i % 3 == 1 ? "%.16g" : "%.15g", halfway);
        texts.push_back(buffer);
        // Random digit strings around float precision.
        std::snprintf(buffer, sizeof buffer, "%llu.%llue%d", static_cast<unsigned long long>(random() % 100000000),
                      static_cast<unsigned long long>(random() % 1000000000000ULL), int(random() % 60) - 30);
        texts.push_back(buffer);
    }
    for (const std::string& text : texts) {
        float expected = 0;
        const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), expected);
        if (error != std::errc() || stop != text.data() + text.size())
            continue;
        const char* cursor = text.c_str();
        float value = 0;
        ASSERT_TRUE(ScanFloat(cursor, text.c_str() + text.size(), value)) << text;
        ASSERT_EQ(std::memcmp(&value, &expected, 4), 0) << text << ": " << value << " vs " << expected;
        ASSERT_EQ(cursor, text.c_str() + text.size()) << text;
    }
}

TEST(OvTextScan, IntsAndWords)
{
    const ScanCase<int> cases[] = {
        {"42", true, 42, 2},
        {" -7 8", true, -7, 3},
        {"+5", true, 5, 2},
        {"3.9", true, 3, 1},
        {"2147483647", true, 2147483647, 10},
        {"2147483648", false, 0, 0},
        {"353535235358", false, 0, 0},
        {"-2147483649", false, 0, 0},
        {"x1", false, 0, 0},
        {"", false, 0, 0},
        {"-", false, 0, 0},
        {"999999999 1", true, 999999999, 9}, // nine digits: read without from_chars
        {"-000000000012", true, -12, 13}, // more than nine digits, leading zeros
        {"-2147483648", true, -2147483647 - 1, 11},
        {"00000000009x", true, 9, 11},
    };
    ExpectScans(ScanInt, cases, -1);

    const std::string line = "   vertex1.0\t2 3";
    const char* cursor = line.c_str();
    const char* end = line.c_str() + line.size();
    ASSERT_TRUE(ScanWord(cursor, end));
    EXPECT_EQ(std::string(cursor), "\t2 3");
    ASSERT_TRUE(ScanWord(cursor, end));
    ASSERT_TRUE(ScanWord(cursor, end));
    EXPECT_FALSE(ScanWord(cursor, end));
}

} // namespace
