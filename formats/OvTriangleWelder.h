// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "OvMesh3d.h"

// Adds triangles to an OvMesh3d exactly as OvMesh3d::AddTriangle does (only
// IsAdmissible triangles, corners welded, vertices numbered in the order their
// points first appear), for formats that repeat every corner once per facet,
// such as STL. The mesh's weld index is the only table of points: in front of
// it, a small fixed cache of the bit patterns met last answers the corners that
// neighbouring facets share without a search. A pattern not in the cache is
// welded by the mesh, which gives a repeated point the vertex it gave the
// point before, so the cache changes nothing but the speed.
//
// Must give what OvMesh3d::AddTriangle gives for the same triangles, vertex
// for vertex and facet for facet; OvTriangleWelderTest runs both on one table.
//
// The work comes in two stages that may run on two threads, one after the other
// for each batch: Identify numbers the corners by their bit patterns (it uses
// the cache only), Apply welds the new patterns and adds the facets (it uses the
// mesh only).
class OvTriangleWelder
{
public:
    // A batch of triangles as Identify leaves it for Apply.
    struct Batch
    {
        // Three per triangle: the number of the corner's pattern, or kRefused
        // three times for a triangle that is not IsAdmissible.
        std::vector<size_t> corners;
        // The points numbered in this batch, in the order of their numbers.
        std::vector<OvPoint3d> newPoints;
        void clear()
        {
            corners.clear();
            newPoints.clear();
        }
    };
    static constexpr size_t kRefused = SIZE_MAX;

    explicit OvTriangleWelder(OvMesh3d& target);

    // Prepares for n more triangles (the STL reader knows their count, which
    // the length of the file bounds): their corners make at most 3 n new
    // patterns, so the table of their vertices never moves while they come.
    // Storage reserved and never written costs address space only.
    void Reserve(size_t n);
    // Adds n triangles in order: Identify, then Apply, on the caller's thread.
    void AddTriangles(const OvTriangle3d* triangles, size_t n);
    // Appends n triangles to `batch`.
    void Identify(const OvTriangle3d* triangles, size_t n, Batch& batch);
    // Welds the batch's new points, then adds its facets. Batches must come in
    // the order Identify made them.
    void Apply(const Batch& batch);

private:
    struct Slot
    {
        uint32_t bits[3];
        uint32_t number; // kEmpty: free slot
    };
    static constexpr uint32_t kEmpty = UINT32_MAX;
    // The slots a pattern may take, newest first: one cache line.
    struct alignas(64) Set
    {
        Slot ways[4];
    };

    OvMesh3d& mesh;
    // Identify's: the cache (four slots per hash value; a new pattern takes the
    // first slot and the oldest one leaves) and the number the next pattern gets.
    std::vector<Set> recent;
    size_t patterns = 0;
    // Apply's: the mesh vertex of every number (OvNoIndex32 for a refused point).
    std::vector<OvIndex32> vertexOfPattern;
    Batch single; // AddTriangles's batch
};
