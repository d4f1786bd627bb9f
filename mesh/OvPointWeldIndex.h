// SPDX-License-Identifier: MIT
// The weld index of OvMesh3d: finds an existing vertex within 1e-6 on every axis
// of a point (the points OvPointLess does not separate).
//
// OvPointLess is not a strict weak order, so an ordered map keyed by it can miss
// an existing vertex (and even an identical one) once vertices lie within the
// tolerance of each other on one axis but not on another. This index instead
// hashes points into grid cells of 1e-4 per axis and looks in the neighbouring
// cell too when a point lies within the tolerance of a cell wall, so a vertex
// within tolerance is always found. Where only one vertex lies within tolerance
// (the ordinary case) the answer equals the ordered map's; where several do, an
// identical one is preferred, else the lowest-numbered one, so identical points
// always weld to the same vertex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "OvChunkedArray.h"
#include "OvMeshTypes.h"

class OvPointWeldIndex
{
public:
    // The vertex of `points` within tolerance of p, or OvNoIndex.
    size_t Find(const OvPoint3d& p, const OvChunkedArray<OvPoint3d>& points) const;
    // Records that vertex `index` (whose point is p) exists. Indices must be
    // inserted in increasing order, each once, and stay below kMaxVertices.
    void Insert(const OvPoint3d& p, size_t index);
    static constexpr size_t kMaxVertices = UINT32_MAX - 1;
    void Clear();
    // Prepares for n vertices in as many cells.
    void Reserve(size_t n);
    size_t Size() const { return next.size(); }

private:
    struct CellKey
    {
        int64_t k[3];
        bool operator==(const CellKey&) const = default;
    };
    // One 16-byte slot per occupied cell. `point` is the point of `head`, the
    // cell's first vertex; the rest of the cell's vertices follow it through
    // `next`. Keeping the point in the slot answers the common case (an identical
    // point) with one memory access, and identifies the cell without storing its
    // key. Vertex numbers are kept in 32 bits: the index serves meshes of up to
    // kMaxVertices vertices (48 GB of points).
    struct Slot
    {
        OvPoint3d point;
        uint32_t head = kFree;
    };
    static constexpr uint32_t kFree = UINT32_MAX;
    static constexpr uint32_t kEnd = UINT32_MAX;

    static CellKey KeyOf(const OvPoint3d& p);
    static uint64_t Hash(const CellKey& key);
    // The slot of the cell, or the free slot where it would go.
    size_t SlotOf(const CellKey& key) const;
    size_t FindInCell(const CellKey& key, const OvPoint3d& p, const OvChunkedArray<OvPoint3d>& points,
                      size_t& nearMatch) const;
    void Grow(size_t size);

    std::vector<Slot> slots;  // open addressing, power-of-two size
    std::vector<uint32_t> next; // per vertex: the next vertex of the same cell, or kEnd
    size_t used = 0;
};
