// SPDX-License-Identifier: MIT
#include "OvMeshTypes.h"

#include <cmath>
#include <stdexcept>

namespace {

// Corner i of three; any other number throws std::invalid_argument.
template <typename Corner> Corner& CheckedCorner(Corner (&corners)[3], size_t i)
{
    // Only 0, 1 and 2 pass. Because i is unsigned, a negative number converted to size_t becomes
    // huge and also throws here.
    if (i > 2)
        throw std::invalid_argument("idx out of range");
    return corners[i];
}

// Single-precision difference below the welding tolerance.
bool WithinTolerance(float a, float b)
{
    // The threshold is absolute. When both coordinates are 16 or more, the float spacing (2^-19,
    // about 1.9e-6) already exceeds it, so such coordinates weld only when equal.
    return std::fabs(a - b) < 1e-6f;
}

bool IsTiny(const OvPoint3d& v)
{
    // Each component is compared with 1e-12 on its own, so (1e-13, 1e-13, 1e-13) counts as tiny
    // whatever its length.
    return std::fabs(v.x) < 1e-12 && std::fabs(v.y) < 1e-12 && std::fabs(v.z) < 1e-12;
}

} // namespace

OvIndex32& OvFacet::Corner(size_t i)
{
    return CheckedCorner(v, i);
}

const OvIndex32& OvFacet::Corner(size_t i) const
{
    return CheckedCorner(v, i);
}

OvPoint3d& OvTriangle3d::Corner(size_t i)
{
    return CheckedCorner(p, i);
}

const OvPoint3d& OvTriangle3d::Corner(size_t i) const
{
    return CheckedCorner(p, i);
}

void OvBoundingBox::Extend(const OvPoint3d& p)
{
    if (p.x < min.x)
        min.x = p.x;
    if (p.x > max.x)
        max.x = p.x;
    if (p.y < min.y)
        min.y = p.y;
    if (p.y > max.y)
        max.y = p.y;
    if (p.z < min.z)
        min.z = p.z;
    if (p.z > max.z)
        max.z = p.z;
}

// Example: for a=(0,5,0) and b=(5e-7,1,0), x lies within tolerance, so y decides, and 5 < 1 is
// false, so a is not less than b.
bool OvPointLess(const OvPoint3d& a, const OvPoint3d& b)
{
    if (!WithinTolerance(a.x, b.x))
        return a.x < b.x;
    if (!WithinTolerance(a.y, b.y))
        return a.y < b.y;
    if (!WithinTolerance(a.z, b.z))
        return a.z < b.z;
    return false;
}

bool OvPointsWeld(const OvPoint3d& a, const OvPoint3d& b)
{
    return WithinTolerance(a.x, b.x) && WithinTolerance(a.y, b.y) && WithinTolerance(a.z, b.z);
}

OvPoint3d NormalizeOrZero(const OvPoint3d& v)
{
    if (IsTiny(v))
        return {0.0f, 0.0f, 0.0f};
    // The length is taken in double and each quotient is only narrowed back to float at the end.
    const double x = v.x, y = v.y, z = v.z;
    const double length = std::sqrt(x * x + y * y + z * z);
    return {static_cast<float>(x / length), static_cast<float>(y / length), static_cast<float>(z / length)};
}

bool IsDegenerate(const OvTriangle3d& t)
{
    // Both edge vectors start at corner 0, and the length of their cross product is twice the
    // triangle's area.
    return IsTiny(CrossProduct(Subtract(t.p[1], t.p[0]), Subtract(t.p[2], t.p[0])));
}

OvPoint3d TriangleNormal(const OvTriangle3d& t)
{
    return NormalizeOrZero(CrossProduct(Subtract(t.p[1], t.p[0]), Subtract(t.p[2], t.p[0])));
}

double AngleBetween(const OvPoint3d& a, const OvPoint3d& b)
{
    const OvPoint3d u = NormalizeOrZero(a);
    const OvPoint3d w = NormalizeOrZero(b);
    const double d = static_cast<double>(u.x) * w.x + static_cast<double>(u.y) * w.y + static_cast<double>(u.z) * w.z;
    // Within 45 degrees of 0 or pi (|d| at least about 0.707), acos loses precision, so there the
    // angle comes from the sine, which is the length of the cross product.
    constexpr double kHalfRoot2 = 0.70710678118655;
    if (-kHalfRoot2 < d && d < kHalfRoot2)
        return std::acos(d);
    const OvPoint3d c = CrossProduct(u, w);
    const double s =
        std::sqrt(static_cast<double>(c.x) * c.x + static_cast<double>(c.y) * c.y + static_cast<double>(c.z) * c.z);
    // Rounding can push s a hair above 1 for unit vectors.
    const double angle = std::asin(s > 1.0 ? 1.0 : s);
    // asin only gives 0 to pi/2, so a negative dot product reflects the angle. Example: d = -0.9
    // and s = 0.436 give pi - 0.451, about 2.69.
    return d < 0 ? M_PI - angle : angle;
}

bool IsFinite(const OvTriangle3d& t)
{
    return IsFinite(t.p[0]) && IsFinite(t.p[1]) && IsFinite(t.p[2]);
}

bool IsAdmissible(const OvTriangle3d& t)
{
    // The finiteness test is needed on its own. A NaN cross product fails every comparison in
    // IsTiny, so IsDegenerate alone would let it through.
    return IsFinite(t) && !IsDegenerate(t);
}
