// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "OvPointWeldIndex.h"

namespace {

// The index with the points it was given, as a mesh keeps them: a point that
// welds to no vertex becomes the next one.
struct WeldedPoints
{
    OvPointWeldIndex index;
    OvChunkedArray<OvPoint3d> points;

    size_t Add(const OvPoint3d& p) { return Record(p, index.Weld(p, points.count, points)); }
    size_t Add(const OvPoint3d& p, const OvPointWeldIndex::Probe& probe)
    {
        return Record(p, index.Weld(p, probe, points.count, points));
    }

private:
    size_t Record(const OvPoint3d& p, size_t vertex)
    {
        if (vertex == points.count)
            points.PushBack(p);
        return vertex;
    }
};

// Middle of the first cell on an axis (cells are 1e-4 wide).
constexpr float kMid = 0.5e-4f;
// The largest distance that welds: the tolerance is strict.
const float kJustWithin = std::nextafter(1e-6f, 0.0f);

// Two points weld when they lie closer than 1e-6 on every axis, in one cell or
// in cells that meet across a wall, an edge or a corner.
TEST(OvPointWeldIndex, WeldsWithinTheToleranceOnEveryAxis)
{
    struct Case
    {
        const char* what;
        OvPoint3d first, second;
        bool welds;
    };
    const float wall = 1e-4f, d = 0.4e-6f;
    const Case cases[] = {
        {"identical", {0.25f, -3.5f, 7.0f}, {0.25f, -3.5f, 7.0f}, true},
        {"just within, one cell", {0.0f, kMid, kMid}, {kJustWithin, kMid, kMid}, true},
        {"exactly the tolerance apart", {0.0f, kMid, kMid}, {1e-6f, kMid, kMid}, false},
        {"just within, across the wall at 0", {0.0f, kMid, kMid}, {-kJustWithin, kMid, kMid}, true},
        {"exactly the tolerance, across the wall", {0.0f, kMid, kMid}, {-1e-6f, kMid, kMid}, false},
        {"across a wall on y", {kMid, wall - d, kMid}, {kMid, wall + d, kMid}, true},
        {"across a wall on z", {kMid, kMid, wall + d}, {kMid, kMid, wall - d}, true},
        {"across an edge", {wall - d, kMid, wall - d}, {wall + d, kMid, wall + d}, true},
        {"across a corner", {wall - d, wall - d, wall - d}, {wall + d, wall + d, wall + d}, true},
        {"across a corner below zero", {d, d, d}, {-d, -d, -d}, true},
        {"close on x, apart on z", {0.0f, kMid, kMid}, {0.5e-6f, kMid, kMid + 2e-6f}, false},
        {"minus zero", {0.0f, 0.0f, 0.0f}, {-0.0f, 0.0f, -0.0f}, true},
        {"large, identical", {-3e6f, 5e6f, 2097152.0f}, {-3e6f, 5e6f, 2097152.0f}, true},
        {"large, next float", {-3e6f, 5e6f, 2097152.0f}, {-3e6f, 5e6f, 2097152.25f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WeldedPoints welded;
        ASSERT_EQ(welded.Add(c.first), 0u);
        EXPECT_EQ(welded.Add(c.second), c.welds ? 0u : 1u);
        EXPECT_EQ(welded.Add(c.first), 0u); // a point always finds its own vertex again
    }
}

// Where a point lies within the tolerance of two vertices, it welds to the
// lower-numbered one, whichever cell each lies in.
TEST(OvPointWeldIndex, SeveralWithinToleranceGiveTheLowestNumbered)
{
    struct Case
    {
        const char* what;
        float first, second, probe; // x coordinates; y and z are kMid
    };
    const Case cases[] = {
        {"one cell, first below", 1.0e-5f, 1.15e-5f, 1.07e-5f},
        {"one cell, first above", 1.15e-5f, 1.0e-5f, 1.07e-5f},
        {"the lower one across the wall", -0.7e-6f, 0.7e-6f, 0.1e-6f},
        {"the lower one in the point's cell", 0.7e-6f, -0.7e-6f, 0.1e-6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WeldedPoints welded;
        ASSERT_EQ(welded.Add({c.first, kMid, kMid}), 0u);
        ASSERT_EQ(welded.Add({c.second, kMid, kMid}), 1u);
        EXPECT_EQ(welded.Add({c.probe, kMid, kMid}), 0u);
        EXPECT_EQ(welded.points.count, 2u);
    }
}

// A lattice of 64000 points 7e-5 apart (none weld; many lie on or beside cell
// walls) fills a table from its first size through several doublings, or one
// reserved below, at or above the count. Every point is then found again,
// and so is a copy moved by less than the tolerance on every axis. Probes
// taken before the table grew still find their cells.
TEST(OvPointWeldIndex, GrownAndReservedTablesFindEveryVertex)
{
    std::vector<OvPoint3d> lattice;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j)
            for (int k = 0; k < 40; ++k)
                lattice.push_back({static_cast<float>(i) * 7e-5f - 1e-3f, static_cast<float>(j) * 7e-5f,
                                   static_cast<float>(k) * 7e-5f + 0.5f});
    for (const size_t reserved : {size_t(0), size_t(1), size_t(600), lattice.size(), size_t(100000)}) {
        SCOPED_TRACE(testing::Message() << "reserved " << reserved);
        WeldedPoints welded;
        welded.index.Reserve(reserved, welded.points);
        std::vector<OvPointWeldIndex::Probe> probes;
        for (const OvPoint3d& p : lattice)
            probes.push_back(welded.index.Prepare(p));
        for (size_t v = 0; v < lattice.size(); ++v)
            ASSERT_EQ(welded.Add(lattice[v], probes[v]), v);
        for (size_t v = 0; v < lattice.size(); ++v) {
            const OvPoint3d p = lattice[v];
            ASSERT_EQ(welded.Add(p), v);
            ASSERT_EQ(welded.Add({p.x + 0.4e-6f, p.y - 0.4e-6f, p.z + 0.4e-6f}), v);
        }
        EXPECT_EQ(welded.points.count, lattice.size());
    }
}

// Clear empties the index, also while a table reserved for millions of
// vertices is still being filled on its own thread; reserving for more while
// the filling goes on takes a table large enough.
TEST(OvPointWeldIndex, ClearAndReserveWhileALargeTableIsFilled)
{
    enum class Then
    {
        Clear,
        ReserveMore,
    };
    for (const Then then : {Then::Clear, Then::ReserveMore}) {
        SCOPED_TRACE(then == Then::Clear ? "clear" : "reserve for more");
        WeldedPoints welded;
        welded.index.Reserve(size_t(1) << 20, welded.points);
        ASSERT_EQ(welded.Add({1, 2, 3}), 0u);
        if (then == Then::Clear) {
            welded.index.Clear();
            welded.points.Clear();
        } else {
            welded.index.Reserve(size_t(3) << 20, welded.points);
        }
        const size_t first = welded.points.count;
        for (int i = 0; i < 300000; ++i)
            ASSERT_EQ(welded.Add({static_cast<float>(i % 1000), static_cast<float>(i / 1000), 4}), first + i);
        for (int i = 0; i < 300000; i += 997)
            ASSERT_EQ(welded.Add({static_cast<float>(i % 1000), static_cast<float>(i / 1000), 4}), first + i);
        // The point added before: forgotten by Clear, still vertex 0 otherwise.
        EXPECT_EQ(welded.Add({1, 2, 3}), then == Then::Clear ? first + 300000 : 0u);
    }
}

} // namespace
