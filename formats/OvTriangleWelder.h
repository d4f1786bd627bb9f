// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

#include "OvMesh3d.h"

// Adds triangles to an OvMesh3d exactly as OvMesh3d::AddTriangle does (only
// IsAdmissible triangles, corners welded), for formats that repeat every corner
// once per facet, such as STL. The corners of a group of triangles are probed
// in the mesh's weld index before the first of them is welded, so that their
// lookups overlap instead of waiting one by one. A repeated corner is answered
// by the weld index itself (the cell's first vertex, or the vertex of the same
// point within the cell), so no second table holds the points.
class OvTriangleWelder
{
public:
    // The reader reserves the mesh when it knows its counts; otherwise the weld
    // index grows as vertices come (an estimate that runs high would cost a
    // table twice the size).
    explicit OvTriangleWelder(OvMesh3d& target) : mesh(target) {}

    // Adds n triangles in order.
    void AddTriangles(const OvTriangle3d* triangles, size_t n);

private:
    OvMesh3d& mesh;
};
