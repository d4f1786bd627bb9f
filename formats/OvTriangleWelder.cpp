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

constexpr size_t kRecentSize = 16384;

size_t RecentSlot(uint64_t hash)
{
    return static_cast<size_t>(hash >> 40) & (kRecentSize - 1);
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
    recent.assign(kRecentSize, Slot {{0, 0, 0}, kEmpty});
    vertexOfPattern.reserve(expectedTriangles / 2);
}

uint64_t OvTriangleWelder::HashOf(const OvPoint3d& p)
{
    uint32_t bits[3];
    std::memcpy(bits, &p, sizeof bits);
    return HashBits(bits);
}

void OvTriangleWelder::AddTriangles(const OvTriangle3d* triangles, size_t n)
{
    single.clear();
    Identify(triangles, n, single);
    Apply(single);
}

void OvTriangleWelder::Identify(const OvTriangle3d* triangles, size_t n, Batch& batch)
{
    // Random table reads dominate; in groups, the table slot of every corner
    // not among the recent patterns is requested from memory before the first
    // one is needed.
    constexpr size_t kGroup = 16;
    constexpr size_t kNotRecent = SIZE_MAX;
    uint64_t hashes[kGroup][3];
    size_t known[kGroup][3];
    batch.corners.reserve(batch.corners.size() + 3 * n);
    for (size_t first = 0; first < n; first += kGroup) {
        const size_t count = std::min(kGroup, n - first);
        const size_t mask = slots.size() - 1;
        for (size_t k = 0; k < count; ++k)
            for (int c = 0; c < 3; ++c) {
                const OvPoint3d& p = triangles[first + k].p[c];
                const uint64_t hash = HashOf(p);
                const Slot& seen = recent[RecentSlot(hash)];
                hashes[k][c] = hash;
                known[k][c] =
                    seen.number != kEmpty && std::memcmp(seen.bits, &p, sizeof seen.bits) == 0 ? seen.number : kRefused;
                if (known[k][c] == kRefused)
                    __builtin_prefetch(&slots[hash & mask]);
            }
        for (size_t k = 0; k < count; ++k) {
            const OvTriangle3d& t = triangles[first + k];
            if (!IsAdmissible(t)) {
                batch.corners.insert(batch.corners.end(), 3, kRefused);
                continue;
            }
            for (int c = 0; c < 3; ++c)
                batch.corners.push_back(known[k][c] != kNotRecent ? known[k][c]
                                                                  : NumberOf(t.p[c], hashes[k][c], batch.newPoints));
        }
    }
}

void OvTriangleWelder::Apply(const Batch& batch)
{
    // The new points in order of their numbers, as they first appeared, so that
    // the mesh numbers its vertices as it would triangle by triangle; probed in
    // groups so that their weld cells load in parallel.
    constexpr size_t kGroup = 16;
    OvMesh3d::WeldProbe probes[kGroup];
    const std::vector<OvPoint3d>& points = batch.newPoints;
    for (size_t first = 0; first < points.size(); first += kGroup) {
        const size_t count = std::min(kGroup, points.size() - first);
        for (size_t k = 0; k < count; ++k)
            probes[k] = mesh.ProbeVertex(points[first + k]);
        for (size_t k = 0; k < count; ++k) {
            const size_t vertex = mesh.AddVertex(points[first + k], probes[k]);
            vertexOfPattern.push_back(vertex == OvNoIndex ? UINT32_MAX : static_cast<uint32_t>(vertex));
        }
    }
    const auto vertexOf = [this](size_t pattern) {
        const uint32_t vertex = vertexOfPattern[pattern];
        return vertex == UINT32_MAX ? OvNoIndex : size_t(vertex);
    };
    const std::vector<size_t>& corners = batch.corners;
    for (size_t i = 0; i + 2 < corners.size(); i += 3)
        if (corners[i] != kRefused)
            mesh.AddFacet({{vertexOf(corners[i]), vertexOf(corners[i + 1]), vertexOf(corners[i + 2])}});
}

size_t OvTriangleWelder::NumberOf(const OvPoint3d& p, uint64_t hash, std::vector<OvPoint3d>& newPoints)
{
    uint32_t bits[3];
    std::memcpy(bits, &p, sizeof bits);
    const size_t mask = slots.size() - 1;
    size_t s = hash & mask;
    for (;; s = (s + 1) & mask) {
        const Slot& slot = slots[s];
        if (slot.number == kEmpty)
            break;
        if (std::memcmp(slot.bits, bits, sizeof bits) == 0) {
            recent[RecentSlot(hash)] = slot;
            return slot.number;
        }
    }
    const size_t number = patterns++;
    newPoints.push_back(p);
    // Numbers that do not fit a slot are not recorded: the pattern then comes
    // back as a new one, and the mesh welds it where it welded the first.
    if (number >= kEmpty)
        return number;
    Slot& slot = slots[s];
    std::memcpy(slot.bits, bits, sizeof bits);
    slot.number = static_cast<uint32_t>(number);
    recent[RecentSlot(hash)] = slot;
    if (++used * 2 > slots.size())
        Grow();
    return number;
}

void OvTriangleWelder::Grow()
{
    std::vector<Slot> old(slots.size() * 2, Slot {{0, 0, 0}, kEmpty});
    old.swap(slots);
    const size_t mask = slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.number == kEmpty)
            continue;
        size_t s = HashBits(slot.bits) & mask;
        while (slots[s].number != kEmpty)
            s = (s + 1) & mask;
        slots[s] = slot;
    }
}
