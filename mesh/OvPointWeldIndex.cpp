// SPDX-License-Identifier: MIT
#include "OvPointWeldIndex.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {

// Cells are 1e-5 wide for coordinates below 2^20 in magnitude. Above that the
// float spacing (at least 0.0625) far exceeds the tolerance, so only identical
// values weld and the key is the value's own bit pattern. NaNs and infinities
// take that road too.
constexpr double kCellsPerUnit = 1e5;
constexpr float kSmallLimit = 1048576.0f;
constexpr int64_t kExactTag = int64_t(1) << 62;
// A point closer than this to a cell wall may have a vertex within the
// tolerance on the other side (slightly more than 1e-6 for rounding).
constexpr double kWallMargin = 1.25e-6;

uint64_t Mix(uint64_t x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

} // namespace

int64_t OvPointWeldIndex::AxisKey(float v)
{
    if (std::fabs(v) < kSmallLimit)
        return static_cast<int64_t>(std::floor(static_cast<double>(v) * kCellsPerUnit));
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return kExactTag | bits;
}

OvPointWeldIndex::CellKey OvPointWeldIndex::KeyOf(const OvPoint3d& p)
{
    return {{AxisKey(p.x), AxisKey(p.y), AxisKey(p.z)}};
}

uint64_t OvPointWeldIndex::Hash(const CellKey& key)
{
    uint64_t h = Mix(static_cast<uint64_t>(key.k[0]));
    h = Mix(h ^ static_cast<uint64_t>(key.k[1]));
    h = Mix(h ^ static_cast<uint64_t>(key.k[2]));
    return h;
}

size_t OvPointWeldIndex::SlotOf(uint64_t hash) const
{
    const size_t mask = slots.size() - 1;
    size_t s = static_cast<size_t>(hash) & mask;
    while (slots[s].head != OvNoIndex && slots[s].hash != hash)
        s = (s + 1) & mask;
    return s;
}

// Scans the vertex list of one cell: returns an identical vertex at once, and
// remembers the first vertex within tolerance in nearMatch.
size_t OvPointWeldIndex::FindInCell(uint64_t hash, const OvPoint3d& p, const OvChunkedArray<OvPoint3d>& points,
                                    size_t& nearMatch) const
{
    for (size_t v = slots[SlotOf(hash)].head; v != OvNoIndex; v = next[v]) {
        const OvPoint3d& q = points.At(v);
        if (q == p)
            return v;
        if (nearMatch == OvNoIndex && OvPointsWeld(p, q))
            nearMatch = v;
    }
    return OvNoIndex;
}

size_t OvPointWeldIndex::Find(const OvPoint3d& p, const OvChunkedArray<OvPoint3d>& points) const
{
    if (used == 0)
        return OvNoIndex;
    const CellKey key = KeyOf(p);
    size_t nearMatch = OvNoIndex;
    const size_t exact = FindInCell(Hash(key), p, points, nearMatch);
    if (exact != OvNoIndex)
        return exact;

    // Neighbouring cells on the axes where p lies close to a cell wall.
    int lo[3], hi[3];
    const float coords[3] = {p.x, p.y, p.z};
    bool anyWall = false;
    for (int a = 0; a < 3; ++a) {
        lo[a] = hi[a] = 0;
        if (!(std::fabs(coords[a]) < kSmallLimit))
            continue;
        const double v = coords[a];
        if (static_cast<int64_t>(std::floor((v - kWallMargin) * kCellsPerUnit)) < key.k[a])
            lo[a] = -1;
        if (static_cast<int64_t>(std::floor((v + kWallMargin) * kCellsPerUnit)) > key.k[a])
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
                    const size_t found = FindInCell(Hash(neighbour), p, points, nearMatch);
                    if (found != OvNoIndex)
                        return found;
                }
    }
    return nearMatch;
}

void OvPointWeldIndex::Insert(const OvPoint3d& p, size_t index)
{
    if ((used + 1) * 4 > slots.size() * 3)
        Grow();
    const uint64_t hash = Hash(KeyOf(p));
    Slot& slot = slots[SlotOf(hash)];
    if (slot.head == OvNoIndex) {
        slot.hash = hash;
        ++used;
    }
    if (next.size() <= index)
        next.resize(index + 1, OvNoIndex);
    next[index] = slot.head;
    slot.head = index;
}

void OvPointWeldIndex::Grow()
{
    std::vector<Slot> old = std::move(slots);
    slots.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
    for (const Slot& s : old)
        if (s.head != OvNoIndex)
            slots[SlotOf(s.hash)] = s;
}

void OvPointWeldIndex::Clear()
{
    slots.clear();
    next.clear();
    used = 0;
}
