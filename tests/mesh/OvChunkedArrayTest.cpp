// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <random>
#include <type_traits>
#include <vector>

#include "OvChunkedArray.h"
#include "OvMeshTypes.h"

namespace {

TEST(OvChunkedArray, ChunkCapacityFollowsElementSize)
{
    EXPECT_EQ(OvChunkedArray<OvPoint3d>().chunkCapacity, 41666u);
    // A facet holds three 32-bit vertex numbers (12 bytes).
    EXPECT_EQ(OvChunkedArray<OvFacet>().chunkCapacity, 41666u);
    EXPECT_EQ(OvChunkedArray<OvIndex32>().chunkCapacity, 125000u);
    EXPECT_EQ(OvChunkedArray<size_t>().chunkCapacity, 62500u);
    EXPECT_EQ(OvChunkedArray<unsigned char>().chunkCapacity, 500000u);
}

TEST(OvChunkedArray, PushBackCrossesAChunkBoundary)
{
    OvChunkedArray<OvPoint3d> points;
    const size_t cap = points.chunkCapacity;
    for (size_t i = 0; i <= cap; ++i)
        points.PushBack({static_cast<float>(i), 0, 0});
    EXPECT_EQ(points.count, cap + 1);
    ASSERT_EQ(points.ChunkCount(), 2u);
    EXPECT_EQ(points.ChunkSize(1), 1u);
    EXPECT_EQ(points.At(cap).x, static_cast<float>(cap));
    EXPECT_EQ(points.At(cap - 1).x, static_cast<float>(cap - 1));
}

TEST(OvChunkedArray, ReserveSizesChunksWithoutCounting)
{
    OvChunkedArray<OvPoint3d> points;
    points.Reserve(100000);
    EXPECT_EQ(points.count, 0u);
    ASSERT_EQ(points.ChunkCount(), 3u);
    EXPECT_GE(points.ChunkStorage(0), 41666u);
    EXPECT_GE(points.ChunkStorage(1), 41666u);
    EXPECT_GE(points.ChunkStorage(2), 16668u);
    // Filling the reserved chunks opens no further chunk and moves no storage.
    for (int i = 0; i < 100000; ++i)
        points.PushBack({1, 2, 3});
    EXPECT_EQ(points.ChunkCount(), 3u);
    EXPECT_EQ(points.ChunkSize(2), 16668u);
}

TEST(OvChunkedArray, ClearKeepsChunksAndRefillsThemInOrder)
{
    OvChunkedArray<OvPoint3d> points;
    for (int i = 0; i < 100000; ++i)
        points.PushBack({1, 0, 0});
    points.Clear();
    EXPECT_EQ(points.count, 0u);
    ASSERT_EQ(points.ChunkCount(), 3u);
    for (int i = 0; i < 50000; ++i)
        points.PushBack({static_cast<float>(i), 0, 0});
    EXPECT_EQ(points.ChunkCount(), 3u);
    EXPECT_EQ(points.ChunkSize(0), 41666u);
    EXPECT_EQ(points.ChunkSize(1), 50000u - 41666u);
    EXPECT_EQ(points.ChunkSize(2), 0u);
    EXPECT_EQ(points.At(49999).x, 49999.0f);
}

TEST(OvChunkedArray, ResizeGrowsWithFillAndShrinks)
{
    OvChunkedArray<size_t> indices;
    indices.Resize(5, OvNoIndex);
    EXPECT_EQ(indices.count, 5u);
    EXPECT_EQ(indices.ChunkCount(), 1u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(indices.At(i), OvNoIndex);

    const size_t cap = indices.chunkCapacity;
    indices.At(4) = 7;
    indices.Resize(2 * cap + 3, 1);
    EXPECT_EQ(indices.ChunkCount(), 3u);
    EXPECT_EQ(indices.At(4), 7u);
    EXPECT_EQ(indices.At(5), 1u);
    EXPECT_EQ(indices.At(2 * cap + 2), 1u);

    indices.Resize(cap + 1, 0);
    EXPECT_EQ(indices.count, cap + 1);
    EXPECT_EQ(indices.ChunkSize(1), 1u);
    EXPECT_EQ(indices.ChunkSize(2), 0u);
    indices.PushBack(9); // continues in chunk 1
    EXPECT_EQ(indices.ChunkSize(1), 2u);
    EXPECT_EQ(indices.At(cap + 1), 9u);

    indices.Resize(0, 0);
    EXPECT_EQ(indices.count, 0u);
}

TEST(OvChunkedArray, CopyAndForEach)
{
    OvChunkedArray<size_t> a;
    for (size_t i = 0; i < 70000; ++i)
        a.PushBack(i);
    OvChunkedArray<size_t> b = a;
    b.At(0) = 42;
    EXPECT_EQ(a.At(0), 0u);
    EXPECT_EQ(b.count, 70000u);
    size_t sum = 0, visited = 0;
    a.ForEach(62000, 63000, [&](size_t v) { sum += v, ++visited; });
    EXPECT_EQ(visited, 1000u);
    EXPECT_EQ(sum, (62000u + 62999u) * 1000u / 2);
}

} // namespace

namespace {

// An element of 40,000 bytes: 12 to a chunk, so that a few dozen elements cross
// several chunks. Only the tag is compared.
struct OvBigElement
{
    uint32_t tag;
    unsigned char payload[39996];
};

uint32_t TagOf(uint8_t e)
{
    return e;
}
uint32_t TagOf(uint32_t e)
{
    return e;
}
uint32_t TagOf(size_t e)
{
    return static_cast<uint32_t>(e);
}
uint32_t TagOf(const OvBigElement& e)
{
    return e.tag;
}

template <typename T> T Tagged(uint32_t tag)
{
    if constexpr (std::is_same_v<T, OvBigElement>) {
        OvBigElement e;
        e.tag = tag;
        return e;
    } else {
        return static_cast<T>(tag);
    }
}

template <typename T> class OvChunkedArrayOf : public ::testing::Test
{};
using OvElementTypes = ::testing::Types<uint8_t, uint32_t, size_t, OvBigElement>;
TYPED_TEST_SUITE(OvChunkedArrayOf, OvElementTypes);

// Random PushBack (of its own elements too), Reserve, Resize, Clear, copy and
// move, checked against a vector after every step: the elements, the chunk
// sizes that count implies, storage within one chunk's capacity, and full
// chunks whose storage never moves while the array lives.
TYPED_TEST(OvChunkedArrayOf, AgreesWithAVectorThroughEveryOperation)
{
    using T = TypeParam;
    const size_t cap = OvChunkedArray<T>::chunkCapacity;
    // Sizes around chunk boundaries: up to three chunks for the big element,
    // around the first chunk's small sizes for the others.
    const size_t limit = cap <= 100 ? 3 * cap + 2 : 40;
    std::mt19937 random(11);
    OvChunkedArray<T> array;
    std::vector<uint32_t> expected;
    std::vector<const void*> fullChunkAt; // storage of chunk c once it was full
    uint32_t next = 1;
    for (int step = 0; step < 3000; ++step) {
        const int op = static_cast<int>(random() % 20);
        SCOPED_TRACE(::testing::Message() << "step " << step << ", operation " << op);
        if (op < 12 && expected.size() < limit) {
            if (op < 3 && !expected.empty()) {
                const size_t from = random() % expected.size();
                array.PushBack(array.At(from)); // an element of the array itself
                expected.push_back(expected[from]);
            } else {
                array.PushBack(Tagged<T>(next));
                expected.push_back(TagOf(Tagged<T>(next++)));
            }
        } else if (op < 14) {
            array.Reserve(random() % (limit + 1));
        } else if (op < 16) {
            const size_t n = random() % (limit + 1);
            array.Resize(n, Tagged<T>(next));
            expected.resize(n, TagOf(Tagged<T>(next++)));
        } else if (op < 17) {
            array.Clear();
            expected.clear();
        } else if (op < 18) {
            const size_t chunks = array.ChunkCount();
            OvChunkedArray<T> copy(array);
            EXPECT_EQ(copy.ChunkCount(), chunks);
            array = copy;
            fullChunkAt.clear();
        } else if (op < 19) {
            OvChunkedArray<T> moved(std::move(array));
            array = std::move(moved);
            fullChunkAt.clear();
        } else {
            OvChunkedArray<T> other;
            other.PushBack(Tagged<T>(0));
            array = other;
            expected.assign(1, 0);
            fullChunkAt.clear();
        }

        ASSERT_EQ(array.count, expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(TagOf(array.At(i)), expected[i]) << i;
        size_t visited = 0;
        array.ForEach(0, array.count, [&](const T& e) { ASSERT_EQ(TagOf(e), expected[visited++]); });
        EXPECT_EQ(visited, expected.size());
        ASSERT_GE(array.ChunkCount(), (array.count + cap - 1) / cap);
        size_t held = 0;
        for (size_t c = 0; c < array.ChunkCount(); ++c) {
            ASSERT_LE(array.ChunkSize(c), array.ChunkStorage(c)) << c;
            ASSERT_LE(array.ChunkStorage(c), cap) << c;
            held += array.ChunkSize(c);
            if (array.ChunkSize(c) == cap) {
                const void* at = &array.At(c * cap);
                if (c >= fullChunkAt.size())
                    fullChunkAt.resize(c + 1, nullptr);
                if (fullChunkAt[c] == nullptr)
                    fullChunkAt[c] = at;
                ASSERT_EQ(fullChunkAt[c], at) << "full chunk " << c << " moved";
            }
        }
        ASSERT_EQ(held, array.count);
    }
}

// A small array allocates nothing: up to 12 bytes of elements sit in the array.
TEST(OvChunkedArray, SmallArrayKeepsItsElementsInItself)
{
    const auto inside = [](const auto& array, const auto& element) {
        const auto* begin = reinterpret_cast<const unsigned char*>(&array);
        const auto* at = reinterpret_cast<const unsigned char*>(&element);
        return at >= begin && at < begin + sizeof array;
    };
    OvChunkedArray<uint32_t> numbers;
    for (uint32_t i = 0; i < 3; ++i)
        numbers.PushBack(i);
    EXPECT_TRUE(inside(numbers, numbers.At(2)));
    EXPECT_EQ(numbers.ChunkCount(), 1u);
    numbers.PushBack(3); // the fourth goes to the heap, with the others
    EXPECT_FALSE(inside(numbers, numbers.At(0)));
    EXPECT_EQ(numbers.At(0) + numbers.At(1) + numbers.At(2) + numbers.At(3), 6u);

    OvChunkedArray<OvPoint3d> point;
    point.PushBack({1, 2, 3});
    EXPECT_TRUE(inside(point, point.At(0)));
    // Moving the array takes the element along; the source is left empty.
    OvChunkedArray<OvPoint3d> moved(std::move(point));
    EXPECT_EQ(moved.At(0), (OvPoint3d {1, 2, 3}));
    EXPECT_EQ(point.count, 0u); // NOLINT(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
    EXPECT_EQ(point.ChunkCount(), 0u);
}

// The first chunk doubles as it fills: few moves, and never more storage than a
// full chunk.
TEST(OvChunkedArray, FirstChunkDoublesUpToAFullChunk)
{
    OvChunkedArray<size_t> indices;
    const size_t cap = indices.chunkCapacity;
    size_t moves = 0;
    const size_t* first = nullptr;
    for (size_t i = 0; i < cap; ++i) {
        indices.PushBack(i);
        if (&indices.At(0) != first) {
            first = &indices.At(0);
            ++moves;
        }
    }
    EXPECT_LE(moves, 20u); // about log2(62500)
    EXPECT_EQ(indices.ChunkStorage(0), cap);
    indices.PushBack(cap);
    EXPECT_EQ(&indices.At(0), first); // a full chunk stays where it is
    EXPECT_EQ(indices.ChunkCount(), 2u);
}

} // namespace
