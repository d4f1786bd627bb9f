// SPDX-License-Identifier: MIT
#include "OvMeshEdgeCount.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "OvMesh3d.h"

namespace {

// Distinct values of [first, last): pairwise for the small buckets of a
// well-formed mesh, sorted for the large ones.
template <typename Index> size_t DistinctValues(Index* first, Index* last)
{
    const size_t size = static_cast<size_t>(last - first);
    if (size > 16) {
        std::sort(first, last);
        return static_cast<size_t>(std::unique(first, last) - first);
    }
    size_t distinct = 0;
    for (size_t j = 0; j < size; ++j) {
        size_t i = 0;
        while (i < j && first[i] != first[j])
            ++i;
        distinct += i == j ? 1 : 0;
    }
    return distinct;
}

constexpr size_t kBlockFacets = 4096;

// forEachFacet(first, last, visit) calls visit(facet) for the mesh's facets
// [first, last) in order.
template <typename Index, typename ForEachFacet>
size_t CountEdges(size_t facetCount, size_t vertexCount, const ForEachFacet& forEachFacet, size_t budgetSides)
{
    const size_t sides = 3 * facetCount;
    if (sides == 0)
        return 0;
    // Every corner is below VertexCount() (every mesh keeps that).
    const size_t span = vertexCount;
    const size_t budget = std::max<size_t>(1, budgetSides);
    const size_t ranges = (sides + budget - 1) / budget;
    const size_t rangeSize = std::max<size_t>(1, (span + ranges - 1) / ranges);

    // With several ranges, the lowest and highest lower vertex among the sides
    // of every block of kBlockFacets facets, so that a range skips the blocks
    // that hold none of its sides. A mesh's facets usually run through
    // its vertices in order, so most blocks belong to one range only.
    std::vector<std::pair<Index, Index>> blockLowers;
    if (ranges > 1) {
        blockLowers.resize((facetCount + kBlockFacets - 1) / kBlockFacets);
        for (size_t block = 0; block < blockLowers.size(); ++block) {
            size_t lowest = span, highest = 0;
            const size_t end = std::min(facetCount, (block + 1) * kBlockFacets);
            forEachFacet(block * kBlockFacets, end, [&](const OvFacet& facet) {
                const size_t a = facet.v[0], b = facet.v[1], c = facet.v[2];
                // The lower ends of the three sides are the least corner and the middle one.
                lowest = std::min({lowest, a, b, c});
                highest = std::max(highest, std::max(std::min(a, b), std::min(std::max(a, b), c)));
            });
            blockLowers[block] = {static_cast<Index>(lowest), static_cast<Index>(highest)};
        }
    }

    std::vector<Index> start;
    std::vector<Index> highs;
    size_t edges = 0;
    for (size_t low = 0; low < span; low += rangeSize) {
        const size_t high = std::min(span, low + rangeSize);
        const auto forEachSide = [&](auto&& visit) {
            for (size_t block = 0; block * kBlockFacets < facetCount; ++block) {
                if (!blockLowers.empty() && (blockLowers[block].second < low || blockLowers[block].first >= high))
                    continue;
                const size_t end = std::min(facetCount, (block + 1) * kBlockFacets);
                forEachFacet(block * kBlockFacets, end, [&](const OvFacet& facet) {
                    for (size_t k = 0; k < 3; ++k) {
                        const size_t x = facet.v[k], y = facet.v[(k + 1) % 3];
                        const size_t lower = std::min(x, y);
                        if (lower >= low && lower < high)
                            visit(lower - low, std::max(x, y));
                    }
                });
            }
        };
        // A counting sort of the range's sides by their lower vertex.
        start.assign(high - low + 1, 0);
        forEachSide([&](size_t bucket, size_t) { ++start[bucket + 1]; });
        for (size_t b = 0; b < high - low; ++b)
            start[b + 1] += start[b];
        highs.resize(start.back());
        forEachSide([&](size_t bucket, size_t upper) { highs[start[bucket]++] = static_cast<Index>(upper); });
        // Every bucket's fill position now is the next bucket's start.
        Index begin = 0;
        for (size_t b = 0; b < high - low; ++b) {
            edges += DistinctValues(highs.data() + begin, highs.data() + start[b]);
            begin = start[b];
        }
    }
    return edges;
}

template <typename Index> size_t CountEdges(const IOvMesh3d& mesh, size_t budgetSides)
{
    // A whole mesh's facets are read chunk by chunk, without a call per facet.
    if (const auto* whole = dynamic_cast<const OvMesh3d*>(&mesh)) {
        const auto forEachFacet = [whole](size_t first, size_t last, const auto& visit) {
            whole->Facets().ForEach(first, last, visit);
        };
        return CountEdges<Index>(mesh.FacetCount(), mesh.VertexCount(), forEachFacet, budgetSides);
    }
    const auto forEachFacet = [&mesh](size_t first, size_t last, const auto& visit) {
        for (size_t f = first; f < last; ++f)
            visit(mesh.Facet(f));
    };
    return CountEdges<Index>(mesh.FacetCount(), mesh.VertexCount(), forEachFacet, budgetSides);
}

} // namespace

size_t CountMeshEdges(const IOvMesh3d& mesh, size_t budgetSides)
{
    // Bucket offsets reach 3 * FacetCount() and upper vertices VertexCount().
    constexpr size_t kLimit32 = std::numeric_limits<uint32_t>::max();
    if (mesh.FacetCount() <= kLimit32 / 3 && mesh.VertexCount() <= kLimit32)
        return CountEdges<uint32_t>(mesh, budgetSides);
    return CountEdges<uint64_t>(mesh, budgetSides);
}
