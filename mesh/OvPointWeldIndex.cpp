// SPDX-License-Identifier: MIT
#include "OvPointWeldIndex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Cells are 1e-4 wide for coordinates below 2^20 in magnitude. Above that the
// float spacing (at least 0.0625) far exceeds the tolerance, so only identical
// values weld and the key is the value's own bit pattern. NaNs and infinities
// take that road too.
constexpr double kCellsPerUnit = 1e4;
constexpr float kSmallLimit = 1048576.0f;
constexpr int64_t kExactTag = int64_t(1) << 62;
// A point closer than this to a cell wall may have a vertex within the
// tolerance on the other side (slightly more than 1e-6 for rounding).
constexpr double kWallMargin = 1.25e-6;
constexpr size_t kFirstSize = 1024;
// Tables from this many slots on (16 MB) are filled in the background.
constexpr size_t kFilledAside = size_t(2) << 20;

bool IsSmall(float v)
{
    return std::fabs(v) < kSmallLimit;
}

// The cell of v along one axis for |v| below kSmallLimit: floor(v *
// kCellsPerUnit), up to rounding right at a cell wall. The offset makes the sum
// positive, so truncation floors it; it costs a few instructions and no branch,
// which keeps many lookups in flight at once. The function only has to be
// monotone and the same everywhere: the wall test below uses it too.
inline int64_t CellOf(double v)
{
    constexpr double kOffset = 1099511627776.0; // 2^40, far beyond |v| * kCellsPerUnit
    return static_cast<int64_t>(v * kCellsPerUnit + kOffset) - static_cast<int64_t>(kOffset);
}

inline int64_t AxisKey(float v)
{
    if (IsSmall(v))
        return CellOf(v);
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return kExactTag | bits;
}

// Growing doubles the table until the load is at most 1/2.
size_t SizeFor(size_t entries, size_t current)
{
    size_t size = current == 0 ? kFirstSize : current;
    while (entries * 2 > size)
        size *= 2;
    return size;
}

} // namespace

inline OvPointWeldIndex::CellKey OvPointWeldIndex::KeyOf(const OvPoint3d& p)
{
    return {{AxisKey(p.x), AxisKey(p.y), AxisKey(p.z)}};
}

inline uint64_t OvPointWeldIndex::Hash(const CellKey& key)
{
    uint64_t h = static_cast<uint64_t>(key.k[0]) * 0x9E3779B97F4A7C15ULL ^
        static_cast<uint64_t>(key.k[1]) * 0xC2B2AE3D27D4EB4FULL ^
        static_cast<uint64_t>(key.k[2]) * 0x165667B19E3779F9ULL;
    h ^= h >> 29;
    h *= 0xD6E8FEB86659FD93ULL;
    h ^= h >> 32;
    return h;
}

size_t OvPointWeldIndex::SlotOf(const CellKey& key, uint64_t hash, const OvChunkedArray<OvPoint3d>& points) const
{
    const uint32_t tag = TagOf(hash);
    size_t s = HomeOf(hash);
    while (slots[s].head != kFree && !(slots[s].tag == tag && KeyOf(points.At(slots[s].head)) == key))
        s = NextSlot(s);
    return s;
}

namespace {

// The walls of p's cell (key) that p lies within the tolerance of, as in Probe.
uint32_t WallsNear(const OvPoint3d& p, const int64_t key[3])
{
    const float coords[3] = {p.x, p.y, p.z};
    uint32_t walls = 0;
    for (int a = 0; a < 3; ++a) {
        if (!IsSmall(coords[a]))
            continue;
        const double v = coords[a];
        if (CellOf(v - kWallMargin) < key[a])
            walls |= 1u << (2 * a);
        if (CellOf(v + kWallMargin) > key[a])
            walls |= 2u << (2 * a);
    }
    return walls;
}

// Calls visit(dx, dy, dz) for the offset of every neighbouring cell across the
// walls.
template <typename Visit> void ForEachNeighbour(uint32_t walls, Visit&& visit)
{
    int lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = (walls >> (2 * a)) & 1u ? -1 : 0;
        hi[a] = (walls >> (2 * a)) & 2u ? 1 : 0;
    }
    for (int dx = lo[0]; dx <= hi[0]; ++dx)
        for (int dy = lo[1]; dy <= hi[1]; ++dy)
            for (int dz = lo[2]; dz <= hi[2]; ++dz)
                if (dx != 0 || dy != 0 || dz != 0)
                    visit(int64_t(dx), int64_t(dy), int64_t(dz));
}

} // namespace

// Always inlined: a call that only prefetches would count as having no effect
// and be dropped.
[[gnu::always_inline]] inline void OvPointWeldIndex::PrefetchHome(uint64_t hash) const
{
    // A search that starts in the last slots of a cache line may go on into
    // the next line.
    const size_t home = HomeOf(hash);
    __builtin_prefetch(&slots[home]);
    if ((reinterpret_cast<uintptr_t>(&slots[home]) & 63) >= 64 - 2 * sizeof(Slot))
        __builtin_prefetch(&slots[home + 2 < slots.size() ? home + 2 : 0]);
}

OvPointWeldIndex::Probe OvPointWeldIndex::Prepare(const OvPoint3d& p) const
{
    const CellKey key = KeyOf(p);
    const Probe probe {{key.k[0], key.k[1], key.k[2]}, Hash(key), WallsNear(p, key.k)};
    if (!slots.empty()) {
        PrefetchHome(probe.hash);
        if (probe.walls != 0)
            ForEachNeighbour(probe.walls, [&](int64_t dx, int64_t dy, int64_t dz) {
                PrefetchHome(Hash({{key.k[0] + dx, key.k[1] + dy, key.k[2] + dz}}));
            });
    }
    return probe;
}

