// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "OvFacetForest.h"

namespace {

using Parts = std::vector<std::vector<size_t>>;

struct JoinCase
{
    const char* name;
    size_t facets;
    std::vector<std::pair<size_t, size_t>> joins;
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
            EXPECT_TRUE(forest.Join(f, g));
        for (const std::vector<size_t>& part : c.parts)
            for (const size_t f : part)
                EXPECT_EQ(forest.Find(f), part.front()) << "facet " << f;
        EXPECT_EQ(forest.TakeParts(), c.parts);
    }
}

struct ParityJoin
{
    size_t f, g;
    uint8_t opposite;
    bool accepted;
};

struct ParityCase
{
    const char* name;
    size_t facets;
    std::vector<ParityJoin> joins;
    std::vector<size_t> part; // per facet
    std::vector<uint8_t> parity; // per facet, relative to its part's lowest facet
};

// Joins as alike or opposite: a join the earlier ones agree with is accepted
// and changes nothing, one they contradict is refused and changes nothing, and
// every facet ends with its parity relative to its part's lowest facet.
TEST(OvFacetForest, ParitiesFollowConsistentJoinsAndRefuseContradictions)
{
    const std::vector<ParityCase> cases = {
        {"even cycle", 3, {{0, 1, 1, true}, {1, 2, 1, true}, {0, 2, 0, true}}, {0, 0, 0}, {0, 1, 0}},
        {"odd cycle", 3, {{0, 1, 1, true}, {1, 2, 1, true}, {2, 0, 1, false}}, {0, 0, 0}, {0, 1, 0}},
        {"trees joined at opposite facets",
         5,
         {{2, 3, 1, true}, {0, 1, 0, true}, {3, 1, 1, true}, {2, 0, 1, false}, {2, 1, 0, true}},
         {0, 0, 0, 0, 1},
         {0, 0, 0, 1, 0}},
        {"long chain from the top down",
         6,
         {{5, 4, 1, true},
          {4, 3, 1, true},
          {3, 2, 1, true},
          {2, 1, 1, true},
          {1, 0, 1, true},
          {5, 0, 1, true},
          {5, 1, 1, false},
          {4, 2, 0, true}},
         {0, 0, 0, 0, 0, 0},
         {0, 1, 0, 1, 0, 1}},
    };
    for (const ParityCase& c : cases) {
        SCOPED_TRACE(c.name);
        OvParityForest<uint32_t> forest(c.facets);
        for (const ParityJoin& join : c.joins)
            EXPECT_EQ(forest.Join(join.f, join.g, join.opposite), join.accepted) << "join " << join.f << ", " << join.g;
        for (size_t f = 0; f < c.facets; ++f) {
            const auto [root, parity] = forest.FindWithParity(f);
            EXPECT_EQ(parity, c.parity[f]) << "facet " << f;
            EXPECT_LE(root, f);
        }
        std::vector<size_t> part, visited;
        std::vector<uint8_t> parity;
        size_t parts = 0;
        forest.NumberParts([&parts] { return parts++; },
                           [&](size_t f, size_t p, uint8_t q) {
                               visited.push_back(f);
                               part.push_back(p);
                               parity.push_back(q);
                           });
        std::vector<size_t> ascending(c.facets);
        std::iota(ascending.begin(), ascending.end(), size_t(0));
        EXPECT_EQ(visited, ascending);
        EXPECT_EQ(part, c.part);
        EXPECT_EQ(parts, *std::max_element(c.part.begin(), c.part.end()) + 1);
        EXPECT_EQ(parity, c.parity);
        for (size_t f = 0; f < c.facets; ++f) {
            EXPECT_EQ(forest.Part(f), c.part[f]);
            EXPECT_EQ(forest.Parity(f), c.parity[f]);
        }
    }
}

} // namespace
