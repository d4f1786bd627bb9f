// SPDX-License-Identifier: MIT
// The number of distinct undirected edges of a mesh, counted without building
// its topology: the figure OvMeshTopology's edge list gives, for every mesh
// (unwelded, non-manifold and degenerate facets included).
#pragma once

#include <cstddef>

#include "IOvMesh3d.h"

// Counts the vertex pairs {a, b} that some facet side joins (a side from a
// vertex to itself counts as the edge {a, a}). The sides are bucketed by their
// lower vertex a range of vertices at a time, so the scratch memory stays near
// budgetSides upper-vertex numbers (4 bytes each while vertex numbers fit 32
// bits) plus a count per vertex of the range, whatever the mesh's size; each
// range costs two passes over the facets that hold its sides. The ranges are
// equally wide, so a range holds budgetSides sides on average (more where the
// sides crowd). With more than one range, a first pass notes which vertices
// the sides of each block of facets start from (8 bytes a block of 4096), and
// each range skips the blocks that hold none of its sides.
inline constexpr size_t kEdgeCountBudgetSides = size_t(1) << 20;
size_t CountMeshEdges(const IOvMesh3d& mesh, size_t budgetSides = kEdgeCountBudgetSides);
