// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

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
