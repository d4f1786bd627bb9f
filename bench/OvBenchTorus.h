// SPDX-License-Identifier: MIT
// The benchmark mesh: a closed, consistently oriented torus of rings x segments
// vertices (1000 x 1000 by default: 1,000,000 vertices and 2,000,000 triangles,
// float coordinates), with outward-facing triangles.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "OvMesh3d.h"

inline OvPoint3d BenchTorusPoint(size_t ring, size_t segment, size_t rings, size_t segments)
{
    constexpr double kMajor = 10.0, kMinor = 3.0;
    const double u = 2.0 * M_PI * static_cast<double>(ring % rings) / static_cast<double>(rings);
    const double v = 2.0 * M_PI * static_cast<double>(segment % segments) / static_cast<double>(segments);
    const double r = kMajor + kMinor * std::cos(v);
    return {static_cast<float>(r * std::cos(u)), static_cast<float>(r * std::sin(u)),
            static_cast<float>(kMinor * std::sin(v))};
}

// The triangles in order, two per grid cell; corners are shared exactly
// (bit-identical) between neighbouring triangles.
inline std::vector<OvTriangle3d> BenchTorusTriangles(size_t rings = 1000, size_t segments = 1000)
{
    std::vector<OvPoint3d> grid(rings * segments);
    for (size_t i = 0; i < rings; ++i)
        for (size_t j = 0; j < segments; ++j)
            grid[i * segments + j] = BenchTorusPoint(i, j, rings, segments);
    const auto at = [&](size_t i, size_t j) { return grid[(i % rings) * segments + (j % segments)]; };
    std::vector<OvTriangle3d> triangles;
    triangles.reserve(2 * rings * segments);
    for (size_t i = 0; i < rings; ++i)
        for (size_t j = 0; j < segments; ++j) {
            const OvPoint3d a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            triangles.push_back({{a, b, c}});
            triangles.push_back({{a, c, d}});
        }
    return triangles;
}

// Fills an empty mesh with the torus through AddTriangle (welding every corner).
inline void AddBenchTorus(OvMesh3d& mesh, size_t rings = 1000, size_t segments = 1000)
{
    const std::vector<OvTriangle3d> triangles = BenchTorusTriangles(rings, segments);
    mesh.Reserve(rings * segments, triangles.size());
    for (const OvTriangle3d& t : triangles)
        mesh.AddTriangle(t);
}
