// SPDX-License-Identifier: MIT
#include "OvMatrix4d.h"

OvMatrix4d::OvMatrix4d(const double (&values)[16])
{
    for (int i = 0; i < 16; ++i)
        m[i] = values[i];
}

bool OvMatrix4d::TransformPoint(double& x, double& y, double& z) const
{
    const double w = m[15];
    if (w == 0.0)
        return false;
    // Row vector times matrix: column j gives coordinate j, so with the identity and m[12] = 5 the
    // point (1, 2, 3) becomes (6, 2, 3). When w is 0, x, y and z are left unchanged.
    const double tx = x * m[0] + y * m[4] + z * m[8] + m[12];
    const double ty = x * m[1] + y * m[5] + z * m[9] + m[13];
    const double tz = x * m[2] + y * m[6] + z * m[10] + m[14];
    // Dividing by w applies the uniform scale held in M15: w = 0.5 doubles every coordinate,
    // translation included.
    x = tx / w;
    y = ty / w;
    z = tz / w;
    return true;
}

OvMatrix4d OvMatrix4d::Multiply(const OvMatrix4d& a, const OvMatrix4d& b)
{
    OvMatrix4d r;
    // Entry (row, col) is row `row` of a dotted with column `col` of b.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            r.m[4 * row + col] = a.m[4 * row] * b.m[col] + a.m[4 * row + 1] * b.m[4 + col] +
                a.m[4 * row + 2] * b.m[8 + col] + a.m[4 * row + 3] * b.m[12 + col];
    return r;
}

double OvMatrix4d::LinearDeterminant() const
{
    // Expansion along the first row; translation and w never enter it.
    return m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
        m[2] * (m[4] * m[9] - m[5] * m[8]);
}
