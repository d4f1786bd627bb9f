// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "OvIndexMap.h"

namespace {

// The map switches between its hash table and its dense array as keys come in;
// every stored key must be found, and no other, through each switch.
TEST(OvIndexMap, AgreesWithStdMapThroughLayoutChanges)
{
    std::mt19937_64 random(3);
    OvIndexMap map;
    std::map<size_t, size_t> reference;
    const auto insert = [&](size_t key) {
        if (reference.count(key))
            return;
        const size_t value = reference.size();
        map.Insert(key, value);
        reference[key] = value;
    };
    for (int i = 0; i < 500; ++i)
        insert(random() % 1000000000); // scattered: hash table
    for (size_t k = 0; k < 5000; ++k)
        insert(k); // dense keys: array
    insert(size_t(1) << 40); // far beyond the array: back to the hash table
    for (size_t k = 5000; k < 30000; ++k)
        insert(k);

    EXPECT_EQ(map.Size(), reference.size());
    for (const auto& [key, value] : reference)
        ASSERT_EQ(map.Find(key), value) << key;
    for (int i = 0; i < 2000; ++i) {
        const size_t key = random() % 2000000000;
        if (!reference.count(key)) {
            ASSERT_EQ(map.Find(key), OvIndexMap::kNone) << key;
        }
    }
    EXPECT_EQ(map.Find((size_t(1) << 40) + 1), OvIndexMap::kNone);
}

// Keys that once made the map change form at every other insert (one just past
// four slots per entry, then the smallest unused one): it stays right throughout.
TEST(OvIndexMap, AlternatingFarAndNearKeysStayFound)
{
    OvIndexMap map;
    std::map<size_t, size_t> reference;
    size_t smallest = 0;
    const auto insert = [&](size_t key) {
        const size_t value = reference.size();
        map.Insert(key, value);
        reference[key] = value;
        while (reference.count(smallest))
            ++smallest;
    };
    while (reference.size() < 1024)
        insert(smallest);
    while (reference.size() < 20000) {
        size_t far = 4 * (reference.size() + 1);
        while (reference.count(far))
            ++far;
        insert(far);
        insert(smallest);
    }
    EXPECT_EQ(map.Size(), reference.size());
    for (const auto& [key, value] : reference)
        ASSERT_EQ(map.Find(key), value) << key;
    EXPECT_EQ(map.Find(smallest), OvIndexMap::kNone);
}

} // namespace

namespace {

// An unused map holds nothing; a copy is a map of its own; a moved-from map is
// empty and usable again.
TEST(OvIndexMap, CopiesAreIndependentAndMovesLeaveAnEmptyMap)
{
    OvIndexMap unused;
    EXPECT_EQ(unused.Size(), 0u);
    EXPECT_EQ(unused.Find(0), OvIndexMap::kNone);
    OvIndexMap copyOfUnused = unused;
    copyOfUnused.Insert(0, 4);
    EXPECT_EQ(copyOfUnused.Find(0), 4u);
    EXPECT_EQ(unused.Find(0), OvIndexMap::kNone);

    OvIndexMap map;
    for (size_t k = 0; k < 2000; ++k)
        map.Insert(3 * k, k); // past the array form's minimum
    OvIndexMap copy = map;
    copy.Insert(1, 5000);
    EXPECT_EQ(copy.Find(1), 5000u);
    EXPECT_EQ(map.Find(1), OvIndexMap::kNone);
    EXPECT_EQ(map.Size(), 2000u);
    copy = unused;
    EXPECT_EQ(copy.Size(), 0u);
    EXPECT_EQ(copy.Find(3), OvIndexMap::kNone);

    OvIndexMap moved = std::move(map);
    EXPECT_EQ(moved.Find(5997), 1999u);
    EXPECT_EQ(map.Size(), 0u); // NOLINT(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
    map.Insert(7, 1);
    EXPECT_EQ(map.Find(7), 1u);
}

} // namespace
