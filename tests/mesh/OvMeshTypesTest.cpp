// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "OvMeshTypes.h"

namespace {

TEST(OvPointLess, ToleranceAndAxisOrder)
{
    struct Case
    {
        OvPoint3d a, b;
        bool aLess, bLess;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0.5e-6f, 0, 0}, false, false}, // within tolerance: they weld
        {{0, 0, 0}, {2e-6f, -5, -5}, true, false}, // x decides before y and z
        {{1, 2, 3}, {1, 2, 3.0000005f}, false, false}, {{1, 2, 3}, {1, 2.5f, 0}, true, false}, // x equal, y decides
        {{1, 2, 3}, {1, 2, 2}, false, true}, // z decides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << "," << c.a.z << " vs " << c.b.x << "," << c.b.y
                                        << "," << c.b.z);
        EXPECT_EQ(OvPointLess(c.a, c.b), c.aLess);
        EXPECT_EQ(OvPointLess(c.b, c.a), c.bLess);
        EXPECT_EQ(OvPointsWeld(c.a, c.b), !c.aLess && !c.bLess);
    }
}

// NormalizeOrZero returns the zero vector for a length this tiny rather than dividing by it; the
// 3-4-5 vector has length 5, so it scales to 0.6, 0, 0.8.
TEST(OvVectorHelpers, NormalizeNormalAndAngle)
{
    EXPECT_EQ(NormalizeOrZero({1e-13f, -1e-13f, 0}), (OvPoint3d {0, 0, 0}));
    const OvPoint3d unit = NormalizeOrZero({3, 0, 4});
    EXPECT_FLOAT_EQ(unit.x, 0.6f);
    EXPECT_FLOAT_EQ(unit.y, 0.0f);
    EXPECT_FLOAT_EQ(unit.z, 0.8f);

    // The normal follows the winding: counter-clockwise seen from +z gives +z, swapping two
    // corners gives -z, and collinear corners give the zero vector.
    EXPECT_EQ(TriangleNormal({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}), (OvPoint3d {0, 0, 1}));
    EXPECT_EQ(TriangleNormal({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}), (OvPoint3d {0, 0, 1}));
    EXPECT_EQ(TriangleNormal({{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}}), (OvPoint3d {0, 0, -1}));
    EXPECT_EQ(TriangleNormal({{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}}), (OvPoint3d {0, 0, 0}));

    // AngleBetween gives radians from 0 to pi, and a zero vector counts as perpendicular (pi/2) to
    // any other vector.
    EXPECT_DOUBLE_EQ(AngleBetween({1, 0, 0}, {1, 0, 0}), 0.0);
    EXPECT_DOUBLE_EQ(AngleBetween({1, 0, 0}, {-1, 0, 0}), M_PI);
    EXPECT_DOUBLE_EQ(AngleBetween({1, 0, 0}, {0, 1, 0}), M_PI / 2);
    EXPECT_DOUBLE_EQ(AngleBetween({0, 0, 0}, {0, 1, 0}), M_PI / 2);
    EXPECT_NEAR(AngleBetween({1, 0, 0}, {1, 1, 0}), M_PI / 4, 1e-6); // on the arcsine side
    EXPECT_NEAR(AngleBetween({1, 0, 0}, {-1, 1, 0}), 3 * M_PI / 4, 1e-6);
}

TEST(OvBoundingBox, StartsEmptyAndGrows)
{
    // A default box is empty; the first Extend sets min and max to that point, then each axis
    // grows on its own, so x min drops to -1, y max rises to 5 and z stays 3.
    OvBoundingBox box;
    EXPECT_TRUE(box.IsEmpty());
    box.Extend({1, 2, 3});
    EXPECT_EQ(box.min, (OvPoint3d {1, 2, 3}));
    EXPECT_EQ(box.max, (OvPoint3d {1, 2, 3}));
    box.Extend({-1, 5, 3});
    EXPECT_EQ(box.min, (OvPoint3d {-1, 2, 3}));
    EXPECT_EQ(box.max, (OvPoint3d {1, 5, 3}));
}

TEST(OvCorners, OutOfRangeThrows)
{
    // Corner returns a writable reference on both types, and a const overload reads through
    // std::as_const.
    OvFacet f {{4, 5, 6}};
    f.Corner(2) = 9;
    EXPECT_EQ(f.v[2], 9u);
    EXPECT_EQ(std::as_const(f).Corner(0), 4u);
    OvTriangle3d t {};
    t.Corner(1).x = 2;
    EXPECT_EQ(t.p[1].x, 2.0f);
    // size_t(-1) wraps to the largest size_t, so both it and 3 lie past the last corner, 2, and
    // both types throw std::invalid_argument.
    for (size_t bad : {size_t(3), size_t(-1)}) {
        try {
            f.Corner(bad);
            FAIL() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "idx out of range");
        }
        EXPECT_THROW(t.Corner(bad), std::invalid_argument);
    }
}

} // namespace
