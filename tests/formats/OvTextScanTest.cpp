// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "OvTextScan.h"

namespace {

TEST(OvTextScan, Floats)
{
    struct Case
    {
        const char* text;
        bool ok;
        float value;
        size_t consumed; // characters the scan moves past
    };
    const Case cases[] = {
        {"1.5", true, 1.5f, 3},
        {"  \t-2.25e+01 rest", true, -22.5f, 12},
        {"+3", true, 3.0f, 2},
        {".5", true, 0.5f, 2},
        {"5.", true, 5.0f, 2},
        {"1e", true, 1.0f, 1},            // no exponent digits: the number ends before "e"
        {"1.0abc", true, 1.0f, 3},        // the rest is left for the next scan
        {"1e-50", true, 0.0f, 5},         // too small for a float: 0
        {"0.1", true, 0.1f, 3},
        {"3.4028235e38", true, FLT_MAX, 12},
        {"1e39", false, 0, 0},            // overflows a float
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        const char* cursor = text.c_str();
        float value = -7.0f;
        EXPECT_EQ(ScanFloat(cursor, text.c_str() + text.size(), value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : -7.0f);
        EXPECT_EQ(static_cast<size_t>(cursor - text.c_str()), c.consumed);
    }
}

TEST(OvTextScan, IntsAndWords)
{
    struct Case
    {
        const char* text;
        bool ok;
        int value;
    };
    const Case cases[] = {
        {"42", true, 42},         {" -7 8", true, -7},       {"+5", true, 5},
        {"3.9", true, 3},         {"2147483647", true, 2147483647},
        {"2147483648", false, 0}, {"353535235358", false, 0}, {"-2147483649", false, 0},
        {"x1", false, 0},         {"", false, 0},            {"-", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        const char* cursor = text.c_str();
        int value = -1;
        EXPECT_EQ(ScanInt(cursor, text.c_str() + text.size(), value), c.ok);
        if (c.ok)
            EXPECT_EQ(value, c.value);
        else
            EXPECT_EQ(cursor, text.c_str());
    }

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
