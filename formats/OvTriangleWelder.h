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
//
// The work comes in two stages that may run on two threads, one after the other
// for each batch: Identify numbers the corners by their bit patterns (it uses
// the exact-match table only), Apply welds the new patterns and adds the facets
// (it uses the mesh only).
class OvTriangleWelder
{
public:
    // A batch of triangles as Identify leaves it for Apply.
    struct Batch
    {
        // Three per triangle: the number of the corner's bit pattern (patterns
        // are numbered in order of first appearance), or kRefused three times
        // for a triangle that is not IsAdmissible.
        std::vector<size_t> corners;
        // The patterns first seen in this batch, in the order of their numbers.
        std::vector<OvPoint3d> newPoints;
        void clear()
        {
            corners.clear();
            newPoints.clear();
        }
    };
    static constexpr size_t kRefused = SIZE_MAX;

    // `expectedTriangles` sizes the table; 0 when unknown (it grows as needed).
    OvTriangleWelder(OvMesh3d& target, size_t expectedTriangles);

    // Adds n triangles in order: Identify, then Apply, on the caller's thread.
    void AddTriangles(const OvTriangle3d* triangles, size_t n);
    // Appends n triangles to `batch` (table entries are fetched ahead of use).
    void Identify(const OvTriangle3d* triangles, size_t n, Batch& batch);
    // Welds the batch's new points, then adds its facets. Batches must come in
    // the order Identify made them.
    void Apply(const Batch& batch);

private:
    struct Slot
    {
        uint32_t bits[3];
        uint32_t number; // kEmpty: free slot
    };
    static constexpr uint32_t kEmpty = UINT32_MAX;

    static uint64_t HashOf(const OvPoint3d& p);
    // The number of p's bit pattern, a new one (p goes to newPoints) when unseen.
    size_t NumberOf(const OvPoint3d& p, uint64_t hash, std::vector<OvPoint3d>& newPoints);
    void Grow();

    OvMesh3d& mesh;
    // Identify's: the exact-match table (open addressing, power-of-two size, at
    // most half full) with its count of used slots, the number the next new
    // pattern gets, and the patterns met last, by hash (direct-mapped): a corner
    // that repeats one of them, as neighbouring facets do, is answered without
    // the table.
    std::vector<Slot> slots;
    size_t used = 0;
    size_t patterns = 0;
    std::vector<Slot> recent;
    // Apply's: the mesh vertex of every pattern (OvNoIndex as UINT32_MAX).
    std::vector<uint32_t> vertexOfPattern;
    Batch single; // AddTriangles's batch
};
