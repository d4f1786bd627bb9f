// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <span>

#include "OvColourHsv.h"

namespace {

// A colour in one model (a, b, c) and what the conversion must give (x, y, z).
struct Conversion
{
    double a, b, c, x, y, z;
};

void ExpectConversions(void (*convert)(double, double, double, double&, double&, double&),
                       std::span<const Conversion> cases)
{
    for (const Conversion& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << "," << c.b << "," << c.c);
        double x, y, z;
        convert(c.a, c.b, c.c, x, y, z);
        EXPECT_NEAR(x, c.x, 1e-9);
        EXPECT_NEAR(y, c.y, 1e-9);
        EXPECT_NEAR(z, c.z, 1e-9);
    }
}

TEST(OvColourHsv, RgbToHsv)
{
    // r, g, b, then h, s, v
    const Conversion cases[] = {
        {1, 0, 1, 300, 1, 1}, {1, 1, 0, 60, 1, 1},        {0, 0, 0, 0, 0, 0},   {1, 0, 0, 0, 1, 1},
        {0, 1, 1, 180, 1, 1}, {0.5, 0.5, 0.5, 0, 0, 0.5}, {0, 0, 1, 240, 1, 1}, {0.2, 0.4, 0.4, 180, 0.5, 0.4},
    };
    ExpectConversions(RgbToHsv, cases);
}

TEST(OvColourHsv, HsvToRgb)
{
    // h, s, v, then r, g, b
    const Conversion cases[] = {
        {60, 1, 1, 1, 1, 0},    {-60, 1, 1, 1, 0, 1},       {0, 0, 0.75, 0.75, 0.75, 0.75},
        {360, 1, 1, 1, 0, 0},   {720 + 120, 1, 1, 0, 1, 0}, {180, 0.5, 0.4, 0.2, 0.4, 0.4},
        {1e300, 0, 1, 1, 1, 1},
    };
    ExpectConversions(HsvToRgb, cases);
}

TEST(OvColourHsv, FlatLinesEdgeColour)
{
    struct Case
    {
        OvColour face, edge;
    };
    const Case cases[] = {
        {0xFFFFFF, 0xBFBFBF}, // white faces: (191, 191, 191)
        {0x000000, 0xBFBFBF}, // black faces too: value 0.75, no saturation
        {0x0000FF, 0x0000BF}, // pure red: (191, 0, 0)
        {0x404040, 0x000000}, // value 0.25 gives black lines
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        EXPECT_EQ(FlatLinesEdgeColour(c.face), c.edge);
    }
}

} // namespace
