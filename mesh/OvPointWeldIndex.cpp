// SPDX-License-Identifier: MIT
#include "OvPointWeldIndex.h"

#include <cmath>
#include <cstring>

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

bool IsSmall(float v)
{
    return std::fabs(v) < kSmallLimit;
}

// floor(v * kCellsPerUnit) for |v| below kSmallLimit, without a libm call.
int64_t CellOf(double v)
{
    const double scaled = v * kCellsPerUnit;
    const int64_t truncated = static_cast<int64_t>(scaled);
    return truncated - (scaled < static_cast<double>(truncated) ? 1 : 0);
}

int64_t AxisKey(float v)
{
    if (IsSmall(v))
        return CellOf(v);
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return kExactTag | bits;
}

} // namespace

OvPointWeldIndex::CellKey OvPointWeldIndex::KeyOf(const OvPoint3d& p)
{
    return {{AxisKey(p.x), AxisKey(p.y), AxisKey(p.z)}};
}

uint64_t OvPointWeldIndex::Hash(const CellKey& key)
{
    uint64_t h = static_cast<uint64_t>(key.k[0]) * 0x9E3779B97F4A7C15ULL +
                 static_cast<uint64_t>(key.k[1]) * 0xC2B2AE3D27D4EB4FULL +
                 static_cast<uint64_t>(key.k[2]) * 0x165667B19E3779F9ULL;
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ULL;
    h ^= h >> 32;
    return h;
}

size_t OvPointWeldIndex::SlotOf(const CellKey& key) const
{
    const size_t mask = slots.size() - 1;
    size_t s = static_cast<size_t>(Hash(key)) & mask;
    while (slots[s].head != kFree && !(KeyOf(slots[s].point) == key))
        s = (s + 1) & mask;
    return s;
}

// Scans the vertices of one cell: returns an identical vertex at once, and keeps
// the lowest-numbered vertex within tolerance in nearMatch. Taking the lowest
// number makes the answer for a point stable as vertices are added.
size_t OvPointWeldIndex::FindInCell(const CellKey& key, const OvPoint3d& p, const OvChunkedArray<OvPoint3d>& points,
                                    size_t& nearMatch) const
{
    const Slot& slot = slots[SlotOf(key)];
    if (slot.head == kFree)
        return OvNoIndex;
    for (uint32_t v = slot.head; v != kEnd; v = next[v]) {
        const OvPoint3d& q = v == slot.head ? slot.point : points.At(v);
        if (q == p)
            return v;
        if (v < nearMatch && OvPointsWeld(p, q))
            nearMatch = v;
    }
    return OvNoIndex;
}

size_t OvPointWeldIndex::Find(const OvPoint3d& p, const OvChunkedArray<OvPoint3d>& points) const
{
    if (used == 0)
        return OvNoIndex;
    const CellKey key = KeyOf(p);
    // The common case first: the cell's first vertex is the point itself.
    const size_t home = static_cast<size_t>(Hash(key)) & (slots.size() - 1);
    if (slots[home].head != kFree && slots[home].point == p)
        return slots[home].head;

    size_t nearMatch = OvNoIndex;
    const size_t exact = FindInCell(key, p, points, nearMatch);
    if (exact != OvNoIndex)
        return exact;

    // Neighbouring cells on the axes where p lies close to a cell wall.
    int lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    const float coords[3] = {p.x, p.y, p.z};
    bool anyWall = false;
    for (int a = 0; a < 3; ++a) {
        if (!IsSmall(coords[a]))
            continue;
        const double v = coords[a];
        if (CellOf(v - kWallMargin) < key.k[a])
            lo[a] = -1;
        if (CellOf(v + kWallMargin) > key.k[a])
            hi[a] = 1;
        anyWall = anyWall || lo[a] != 0 || hi[a] != 0;
    }
    if (anyWall) {
        for (int dx = lo[0]; dx <= hi[0]; ++dx)
            for (int dy = lo[1]; dy <= hi[1]; ++dy)
                for (int dz = lo[2]; dz <= hi[2]; ++dz) {
                    if (dx == 0 && dy == 0 && dz == 0)
                        continue;
                    const CellKey neighbour{{key.k[0] + dx, key.k[1] + dy, key.k[2] + dz}};
                    const size_t found = FindInCell(neighbour, p, points, nearMatch);
                    if (found != OvNoIndex)
                        return found;
                }
    }
    return nearMatch;
}

void OvPointWeldIndex::Insert(const OvPoint3d& p, size_t index)
{
    if ((used + 1) * 2 > slots.size())
        Grow(slots.empty() ? 1024 : slots.size() * 2);
    if (next.size() <= index)
        next.resize(index + 1, kEnd);
    Slot& slot = slots[SlotOf(KeyOf(p))];
    if (slot.head == kFree) {
        slot.point = p;
        slot.head = static_cast<uint32_t>(index);
        ++used;
    } else {
        // The head stays the cell's first vertex (its point is in the slot).
        next[index] = next[slot.head];
        next[slot.head] = static_cast<uint32_t>(index);
    }
}

void OvPointWeldIndex::Reserve(size_t n)
{
    size_t size = slots.empty() ? 1024 : slots.size();
    while (n * 2 > size)
        size *= 2;
    if (size > slots.size())
        Grow(size);
    next.reserve(n);
}

void OvPointWeldIndex::Grow(size_t size)
{
    std::vector<Slot> old = std::move(slots);
    slots.assign(size, Slot{});
    const size_t mask = slots.size() - 1;
    for (const Slot& s : old) {
        if (s.head == kFree)
            continue;
        // Every cell is distinct: only a free slot is needed.
        size_t t = static_cast<size_t>(Hash(KeyOf(s.point))) & mask;
        while (slots[t].head != kFree)
            t = (t + 1) & mask;
        slots[t] = s;
    }
}

void OvPointWeldIndex::Clear()
{
    slots.clear();
    next.clear();
    used = 0;
}
