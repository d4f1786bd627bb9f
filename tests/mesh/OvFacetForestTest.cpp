// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "OvFacetForest.h"

namespace {

using Parts = std::vector<std::vector<size_t>>;

// One forest scenario: its size, the joins applied in order, and the parts expected afterwards.
struct JoinCase
{
    const char* name;
    // Number of facets in the forest; the facets are numbered 0 to facets - 1.
    size_t facets;
    // Applied to Join in list order; pairs may repeat a join already made or join a facet to
    // itself, as with {3, 3}.
    std::vector<std::pair<size_t, size_t>> joins;
    // Each part is listed ascending and the parts by their lowest facet, so part.front() is what
    // Find must return for every member.
    Parts parts;
};

// Whatever order the joins come in, every facet finds its part's lowest facet,
// and the parts come lowest facet first with their facets ascending.
TEST(OvFacetForest, PartsComeLowestFirstWhateverTheJoinOrder)
{
    const std::vector<JoinCase> cases = {
        {"no joins", 3, {}, {{0}, {1}, {2}}},
        {"chain from the top down", 5, {{4, 3}, {3, 2}, {2, 1}, {1, 0}}, {{0, 1, 2, 3, 4}}},
        {"chain from the bottom up", 5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, {{0, 1, 2, 3, 4}}},
        {"interleaved parts", 6, {{5, 1}, {4, 0}, {2, 4}, {3, 5}}, {{0, 2, 4}, {1, 3, 5}}},
        {"lowest facet joined last", 5, {{4, 3}, {2, 4}, {3, 1}}, {{0}, {1, 2, 3, 4}}},
        {"joins within one part again", 4, {{3, 2}, {2, 0}, {0, 3}, {3, 3}, {2, 3}}, {{0, 2, 3}, {1}}},
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(c.name);
        OvFacetForest<uint32_t> forest(c.facets);
        for (const auto& [f, g] : c.joins)
            forest.Join(f, g);
        // Every facet of a part, the lowest included, must map to that part's lowest facet, e.g.
        // facet 4 in {0, 2, 4} gives 0.
        for (const std::vector<size_t>& part : c.parts)
            for (const size_t f : part)
                EXPECT_EQ(forest.Find(f), part.front()) << "facet " << f;
        EXPECT_EQ(forest.TakeParts(), c.parts);
    }
}

} // namespace
