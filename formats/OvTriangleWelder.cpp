// SPDX-License-Identifier: MIT
#include "OvTriangleWelder.h"

#include <cstring>

namespace {

// 256 KB: the patterns of a few thousand facets, more than the distance at
// which neighbouring facets of common files meet again. Four slots per hash
// value keep that many patterns without one pushing out another that came
// shortly before (a mesh whose rows are thousands of facets long would
// otherwise meet a fifth of its points again as new patterns).
constexpr size_t kRecentSets = 4096;

size_t RecentSet(const uint32_t bits[3])
{
    const uint64_t h = (uint64_t(bits[0]) * 0x9E3779B97F4A7C15ULL) ^ (uint64_t(bits[1]) * 0xC2B2AE3D27D4EB4FULL) ^
        (uint64_t(bits[2]) * 0x165667B19E3779F9ULL);
    return static_cast<size_t>(h >> 40) & (kRecentSets - 1);
}

} // namespace

OvTriangleWelder::OvTriangleWelder(OvMesh3d& target) : mesh(target), recent(kRecentSets)
{
    for (Set& set : recent)
        for (Slot& slot : set.ways)
            slot = {{0, 0, 0}, kEmpty};
}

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
            Slot* const ways = recent[RecentSet(bits)].ways;
            const Slot* found = nullptr;
            for (size_t w = 0; w < 4 && found == nullptr; ++w)
                if (ways[w].number != kEmpty && std::memcmp(ways[w].bits, bits, sizeof bits) == 0)
                    found = &ways[w];
            if (found != nullptr) {
                batch.corners.push_back(found->number);
                continue;
            }
            const size_t number = patterns++;
            batch.newPoints.push_back(p);
            batch.corners.push_back(number);
            // A number that does not fit a slot is not kept: the pattern then
            // comes again as a new one.
            if (number < kEmpty) {
                ways[3] = ways[2];
                ways[2] = ways[1];
                ways[1] = ways[0];
                std::memcpy(ways[0].bits, bits, sizeof bits);
                ways[0].number = static_cast<uint32_t>(number);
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
