// SPDX-License-Identifier: MIT
// The value types every mesh is made of: points, facets, triangles, boxes,
// the welding order of points and a few vector helpers.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>

// A point or a vector of three single-precision coordinates.
struct OvPoint3d
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    friend bool operator==(const OvPoint3d&, const OvPoint3d&) = default;
};

// The all-ones index: "no vertex / facet / shell", or "no limit" as a size cap.
inline constexpr size_t OvNoIndex = static_cast<size_t>(-1);

// A vertex or facet number as the large index arrays of the mesh core store
// it. A mesh holds fewer than UINT32_MAX vertices and facets, so every number
// fits; OvNoIndex32 is the stored form of OvNoIndex.
using OvIndex32 = uint32_t;
inline constexpr OvIndex32 OvNoIndex32 = UINT32_MAX;

// v as a stored number: a value beyond 32 bits (OvNoIndex among them) becomes
// OvNoIndex32, which no mesh uses as a vertex or facet number.
inline constexpr OvIndex32 ToIndex32(size_t v)
{
    return v < OvNoIndex32 ? static_cast<OvIndex32>(v) : OvNoIndex32;
}

// One triangle of a mesh as three vertex indices. The corner order is the
// orientation: inverting a facet swaps corners 1 and 2.
struct OvFacet
{
    OvIndex32 v[3] = {0, 0, 0};

    // The facet of three vertex numbers of any width; a number beyond 32 bits
    // (OvNoIndex among them) becomes OvNoIndex32, which is no vertex of any
    // mesh, so OvMesh3d::AddFacet refuses the facet.
    static constexpr OvFacet Of(size_t a, size_t b, size_t c) { return {{ToIndex32(a), ToIndex32(b), ToIndex32(c)}}; }

    // Corner 0, 1 or 2; any other number throws std::invalid_argument("idx out of range").
    OvIndex32& Corner(size_t i);
    const OvIndex32& Corner(size_t i) const;

    friend bool operator==(const OvFacet&, const OvFacet&) = default;
};

// The three corner points of a facet.
struct OvTriangle3d
{
    OvPoint3d p[3];

    OvPoint3d& Corner(size_t i);
    const OvPoint3d& Corner(size_t i) const;
};

struct OvBoundingBox
{
    OvPoint3d min {FLT_MAX, FLT_MAX, FLT_MAX};
    OvPoint3d max {-FLT_MAX, -FLT_MAX, -FLT_MAX};

    void Extend(const OvPoint3d& p);
    bool IsEmpty() const { return min.x > max.x; }
};

// The welding order: axis by axis (x, y, z), coordinates whose single-precision
// difference is below 1e-6 count as equal and the next axis decides. Not a strict
// weak order (equality is not transitive), so it must not drive a std::map.
bool OvPointLess(const OvPoint3d& a, const OvPoint3d& b);

// True when the two points lie within 1e-6 on every axis, i.e. neither is
// OvPointLess than the other.
bool OvPointsWeld(const OvPoint3d& a, const OvPoint3d& b);

// a - b, coordinate by coordinate in single precision.
inline OvPoint3d Subtract(const OvPoint3d& a, const OvPoint3d& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// The cross product a x b in single precision.
inline OvPoint3d CrossProduct(const OvPoint3d& a, const OvPoint3d& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// v scaled to unit length, or the zero vector when every component is below 1e-12.
OvPoint3d NormalizeOrZero(const OvPoint3d& v);

// Unit normal of the triangle (counter-clockwise corners face it), or the zero
// vector for a degenerate triangle.
OvPoint3d TriangleNormal(const OvTriangle3d& t);

// True when TriangleNormal(t) is the zero vector (every component of the cross
// product below 1e-12), without normalizing.
bool IsDegenerate(const OvTriangle3d& t);

// Angle between two vectors in radians, 0 to pi; pi/2 when either is zero.
double AngleBetween(const OvPoint3d& a, const OvPoint3d& b);

// True when every coordinate is finite (no NaN, no infinity).
inline bool IsFinite(const OvPoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// True when every coordinate of the triangle is finite.
bool IsFinite(const OvTriangle3d& t);

// Whether a mesh takes the triangle: every coordinate finite and the triangle
// not degenerate. The one rule of triangle admission; OvMesh3d::AddTriangle and
// every other road by which corner points become a facet apply it.
bool IsAdmissible(const OvTriangle3d& t);
