// SPDX-License-Identifier: MIT
#include "Ov3dmSurfaceMesher.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Vertex normals from the neighbouring grid points (differences across each
// vertex in both directions, one-sided at the borders). The grid is dense, so
// this is as good as evaluating derivatives and costs no further evaluations;
// a degenerate place (a pole) gets the zero vector.
void AddGridNormals(Ov3dmMesh& mesh, int Ns, int Nt)
{
    const auto& V = mesh.vertices;
    const auto at = [&](int r, int q) -> const Ov3dmFloatPoint& {
        return V[static_cast<size_t>(r) * static_cast<size_t>(Nt) + static_cast<size_t>(q)];
    };
    mesh.normals.resize(V.size());
    for (int r = 0; r < Ns; ++r)
        for (int q = 0; q < Nt; ++q) {
            // Clamped neighbour indices give central differences inside and one-sided differences
            // on the first and last rows and columns; at r = 0, for example, the row difference is
            // point 1 minus point 0.
            const Ov3dmFloatPoint &a = at(std::min(r + 1, Ns - 1), q), &b = at(std::max(r - 1, 0), q);
            const Ov3dmFloatPoint &c = at(r, std::min(q + 1, Nt - 1)), &d = at(r, std::max(q - 1, 0));
            const double u[3] = {double {a.x} - b.x, double {a.y} - b.y, double {a.z} - b.z};
            const double v[3] = {double {c.x} - d.x, double {c.y} - d.y, double {c.z} - d.z};
            // The normal is the cross product of the row difference and the column difference, so
            // its sign follows the grid's row and column order.
            const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
            const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            Ov3dmFloatPoint& out =
                mesh.normals[static_cast<size_t>(r) * static_cast<size_t>(Nt) + static_cast<size_t>(q)];
            // A zero, infinite or NaN length (a collapsed pole, or a NaN grid point) gets the zero
            // vector instead of being divided.
            if (len > 0 && std::isfinite(len))
                out = {static_cast<float>(n[0] / len), static_cast<float>(n[1] / len), static_cast<float>(n[2] / len)};
            else
                out = {0, 0, 0};
        }
}

} // namespace

