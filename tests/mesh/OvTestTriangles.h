// SPDX-License-Identifier: MIT
// A mesh's facets as the triangles of points they show, for checks that must
// hold whatever the vertex numbering is (after a renumbering, or in a copy).
#pragma once

#include <algorithm>
#include <vector>

#include "IOvMesh3d.h"

inline std::vector<OvTriangle3d> TrianglesOf(const IOvMesh3d& mesh)
{
    std::vector<OvTriangle3d> triangles;
    for (size_t i = 0; i < mesh.FacetCount(); ++i)
        triangles.push_back(mesh.Triangle(i));
    return triangles;
}

// The same triangles in the same order, corner for corner.
inline bool SameTriangles(const std::vector<OvTriangle3d>& a, const std::vector<OvTriangle3d>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const OvTriangle3d& s, const OvTriangle3d& t) {
        return s.p[0] == t.p[0] && s.p[1] == t.p[1] && s.p[2] == t.p[2];
    });
}
