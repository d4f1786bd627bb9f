// SPDX-License-Identifier: MIT
#include "OvMeshBoundary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

double Dot(const OvPoint3d& a, const OvPoint3d& b)
{
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}

bool IsFinite(const OvSegment3d& s)
{
    return std::isfinite(s.start.x) && std::isfinite(s.start.y) && std::isfinite(s.start.z) && std::isfinite(s.end.x) &&
        std::isfinite(s.end.y) && std::isfinite(s.end.z);
}

// A uniform grid over the segments' boxes, each box widened by the farthest a
// segment can lie from another that it overlaps (see Reach). Cells are hashed,
// so distant cells may share a key; that only adds candidates.
class SegmentGrid
{
public:
    explicit SegmentGrid(const std::vector<OvSegment3d>& segments) : segments(segments)
    {
        std::vector<double> extents;
        origin[0] = origin[1] = origin[2] = std::numeric_limits<double>::max();
        for (const OvSegment3d& s : segments) {
            if (!IsFinite(s))
                continue;
            const Box box = Widened(s, Reach(s));
            extents.push_back(std::max({box.hi[0] - box.lo[0], box.hi[1] - box.lo[1], box.hi[2] - box.lo[2]}));
            for (int a = 0; a < 3; ++a)
                origin[a] = std::min(origin[a], box.lo[a]);
        }
        if (extents.empty())
            return;
        std::nth_element(extents.begin(), extents.begin() + static_cast<std::ptrdiff_t>(extents.size() / 2),
                         extents.end());
        cell = extents[extents.size() / 2];

        for (size_t i = 0; i < segments.size(); ++i) {
            if (!IsFinite(segments[i]))
                continue;
            const Range range = Cells(Widened(segments[i], Reach(segments[i])));
            if (range.count > kMaxCells) {
                wide.push_back(i);
                continue;
            }
            ForEachCell(range, [&](uint64_t key) { entries.emplace_back(key, i); });
        }
        std::sort(entries.begin(), entries.end());
        seen.assign(segments.size(), std::numeric_limits<size_t>::max());
    }

    // Calls fn(m) once for every segment m that may overlap segment l when l is
    // the reference line.
    template <typename Fn> void ForEachCandidate(size_t l, Fn&& fn)
    {
        const OvSegment3d& s = segments[l];
        if (!IsFinite(s) || (entries.empty() && wide.empty()))
            return;
        const Box box = Widened(s, QueryReach(s));
        const auto visit = [&](size_t m) {
            if (seen[m] != l) {
                seen[m] = l;
                fn(m);
            }
        };
        for (const size_t m : wide)
            visit(m);
        const Range range = Cells(box);
        if (range.count > kMaxCells) {
            for (size_t m = 0; m < segments.size(); ++m)
                if (IsFinite(segments[m]))
                    visit(m);
            return;
        }
        ForEachCell(range, [&](uint64_t key) {
            auto it = std::lower_bound(entries.begin(), entries.end(), std::make_pair(key, size_t(0)));
            for (; it != entries.end() && it->first == key; ++it)
                visit(it->second);
        });
    }

private:
    static constexpr double kMaxCells = 512;

    struct Box
    {
        double lo[3], hi[3];
    };
    struct Range
    {
        int64_t lo[3], hi[3];
        double count;
    };

    static double Axis(const OvPoint3d& p, int a) { return a == 0 ? p.x : (a == 1 ? p.y : p.z); }

    // SegmentsOverlap(s, o) needs a point P of o within the following distance of
    // s: the start of o is within 1e-6 of the line of s, o deviates from that
    // line by at most 0.001 radian over its length, and P projects inside s.
    // Rounding in the test (single-precision differences and cross product) is
    // relative to |o.start - s.start| <= |o| + |s| + that distance, about 6e-7 of
    // it; Reach(o) + QueryReach(s) covers all of it with room to spare, so the
    // boxes of o and s widened by them intersect whenever the test can succeed.
    static double Length(const OvSegment3d& o)
    {
        const OvPoint3d d = Subtract(o.end, o.start);
        return std::sqrt(Dot(d, d));
    }
    static double Reach(const OvSegment3d& o) { return 4e-6 + 0.0025 * Length(o); }
    static double QueryReach(const OvSegment3d& s) { return 4e-6 + 4e-6 * Length(s); }

