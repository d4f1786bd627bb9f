// SPDX-License-Identifier: MIT
#pragma once

// A 4x4 transform of 16 doubles in the order SketchUp fills them: points are row
// vectors multiplied from the left, the translation is M12, M13, M14 and M15 is
// the homogeneous w (in which SketchUp keeps a uniform scale of a component).
struct OvMatrix4d
{
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    OvMatrix4d() = default;
    explicit OvMatrix4d(const double (&values)[16]);

    // (x, y, z, 1) times the matrix, divided by w = M15. M3, M7 and M11 are
    // ignored. Returns false when w is 0 (the point has no position).
    bool TransformPoint(double& x, double& y, double& z) const;
    // The row-major product a x b: a point transformed by the result is
    // transformed by a first, then by b.
    static OvMatrix4d Multiply(const OvMatrix4d& a, const OvMatrix4d& b);
    // Determinant of the upper-left 3x3 part: negative for a mirroring transform.
    double LinearDeterminant() const;
};
