// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "OvColourHsv.h"

namespace {

TEST(OvColourHsv, RgbToHsv)
{
    struct Case
    {
        double r, g, b, h, s, v;
    };
    const Case cases[] = {
        {1, 0, 1, 300, 1, 1}, {1, 1, 0, 60, 1, 1},        {0, 0, 0, 0, 0, 0},   {1, 0, 0, 0, 1, 1},
        {0, 1, 1, 180, 1, 1}, {0.5, 0.5, 0.5, 0, 0, 0.5}, {0, 0, 1, 240, 1, 1}, {0.2, 0.4, 0.4, 180, 0.5, 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
        double h, s, v;
        RgbToHsv(c.r, c.g, c.b, h, s, v);
        EXPECT_NEAR(h, c.h, 1e-9);
        EXPECT_NEAR(s, c.s, 1e-9);
        EXPECT_NEAR(v, c.v, 1e-9);
    }
}

TEST(OvColourHsv, HsvToRgb)
{
    struct Case
    {
        double h, s, v, r, g, b;
    };
    const Case cases[] = {
        {60, 1, 1, 1, 1, 0},    {-60, 1, 1, 1, 0, 1},       {0, 0, 0.75, 0.75, 0.75, 0.75},
        {360, 1, 1, 1, 0, 0},   {720 + 120, 1, 1, 0, 1, 0}, {180, 0.5, 0.4, 0.2, 0.4, 0.4},
        {1e300, 0, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        double r, g, b;
        HsvToRgb(c.h, c.s, c.v, r, g, b);
        EXPECT_NEAR(r, c.r, 1e-9);
        EXPECT_NEAR(g, c.g, 1e-9);
        EXPECT_NEAR(b, c.b, 1e-9);
    }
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