    static Box Widened(const OvSegment3d& s, double reach)
    {
        Box box;
        for (int a = 0; a < 3; ++a) {
            box.lo[a] = std::min(Axis(s.start, a), Axis(s.end, a)) - reach;
            box.hi[a] = std::max(Axis(s.start, a), Axis(s.end, a)) + reach;
        }
        return box;
    }

    int64_t CellOf(double v, int a) const
    {
        const double c = std::floor((v - origin[a]) / cell);
        return static_cast<int64_t>(std::clamp(c, -4e18, 4e18));
    }

    Range Cells(const Box& box) const
    {
        Range range;
        range.count = 1;
        for (int a = 0; a < 3; ++a) {
            range.lo[a] = CellOf(box.lo[a], a);
            range.hi[a] = CellOf(box.hi[a], a);
            range.count *= double(range.hi[a]) - double(range.lo[a]) + 1;
        }
        return range;
    }

    template <typename Fn> static void ForEachCell(const Range& range, Fn&& fn)
    {
        for (int64_t x = range.lo[0]; x <= range.hi[0]; ++x)
            for (int64_t y = range.lo[1]; y <= range.hi[1]; ++y)
                for (int64_t z = range.lo[2]; z <= range.hi[2]; ++z) {
                    uint64_t h = uint64_t(x) * 0x9E3779B97F4A7C15ULL;
                    h ^= (h >> 29) + uint64_t(y) * 0xC2B2AE3D27D4EB4FULL;
                    h ^= (h >> 31) + uint64_t(z) * 0x165667B19E3779F9ULL;
                    fn(h ^ (h >> 32));
                }
    }

    const std::vector<OvSegment3d>& segments;
    double origin[3] = {0, 0, 0};
    double cell = 1;
    std::vector<std::pair<uint64_t, size_t>> entries;
    std::vector<size_t> wide;
    std::vector<size_t> seen;
};

} // namespace

bool IsCollinear(const OvSegment3d& s, const OvSegment3d& o)
{
    const OvPoint3d u = NormalizeOrZero(Subtract(o.end, o.start));
    const OvPoint3d w = NormalizeOrZero(Subtract(s.end, s.start));
    const double a = AngleBetween(w, u);
    if (!(a <= 0.001 || M_PI - a <= 0.001))
        return false;
    const OvPoint3d c = Subtract(o.start, s.start);
    const OvPoint3d cross = CrossProduct(c, w);
    return std::sqrt(Dot(cross, cross)) <= 1e-6;
}

bool SegmentsOverlap(const OvSegment3d& s, const OvSegment3d& o)
{
    if (!IsCollinear(s, o))
        return false;
    const OvPoint3d d = Subtract(s.end, s.start);
    const double squaredLength = Dot(d, d);
    // Positions of o's ends along s, 0 at s.start and 1 at s.end.
    const double t0 = Dot(Subtract(o.start, s.start), d) / squaredLength;
    const double t1 = Dot(Subtract(o.end, s.start), d) / squaredLength;
    return std::max(t0, t1) > 0 && std::min(t0, t1) < 1;
}

std::vector<uint8_t> MarkOverlappingSegments(const std::vector<OvSegment3d>& segments)
{
    std::vector<uint8_t> marked(segments.size(), 0);
    if (segments.size() < 2)
        return marked;
    SegmentGrid grid(segments);
    for (size_t l = 0; l < segments.size(); ++l) {
        if (marked[l])
            continue;
        grid.ForEachCandidate(l, [&](size_t m) {
            if (m != l && !marked[m] && SegmentsOverlap(segments[l], segments[m])) {
                marked[l] = 1;
                marked[m] = 1;
            }
        });
    }
    return marked;
}

OvMeshBoundary::OvMeshBoundary(const IOvMesh3d& sourceMesh) : OvMeshTopology(sourceMesh)
{
    std::vector<OvIndex32> candidates, facets;
    std::vector<OvSegment3d> segments;
    {
        const OvEdgeFacetIndex index(*this);
        for (size_t e = 0; e < edges.count; ++e)
            if (index.facetsOfEdge.Size(e) == 1) {
                candidates.push_back(static_cast<OvIndex32>(e));
                facets.push_back(index.facetsOfEdge[e][0]);
                segments.push_back({sourceMesh.Vertex(edges[e].from), sourceMesh.Vertex(edges[e].to)});
            }
    }
    const std::vector<uint8_t> marked = MarkOverlappingSegments(segments);
    for (size_t l = 0; l < candidates.size(); ++l)
        if (!marked[l]) {
            boundary.PushBack(candidates[l]);
            boundaryFacet.PushBack(facets[l]);
        }
}
