// SPDX-License-Identifier: MIT
// The open (boundary) edges of a mesh, without the pairs of them that lie on top
// of each other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "OvChunkedArray.h"
#include "OvMeshTopology.h"

// The segment of an edge, from the point of its `from` vertex to that of its `to`.
struct OvSegment3d
{
    OvPoint3d start;
    OvPoint3d end;
};

// Whether o lies on the line through s: their directions are parallel or
// opposite within 0.001 radian and the start of o is within 1e-6 of the line.
// Not symmetric: s gives the line.
bool IsCollinear(const OvSegment3d& s, const OvSegment3d& o);

// Whether o is collinear with s and its projection onto s overlaps the inside of
// s (positions 0 to 1 along s, ends excluded). Segments that only touch at an
// end do not overlap; a segment and its own reverse do. Not symmetric: s gives
// the line.
bool SegmentsOverlap(const OvSegment3d& s, const OvSegment3d& o);

// Marks overlapping segments: every segment l in order that is still unmarked
// is tested, as the reference line, against every other unmarked segment, and
// both are marked when they overlap. A spatial grid limits the tests to
// segments close enough to overlap; the result is that of testing every pair.
std::vector<uint8_t> MarkOverlappingSegments(const std::vector<OvSegment3d>& segments);

// The topology of a mesh and its boundary: the edges used by exactly one facet,
// ascending, except those that overlap another such edge (a seam whose two sides
// were not welded). The position of an edge in `boundary` is its ordinal.
class OvMeshBoundary : public OvMeshTopology
{
public:
    OvChunkedArray<OvIndex32> boundary;
    // The one facet of every boundary edge, by ordinal.
    OvChunkedArray<OvIndex32> boundaryFacet;

    explicit OvMeshBoundary(const IOvMesh3d& mesh);
};
