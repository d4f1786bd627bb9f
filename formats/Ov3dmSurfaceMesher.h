// SPDX-License-Identifier: MIT
// The tessellator of 3DM surfaces: a regular grid of points per span, closed
// seams made exact and singular sides collapsed into poles.
#pragma once

#include <cstddef>
#include <memory>

#include "Ov3dmGeometry.h"

// Grids larger than this are not tessellated (no real surface comes near it;
// a crafted file could ask for far more than it holds).
inline constexpr size_t kOvMaxSurfaceGridVertices = size_t {1} << 22;

// The surface as a grid of quads: Ns = spans0·c0 + 1 rows by Nt = spans1·c1 + 1
// columns, c = degree + 6 samples per span (1 in a direction of degree 1 when
// the other has a higher degree), with vertex normals, texture coordinates and
// surface parameters per grid point. Null when a degree or span count is below 1,
// a span vector is missing, or the grid would exceed maxVertices.
std::unique_ptr<Ov3dmMesh> MeshNurbsSurface(const Ov3dmSurface& surface,
                                            size_t maxVertices = kOvMaxSurfaceGridVertices);

// Copies row Ns-1 onto row 0 (closed[0]) and column Nt-1 onto column 0
// (closed[1]), with normals when the direction is periodic (closed = 2); turns
// the faces along each singular side (0 south, 1 east, 2 north, 3 west) into
// triangles meeting at one pole vertex, then drops unused vertices.
void FixSurfaceMeshSides(Ov3dmMesh& mesh, int Ns, int Nt, const int closed[2], const bool singular[4]);
