// SPDX-License-Identifier: MIT
#include "OvTriangleWelder.h"

#include <cstring>

namespace {

// 256 KB: the patterns of a few thousand facets, more than the distance at
// which neighbouring facets of common files meet again.
constexpr size_t kRecentSize = 16384;

size_t RecentSlot(const uint32_t bits[3])
{
    const uint64_t h = (uint64_t(bits[0]) * 0x9E3779B97F4A7C15ULL) ^ (uint64_t(bits[1]) * 0xC2B2AE3D27D4EB4FULL) ^
        (uint64_t(bits[2]) * 0x165667B19E3779F9ULL);
    return static_cast<size_t>(h >> 40) & (kRecentSize - 1);
}

} // namespace

OvTriangleWelder::OvTriangleWelder(OvMesh3d& target) : mesh(target), recent(kRecentSize, Slot {{0, 0, 0}, kEmpty}) {}

void OvTriangleWelder::Reserve(size_t n)
{
    vertexOfPattern.reserve(vertexOfPattern.size() + 3 * n);
}

void OvTriangleWelder::AddTriangles(const OvTriangle3d* triangles, size_t n)
{
    single.clear();
    Identify(triangles, n, single);
    Apply(single);
}

void OvTriangleWelder::Identify(const OvTriangle3d* triangles, size_t n, Batch& batch)
{
    batch.corners.reserve(batch.corners.size() + 3 * n);
    for (size_t i = 0; i < n; ++i) {
        const OvTriangle3d& t = triangles[i];
        if (!IsAdmissible(t)) {
            batch.corners.insert(batch.corners.end(), 3, kRefused);
            continue;
        }
        for (const OvPoint3d& p : t.p) {
            uint32_t bits[3];
            std::memcpy(bits, &p, sizeof bits);
            Slot& slot = recent[RecentSlot(bits)];
            if (slot.number != kEmpty && std::memcmp(slot.bits, bits, sizeof bits) == 0) {
                batch.corners.push_back(slot.number);
                continue;
            }
            const size_t number = patterns++;
            batch.newPoints.push_back(p);
            batch.corners.push_back(number);
            // A number that does not fit a slot is not kept: the pattern then
            // comes again as a new one.
            if (number < kEmpty) {
                std::memcpy(slot.bits, bits, sizeof bits);
                slot.number = static_cast<uint32_t>(number);
            }
        }
    }
}

void OvTriangleWelder::Apply(const Batch& batch)
{
    // The new points in order of their numbers, as they first appeared, so that
    // the mesh numbers its vertices as it would triangle by triangle.
    mesh.AddVertices(batch.newPoints.data(), batch.newPoints.size(),
                     [this](size_t vertex) { vertexOfPattern.push_back(ToIndex32(vertex)); });
    const std::vector<size_t>& corners = batch.corners;
    for (size_t i = 0; i + 2 < corners.size(); i += 3)
        if (corners[i] != kRefused)
            mesh.AddFacet(
                {{vertexOfPattern[corners[i]], vertexOfPattern[corners[i + 1]], vertexOfPattern[corners[i + 2]]}});
}
