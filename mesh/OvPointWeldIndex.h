// SPDX-License-Identifier: MIT
// The weld index of OvMesh3d: finds an existing vertex within 1e-6 on every axis
// of a point (the points OvPointLess does not separate).
//
// OvPointLess is not a strict weak order, so an ordered map keyed by it can miss
// an existing vertex (and even an identical one) once vertices lie within the
// tolerance of each other on one axis but not on another. This index instead
// hashes points into grid cells of 1e-5 per axis and looks in the neighbouring
// cell too when a point lies within the tolerance of a cell wall, so a vertex
// within tolerance is always found and identical points always weld. Where only
// one vertex lies within tolerance (the ordinary case) the answer equals the
// ordered map's; where several do, the identical one is preferred, else the first
// found.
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
    // inserted in increasing order, each once.
    void Insert(const OvPoint3d& p, size_t index);
    void Clear();
    size_t Size() const { return next.size(); }

private:
    struct CellKey
    {
        int64_t k[3];
    };
    struct Slot
    {
        uint64_t hash = 0;
        size_t head = OvNoIndex; // first vertex of the cell, OvNoIndex when the slot is free
    };

    static int64_t AxisKey(float v);
    static CellKey KeyOf(const OvPoint3d& p);
    static uint64_t Hash(const CellKey& key);
    size_t SlotOf(uint64_t hash) const;
    size_t FindInCell(uint64_t hash, const OvPoint3d& p, const OvChunkedArray<OvPoint3d>& points,
                      size_t& nearMatch) const;
    void Grow();

    std::vector<Slot> slots;  // open addressing, power-of-two size
    std::vector<size_t> next; // per vertex: the next vertex of the same cell list
    size_t used = 0;
};
