// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "OvMesh3d.h"

// Adds triangles to an OvMesh3d exactly as OvMesh3d::AddTriangle does (only
// IsAdmissible triangles, corners welded), for formats that repeat every corner
// once per facet, such as STL. A corner seen before bit for bit takes the vertex
// it got then from an exact-match table instead of the mesh's tolerance search;
// only new bit patterns reach OvMesh3d::AddVertex. Identical points therefore
// still weld, and a point within tolerance of an earlier one gets a vertex
// within tolerance of it.
class OvTriangleWelder
{
public:
    // `expectedTriangles` sizes the table; 0 when unknown (it grows as needed).
    OvTriangleWelder(OvMesh3d& target, size_t expectedTriangles);

    // Adds n triangles in order. Table entries and the mesh's weld cells are
    // fetched ahead of their use.
    void AddTriangles(const OvTriangle3d* triangles, size_t n);

private:
    struct Slot
    {
        uint32_t bits[3];
        uint32_t vertex; // kEmpty: free slot
    };
    static constexpr uint32_t kEmpty = UINT32_MAX;

    static uint64_t HashOf(const OvPoint3d& p);
    bool Contains(const OvPoint3d& p, uint64_t hash) const;
    // The vertex of p: from the table, else from the mesh with p's weld probe.
    size_t VertexOf(const OvPoint3d& p, uint64_t hash, const OvMesh3d::WeldProbe& probe);
    void Grow();

    OvMesh3d& mesh;
    std::vector<Slot> slots; // open addressing, power-of-two size, at most half full
    size_t used = 0;
};