std::unique_ptr<Ov3dmMesh> MeshNurbsSurface(const Ov3dmSurface& surface, size_t maxVertices)
{
    const int d0 = surface.Degree(0), d1 = surface.Degree(1);
    if (d0 < 1 || d1 < 1)
        return nullptr;
    // Samples per span are degree + 6, so a cubic gets 9 intervals per span; when both degrees are
    // 1, both directions keep 7.
    int c0 = d0 + 6, c1 = d1 + 6;
    if (d0 == 1 && d1 > 1)
        c0 = 1;
    if (d1 == 1 && d0 > 1)
        c1 = 1;
    const int s0 = surface.SpanCount(0), s1 = surface.SpanCount(1);
    if (s0 < 1 || s1 < 1)
        return nullptr;
    std::vector<double> K0, K1;
    if (!surface.GetSpanVector(0, K0) || !surface.GetSpanVector(1, K1))
        return nullptr;
    if (K0.size() != static_cast<size_t>(s0) + 1 || K1.size() != static_cast<size_t>(s1) + 1)
        return nullptr;
    // Neighbouring spans share their end sample, hence s · c + 1. Two cubic spans by one cubic
    // span give 19 rows, 10 columns and 190 vertices.
    const uint64_t rows = static_cast<uint64_t>(s0) * static_cast<uint64_t>(c0) + 1;
    const uint64_t columns = static_cast<uint64_t>(s1) * static_cast<uint64_t>(c1) + 1;
    // The products are kept in 64 bits so the checks cannot wrap. Rows and columns must fit int32
    // because face corners are int32 indices.
    if (rows > std::numeric_limits<int32_t>::max() || columns > std::numeric_limits<int32_t>::max() ||
        rows * columns > maxVertices)
        return nullptr;
    const int Ns = static_cast<int>(rows), Nt = static_cast<int>(columns);
    const auto count = static_cast<size_t>(rows * columns);

    auto mesh = std::make_unique<Ov3dmMesh>();
    mesh->vertices.reserve(count);
    mesh->normals.reserve(count);
    mesh->textureCoordinates.reserve(count);
    mesh->surfaceParameters.reserve(count);
    // There is one quad per grid cell: (Ns − 1)(Nt − 1) = s0·c0·s1·c1, which is 162 for the
    // example above.
    mesh->faces.reserve(static_cast<size_t>(s0) * static_cast<size_t>(s1) * static_cast<size_t>(c0) *
                        static_cast<size_t>(c1));

    std::vector<double> F0(static_cast<size_t>(c0) + 1), F1(static_cast<size_t>(c1) + 1);
    for (int k = 0; k < c0; ++k)
        F0[static_cast<size_t>(k)] = static_cast<double>(k) / c0;
    for (int l = 0; l < c1; ++l)
        F1[static_cast<size_t>(l)] = static_cast<double>(l) / c1;
    F0[static_cast<size_t>(c0)] = 1.0;
    F1[static_cast<size_t>(c1)] = 1.0;

    mesh->surfaceDomain[0] = {K0.front(), K0.back()};
    mesh->surfaceDomain[1] = {K1.front(), K1.back()};
    mesh->packedTextureDomain[0] = {0, 1};
    mesh->packedTextureDomain[1] = {0, 1};
    mesh->packedTextureRotate = false;

    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < s0; ++i) {
        const Ov3dmInterval span0 {K0[static_cast<size_t>(i)], K0[static_cast<size_t>(i) + 1]};
        // Every span after the first starts at k = 1, skipping the sample the previous span
        // already made at their shared breakpoint; l below works the same way.
        for (int k = i == 0 ? 0 : 1; k <= c0; ++k) {
            const double s = span0.ParameterAt(F0[static_cast<size_t>(k)]);
            for (int j = 0; j < s1; ++j) {
                const Ov3dmInterval span1 {K1[static_cast<size_t>(j)], K1[static_cast<size_t>(j) + 1]};
                for (int l = j == 0 ? 0 : 1; l <= c1; ++l) {
                    const double t = span1.ParameterAt(F1[static_cast<size_t>(l)]);
                    Ov3dmPoint p;
                    // A point that cannot be evaluated is not finite, so its
                    // triangles are refused by the mesh.
                    if (!surface.Evaluate(s, t, p))
                        p = {nan, nan, nan};
                    mesh->vertices.push_back(
                        {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
                    mesh->textureCoordinates.push_back(
                        {static_cast<float>(mesh->surfaceDomain[0].NormalizedParameterAt(s)),
                         static_cast<float>(mesh->surfaceDomain[1].NormalizedParameterAt(t))});
                    mesh->surfaceParameters.push_back({s, t});
                    // S − 1 is point (r, q), S − 2 is (r, q − 1), and subtracting Nt steps one row
                    // back. A quad is made for each point outside row 0 and column 0.
                    if (k != 0 && l != 0) {
                        const auto S = static_cast<int32_t>(mesh->vertices.size());
                        mesh->faces.push_back({{S - Nt - 2, S - 2, S - 1, S - Nt - 1}});
                    }
                }
            }
        }
    }

    AddGridNormals(*mesh, Ns, Nt);

    int closed[2];
    for (int d = 0; d < 2; ++d)
        closed[d] = !surface.IsClosed(d) ? 0 : surface.IsPeriodic(d) ? 2 : 1;
    bool singular[4];
    bool any = closed[0] || closed[1];
    for (int side = 0; side < 4; ++side) {
        singular[side] = surface.IsSingular(side);
        any = any || singular[side];
    }
    if (any)
        FixSurfaceMeshSides(*mesh, Ns, Nt, closed, singular);
    return mesh;
}

void FixSurfaceMeshSides(Ov3dmMesh& mesh, int Ns, int Nt, const int closed[2], const bool singular[4])
{
    // Only an untouched grid of Ns·Nt vertices and (Ns − 1)(Nt − 1) faces is accepted, since the
    // side table below indexes it that way; any other mesh is left unchanged.
    if (Ns < 2 || Nt < 2 || mesh.vertices.size() != static_cast<size_t>(Ns) * static_cast<size_t>(Nt) ||
        mesh.faces.size() != static_cast<size_t>(Ns - 1) * static_cast<size_t>(Nt - 1))
        return;
    auto& V = mesh.vertices;
    auto& N = mesh.normals;
    const bool hasNormals = N.size() == V.size();
    const auto at = [Nt](int r, int q) {
        return static_cast<size_t>(r) * static_cast<size_t>(Nt) + static_cast<size_t>(q);
    };
    // Row 0 takes the last row's positions so the seam matches exactly, but the two rows stay
    // separate vertices.
    if (closed[0]) {
        for (int q = 0; q < Nt; ++q) {
            V[at(0, q)] = V[at(Ns - 1, q)];
            if (closed[0] == 2 && hasNormals)
                N[at(0, q)] = N[at(Ns - 1, q)];
        }
    }
    if (closed[1]) {
        for (int r = 0; r < Ns; ++r) {
            V[at(r, 0)] = V[at(r, Nt - 1)];
            if (closed[1] == 2 && hasNormals)
                N[at(r, 0)] = N[at(r, Nt - 1)];
        }
    }

    struct Side
    {
        int faceFirst, faceStep, faceEnd, vertexFirst, vertexStep, keptA, keptB;
    };
    const int faces = (Ns - 1) * (Nt - 1);
    // Each side lists its faces (first, stride, end), its vertices (first, stride) and the two
    // face corners kept off the pole. With Ns = 3 and Nt = 4 there are 6 faces: south visits faces
    // 0 and 3 with vertices 0, 4 and 8, and east visits faces 3, 4 and 5 with vertices 8 to 11.
    const Side sides[4] = {
        {0, Nt - 1, faces, 0, Nt, 2, 3}, // south
        {(Ns - 2) * (Nt - 1), 1, faces, (Ns - 1) * Nt, 1, 3, 0}, // east
        {Nt - 2, Nt - 1, faces + Nt - 2, Nt - 1, Nt, 0, 1}, // north
        {0, 1, Nt - 1, 0, 1, 1, 2}, // west
    };
    bool anySingular = false;
    for (int side = 0; side < 4; ++side) {
        if (!singular[side])
            continue;
        anySingular = true;
        const Side& sd = sides[side];
        const Ov3dmFloatPoint pole = V[static_cast<size_t>(sd.vertexFirst)];
        int k = 0;
        for (int C = sd.faceFirst; C < sd.faceEnd; C += sd.faceStep, ++k) {
            Ov3dmMeshFace& f = mesh.faces[static_cast<size_t>(C)];
            const int h = sd.vertexFirst + k * sd.vertexStep;
            // The collapsed corner is h for faces whose index is below half of faceEnd, and the
            // next side vertex for the rest; repeating it in both last corners leaves a triangle.
            const int p = C < sd.faceEnd / 2 ? h : h + sd.vertexStep;
            f = {{f.vi[sd.keptA], f.vi[sd.keptB], p, p}};
            V[static_cast<size_t>(h)] = pole;
        }
        // A side has one more vertex than faces, so its final vertex is moved to the pole after
        // the loop.
        const int last = sd.vertexFirst + k * sd.vertexStep;
        V[static_cast<size_t>(last)] = pole;
    }
    // Culling runs only when a side collapsed, since copying seams changes no face.
    if (anySingular)
        mesh.CullUnusedVertices();
}
