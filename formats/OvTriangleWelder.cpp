// SPDX-License-Identifier: MIT
#include "OvTriangleWelder.h"

#include <algorithm>
#include <cstring>

namespace {

uint64_t HashBits(const uint32_t bits[3])
{
    uint64_t h = (uint64_t(bits[0]) * 0x9E3779B97F4A7C15ULL) ^ (uint64_t(bits[1]) * 0xC2B2AE3D27D4EB4FULL) ^
        (uint64_t(bits[2]) * 0x165667B19E3779F9ULL);
    return h ^ (h >> 29);
}

size_t TableSizeFor(size_t entries)
{
    size_t size = 1024;
    while (size < 2 * entries)
        size *= 2;
    return size;
}

} // namespace

OvTriangleWelder::OvTriangleWelder(OvMesh3d& target, size_t expectedTriangles) : mesh(target)
{
    // A closed triangle mesh has about half as many vertices as triangles.
    slots.assign(TableSizeFor(expectedTriangles / 2), Slot {{0, 0, 0}, kEmpty});
}

uint64_t OvTriangleWelder::HashOf(const OvPoint3d& p)
{
    uint32_t bits[3];
    std::memcpy(bits, &p, sizeof bits);
    return HashBits(bits);
}

void OvTriangleWelder::AddTriangles(const OvTriangle3d* triangles, size_t n)
{
    // Random table reads dominate; in groups, every corner's slot is requested
    // from memory before the first one is needed.
    constexpr size_t kGroup = 16;
    uint64_t hashes[kGroup][3];
    OvMesh3d::WeldProbe probes[kGroup][3] = {};
    for (size_t first = 0; first < n; first += kGroup) {
        const size_t count = std::min(kGroup, n - first);
        const size_t mask = slots.size() - 1;
        for (size_t k = 0; k < count; ++k)
            for (int c = 0; c < 3; ++c) {
                hashes[k][c] = HashOf(triangles[first + k].p[c]);
                __builtin_prefetch(&slots[hashes[k][c] & mask]);
            }
        // Corners not in the table go to the mesh's weld index: probing them
        // starts loading their cells too.
        for (size_t k = 0; k < count; ++k)
            for (int c = 0; c < 3; ++c)
                if (!Contains(triangles[first + k].p[c], hashes[k][c]))
                    probes[k][c] = mesh.ProbeVertex(triangles[first + k].p[c]);
        for (size_t k = 0; k < count; ++k) {
            const OvTriangle3d& t = triangles[first + k];
            if (!IsAdmissible(t))
                continue;
            const size_t a = VertexOf(t.p[0], hashes[k][0], probes[k][0]);
            const size_t b = VertexOf(t.p[1], hashes[k][1], probes[k][1]);
            const size_t c = VertexOf(t.p[2], hashes[k][2], probes[k][2]);
            mesh.AddFacet(OvFacet::Of(a, b, c));
        }
    }
}

bool OvTriangleWelder::Contains(const OvPoint3d& p, uint64_t hash) const
{
    uint32_t bits[3];
    std::memcpy(bits, &p, sizeof bits);
    const size_t mask = slots.size() - 1;
    for (size_t s = hash & mask; slots[s].vertex != kEmpty; s = (s + 1) & mask)
        if (std::memcmp(slots[s].bits, bits, sizeof bits) == 0)
            return true;
    return false;
}

size_t OvTriangleWelder::VertexOf(const OvPoint3d& p, uint64_t hash, const OvMesh3d::WeldProbe& probe)
{
    uint32_t bits[3];
    std::memcpy(bits, &p, sizeof bits);
    const size_t mask = slots.size() - 1;
    size_t s = hash & mask;
    for (;; s = (s + 1) & mask) {
        const Slot& slot = slots[s];
        if (slot.vertex == kEmpty)
            break;
        if (std::memcmp(slot.bits, bits, sizeof bits) == 0)
            return slot.vertex;
    }
    // Not in the table: p was not there when its probe was taken either.
    const size_t vertex = mesh.AddVertex(p, probe);
    if (vertex == OvNoIndex || vertex >= kEmpty)
        return vertex;
    Slot& slot = slots[s];
    std::memcpy(slot.bits, bits, sizeof bits);
    slot.vertex = static_cast<uint32_t>(vertex);
    if (++used * 2 > slots.size())
        Grow();
    return vertex;
}

void OvTriangleWelder::Grow()
{
    std::vector<Slot> old(slots.size() * 2, Slot {{0, 0, 0}, kEmpty});
    old.swap(slots);
    const size_t mask = slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.vertex == kEmpty)
            continue;
        size_t s = HashBits(slot.bits) & mask;
        while (slots[s].vertex != kEmpty)
            s = (s + 1) & mask;
        slots[s] = slot;
    }
}