// The lowest-numbered vertex of the cell within tolerance of p when lower than
// nearMatch, else nearMatch. The lowest number keeps the answer independent of
// the order in which cells are searched.
size_t OvPointWeldIndex::NearestInCell(const Slot& cell, const OvPoint3d& p, const OvChunkedArray<OvPoint3d>& points,
                                       size_t nearMatch) const
{
    for (uint32_t v = cell.head; v != kFree; v = next[v])
        if (v < nearMatch && OvPointsWeld(p, points.At(v)))
            nearMatch = v;
    return nearMatch;
}

// Searches the neighbouring cells across the walls p lies close to.
size_t OvPointWeldIndex::NearestInNeighbours(const CellKey& key, uint32_t walls, const OvPoint3d& p,
                                             const OvChunkedArray<OvPoint3d>& points, size_t nearMatch) const
{
    if (walls == 0)
        return nearMatch;
    ForEachNeighbour(walls, [&](int64_t dx, int64_t dy, int64_t dz) {
        const CellKey neighbour {{key.k[0] + dx, key.k[1] + dy, key.k[2] + dz}};
        const Slot& cell = slots[SlotOf(neighbour, Hash(neighbour), points)];
        if (cell.head != kFree)
            nearMatch = NearestInCell(cell, p, points, nearMatch);
    });
    return nearMatch;
}

size_t OvPointWeldIndex::Weld(const OvPoint3d& p, const Probe& probe, size_t newIndex,
                              const OvChunkedArray<OvPoint3d>& points)
{
    if (slots.empty())
        Grow(SizeFor(1, 0), points);
    const CellKey key {{probe.key[0], probe.key[1], probe.key[2]}};
    const uint64_t hash = probe.hash;
    const Slot& home = slots[HomeOf(hash)];
    if (home.head != kFree && home.tag == TagOf(hash) && points.At(home.head) == p)
        return home.head; // the common case: a repeated point, first in its cell
    size_t at = SlotOf(key, hash, points);
    size_t nearMatch = OvNoIndex;
    if (slots[at].head != kFree) {
        for (uint32_t v = slots[at].head; v != kFree; v = next[v])
            if (points.At(v) == p)
                return v;
        nearMatch = NearestInCell(slots[at], p, points, OvNoIndex);
    }
    nearMatch = NearestInNeighbours(key, probe.walls, p, points, nearMatch);
    if (nearMatch != OvNoIndex)
        return nearMatch;

    const uint32_t vertex = static_cast<uint32_t>(newIndex);
    if (next.size() <= newIndex)
        next.resize(newIndex + 1, kFree);
    if (slots[at].head == kFree) {
        // A new cell: the table grows first if it would be more than half full
        // (so a table reserved for n cells takes n without growing).
        if ((used + 1) * 2 > slots.size()) {
            Grow(SizeFor(used + 1, slots.size()), points);
            at = SlotOf(key, hash, points);
        }
        slots[at].head = vertex;
        slots[at].tag = TagOf(hash);
        ++used;
    } else {
        // The head stays the cell's first vertex.
        Slot& cell = slots[at];
        next[vertex] = next[cell.head];
        next[cell.head] = vertex;
    }
    return newIndex;
}

OvPointWeldIndex::Table OvPointWeldIndex::FreeTable(size_t size)
{
    if (filling) {
        filling->filler.Wait();
        Table table = std::move(filling->table);
        filling.reset();
        // The table is empty when the filler found no memory.
        if (table.size() >= size)
            return table;
    }
    return Table(size, Slot {});
}

void OvPointWeldIndex::Grow(size_t size, const OvChunkedArray<OvPoint3d>& points)
{
    MoveInto(FreeTable(size), points);
}

void OvPointWeldIndex::MoveInto(Table table, const OvChunkedArray<OvPoint3d>& points)
{
    auto old = std::move(slots);
    slots = std::move(table);
    const size_t size = slots.size();
    // Up to 2^32 slots the tag places a slot; a larger table takes the hash
    // again from the head's point.
    const bool tagPlaces = size <= kTagPlaces;
    for (const Slot& c : old) {
        if (c.head == kFree)
            continue;
        // Cells are distinct: only a free slot is needed.
        size_t s =
            tagPlaces ? static_cast<size_t>((uint64_t(c.tag) * size) >> 32) : HomeOf(Hash(KeyOf(points.At(c.head))));
        while (slots[s].head != kFree)
            s = NextSlot(s);
        slots[s] = c;
    }
}

void OvPointWeldIndex::Reserve(size_t n, const OvChunkedArray<OvPoint3d>& points)
{
    // Exactly half full at n entries.
    const size_t size = std::max(kFirstSize, 2 * n);
    if (size > slots.size()) {
        const bool aside = size >= kFilledAside && !filling && size / 8 > slots.size();
        if (aside) {
            // The small table first: its pages are faulted in before the
            // filler's compete with them.
            MoveInto(Table(size / 8, Slot {}), points);
            // Without a thread from the budget the table is filled here.
            auto started = std::make_unique<Filling>();
            Table* table = &started->table;
            if (started->filler.Reserve(1) == 1 && started->filler.Start([table, size](size_t) {
                    try {
                        table->assign(size, Slot {});
                    } catch (const std::bad_alloc&) {
                        // Left empty: the table is allocated again when needed.
                    }
                }) == 1)
                filling = std::move(started);
        }
        if (!aside || !filling)
            Grow(size, points);
    }
    next.reserve(n);
}

void OvPointWeldIndex::Clear()
{
    filling.reset();
    slots.clear();
    used = 0;
    next.clear();
}
