// SPDX-License-Identifier: MIT
// The weld index of OvMesh3d: finds the vertex a point welds to, i.e. an existing
// vertex within 1e-6 on every axis (the points OvPointLess does not separate).
//
// OvPointLess is not a strict weak order, so an ordered map keyed by it can miss
// an existing vertex (even an identical one) once vertices lie within the
// tolerance of each other on one axis but not on another. This index hashes
// points into grid cells 1e-4 wide per axis instead, and searches the
// neighbouring cell too on an axis where a point lies within the tolerance of a
// cell wall, so a vertex within tolerance is always found. Where one vertex lies
// within tolerance (the ordinary case) the answer equals the ordered map's; where
// several do, an identical one is taken, else the lowest-numbered one, so that
// identical points always weld to the same vertex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "OvChunkedArray.h"
#include "OvHugePageAllocator.h"
#include "OvMeshTypes.h"
#include "OvParallel.h"

class OvPointWeldIndex
{
public:
    // Vertex numbers are kept in 32 bits: the index serves meshes of up to
    // kMaxVertices vertices (48 GB of points).
    static constexpr size_t kMaxVertices = UINT32_MAX - 1;

    // Where a point's search starts: its cell, the cell's hash, and the cell
    // walls p lies within the tolerance of (bit 2a: the lower wall on axis a,
    // bit 2a + 1: the upper one), whose neighbouring cells are searched too.
    struct Probe
    {
        int64_t key[3];
        uint64_t hash;
        uint32_t walls;
    };
    // The probe of p. It also starts loading p's slots into the cache (those of
    // the neighbouring cells included), so that the lookups of several points
    // overlap rather than wait one by one.
    Probe Prepare(const OvPoint3d& p) const;

    // The vertex of `points` that p welds to. When there is none, p is recorded
    // as vertex `newIndex` (the caller appends it to `points`; new indices come in
    // increasing order and stay below kMaxVertices) and newIndex is returned.
    // `points` are the vertices recorded so far, unchanged since.
    size_t Weld(const OvPoint3d& p, size_t newIndex, const OvChunkedArray<OvPoint3d>& points)
    {
        return Weld(p, Prepare(p), newIndex, points);
    }
    size_t Weld(const OvPoint3d& p, const Probe& probe, size_t newIndex, const OvChunkedArray<OvPoint3d>& points);
    // Prepares for n vertices; `points` as for Weld. A table for 2^20 vertices
    // or more is filled on a thread of its own while the index works in a
    // table an eighth of its size, whose cells move into it when that is full.
    void Reserve(size_t n, const OvChunkedArray<OvPoint3d>& points);
    void Clear();

private:
    static constexpr uint32_t kFree = UINT32_MAX;

    // One 8-byte slot per occupied cell: the cell's first vertex `head` (further
    // vertices of the cell follow `next`) and the upper half of the cell's hash.
    // The cell itself is that of the head's point, read from the mesh's points:
    // the index keeps no copy of them. The tag passes over other cells without
    // reading their points, and it places the slot when the table grows: a
    // slot's position is the top bits of the hash.
    struct Slot
    {
        uint32_t head = kFree;
        uint32_t tag = 0;
    };
    struct CellKey
    {
        int64_t k[3];
        bool operator==(const CellKey&) const = default;
    };

    static inline CellKey KeyOf(const OvPoint3d& p);
    static inline uint64_t Hash(const CellKey& key);
    static uint32_t TagOf(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }
    // The hash scaled to the table (of any size): up to 2^32 slots from the
    // tag alone, so that growing the table places a slot by its tag.
    size_t HomeOf(uint64_t hash) const
    {
        const size_t size = slots.size();
        if (size <= kTagPlaces)
            return static_cast<size_t>((uint64_t(TagOf(hash)) * size) >> 32);
        return static_cast<size_t>((static_cast<unsigned __int128>(hash) * size) >> 64);
    }
    size_t NextSlot(size_t s) const { return s + 1 == slots.size() ? 0 : s + 1; }
    // The slot of the cell, or the free slot where it would go.
    size_t SlotOf(const CellKey& key, uint64_t hash, const OvChunkedArray<OvPoint3d>& points) const;
    size_t NearestInCell(const Slot& cell, const OvPoint3d& p, const OvChunkedArray<OvPoint3d>& points,
                         size_t nearMatch) const;
    size_t NearestInNeighbours(const CellKey& key, uint32_t walls, const OvPoint3d& p,
                               const OvChunkedArray<OvPoint3d>& points, size_t nearMatch) const;
    // Starts loading the slots where the search for the cell with this hash
    // begins.
    void PrefetchHome(uint64_t hash) const;
    using Table = OvHugePageVector<Slot>;
    // Moves the cells into a table of at least `size` slots.
    void Grow(size_t size, const OvChunkedArray<OvPoint3d>& points);
    // Moves the cells into `table`, whose slots are free.
    void MoveInto(Table table, const OvChunkedArray<OvPoint3d>& points);
    // A table of at least `size` free slots: the one filled in the background
    // when it is large enough (else it is dropped), or a new one.
    Table FreeTable(size_t size);

    static constexpr size_t kTagPlaces = size_t(1) << 32;

    // A table being filled with free slots on its own thread. The first
    // writes to a large block are slow (page faults, 0.1 to 2 ms per MB), and
    // the first eighth of a read needs no more than an eighth of the table.
    struct Filling
    {
        Table table;
        OvHelperThreads filler; // declared last: it ends before the table
    };
    std::unique_ptr<Filling> filling;

    // Open addressing, at most half full. Reserve sizes the table for its count
    // exactly (any size, not the next power of two), so that the memory per
    // vertex is the same for every mesh that was reserved for.
    OvHugePageVector<Slot> slots;
    size_t used = 0;
    std::vector<uint32_t> next; // per vertex: the next vertex of its cell, or kFree
};
