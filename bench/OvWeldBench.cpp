// SPDX-License-Identifier: MIT
// Loading the benchmark torus (2,000,000 triangles, 6,000,000 corners to weld)
// into an OvMesh3d, against a plain exact-match hash weld of the same corners,
// and the cost of a submesh of the whole mesh. Prints figures; asserts nothing.
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "OvBenchTorus.h"
#include "OvBenchUtil.h"
#include "OvMesh3d.h"
#include "OvSubmesh3d.h"

namespace {

// The baseline: open addressing on the exact bit pattern of the point, with
// vertices and facets in flat vectors. No tolerance, no degeneracy test.
struct ExactWeld
{
    struct Slot
    {
        uint32_t bits[3];
        uint32_t vertex = UINT32_MAX;
    };
    std::vector<Slot> slots;
    std::vector<OvPoint3d> vertices;
    std::vector<uint32_t> corners;

    explicit ExactWeld(size_t expectedVertices)
    {
        size_t size = 1;
        while (size < expectedVertices * 2)
            size *= 2;
        slots.resize(size);
        vertices.reserve(expectedVertices);
    }

    uint32_t Add(const OvPoint3d& p)
    {
        uint32_t bits[3];
        std::memcpy(bits, &p, sizeof bits);
        uint64_t h = (uint64_t(bits[0]) * 0x9E3779B97F4A7C15ULL) ^ (uint64_t(bits[1]) * 0xC2B2AE3D27D4EB4FULL) ^
            (uint64_t(bits[2]) * 0x165667B19E3779F9ULL);
        h ^= h >> 29;
        const size_t mask = slots.size() - 1;
        for (size_t s = h & mask;; s = (s + 1) & mask) {
            Slot& slot = slots[s];
            if (slot.vertex == UINT32_MAX) {
                std::memcpy(slot.bits, bits, sizeof bits);
                slot.vertex = static_cast<uint32_t>(vertices.size());
                vertices.push_back(p);
                return slot.vertex;
            }
            if (std::memcmp(slot.bits, bits, sizeof bits) == 0)
                return slot.vertex;
        }
    }
};

} // namespace

int main()
{
    const size_t rings = 1000, segments = 1000;
    const std::vector<OvTriangle3d> triangles = BenchTorusTriangles(rings, segments);
    std::printf("benchmark torus: %zu triangles, %zu corners\n", triangles.size(), triangles.size() * 3);

    // The machine may be busy: run each side three times, alternating, and take
    // the fastest run of each.
    double baseline = 1e9, load = 1e9, meshMegabytes = 0;
    size_t baselineVertices = 0;
    std::unique_ptr<OvMesh3d> mesh;
    for (int round = 0; round < 3; ++round) {
        baseline = std::min(baseline, BenchSeconds([&] {
                                ExactWeld weld(rings * segments);
                                weld.corners.reserve(triangles.size() * 3);
                                for (const OvTriangle3d& t : triangles)
                                    for (const OvPoint3d& p : t.p)
                                        weld.corners.push_back(weld.Add(p));
                                baselineVertices = weld.vertices.size();
                            }));
        mesh.reset();
        const double heapBefore = BenchHeapMegabytes();
        mesh = std::make_unique<OvMesh3d>();
        load = std::min(load, BenchSeconds([&] {
                            mesh->Reserve(rings * segments, triangles.size());
                            for (const OvTriangle3d& t : triangles)
                                mesh->AddTriangle(t);
                        }));
        meshMegabytes = BenchHeapMegabytes() - heapBefore;
    }

    std::printf("exact hash weld (baseline): %.3f s, %zu vertices\n", baseline, baselineVertices);
    std::printf("OvMesh3d::AddTriangle:      %.3f s, %zu vertices, %zu facets\n", load, mesh->VertexCount(),
                mesh->FacetCount());
    std::printf("ratio to baseline:          %.2fx (goal: at most 1.5x)\n", load / baseline);
    std::printf("memory of the loaded mesh:  %.1f MB (goal: under 200 MB)\n", meshMegabytes);

    // A submesh of the whole mesh next to one pass that copies every facet into a
    // new array (the least a submesh must write).
    double submeshHeap = 0;
    const double pass = BenchSeconds([&] {
        OvChunkedArray<OvFacet> copy;
        copy.Reserve(mesh->FacetCount());
        mesh->Facets().ForEach(0, mesh->FacetCount(), [&](const OvFacet& f) { copy.PushBack(f); });
    });
    const double submesh = BenchSeconds([&] {
        const double before = BenchHeapMegabytes();
        OvSubmesh3d whole(mesh.get());
        whole.Reserve(mesh->FacetCount());
        for (size_t i = 0; i < mesh->FacetCount(); ++i)
            whole.AddParentFacet(i);
        submeshHeap = BenchHeapMegabytes() - before;
    });
    std::printf("one pass copying the facets: %.3f s\n", pass);
    std::printf("submesh of the whole mesh:  %.3f s, %.1f MB\n", submesh, submeshHeap);
    std::printf("peak resident set:          %.1f MB (includes the %.1f MB triangle list)\n",
                BenchStatusMegabytes("VmHWM"), triangles.size() * sizeof(OvTriangle3d) / (1024.0 * 1024.0));
    return 0;
}
