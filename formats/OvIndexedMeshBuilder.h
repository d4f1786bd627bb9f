// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <vector>

#include "OvChunkedArray.h"
#include "OvMesh3d.h"
#include "OvBatchPipeline.h"

// Builds a mesh from a format that lists points and then facets by point number
// (OFF), on a second thread (see OvBatchPipeline) while the reader parses
// on. Points are welded in file order, in groups whose weld cells are requested
// from memory before the first point needs its own; triangles, in file point
// numbers the reader has checked against PointCount(), are added through the
// vertices their points welded to (a point that is no vertex, being not finite,
// makes the mesh refuse the facet). The mesh is only touched by the building
// thread until Finish returns; after a failure, Finish still puts everything
// added so far in the mesh, as a reader working line by line would have.
class OvIndexedMeshBuilder
{
public:
    explicit OvIndexedMeshBuilder(OvMesh3d& target);

    // Prepares for n points.
    void ReservePoints(size_t n) { meshVertexOf.Reserve(n); }

    void AddPoint(const OvPoint3d& p)
    {
        batch.points.push_back(p);
        ++pointCount;
        if (batch.points.size() == kBatch)
            pipeline.Hand(batch);
    }

    // A triangle of file point numbers below PointCount().
    void AddTriangle(size_t a, size_t b, size_t c)
    {
        batch.corners.push_back(a);
        batch.corners.push_back(b);
        batch.corners.push_back(c);
        if (batch.corners.size() >= 3 * kBatch)
            pipeline.Hand(batch);
    }

    // Waits until everything added is in the mesh.
    void Finish();

    // Points added so far, welded or not yet.
    size_t PointCount() const { return pointCount; }

private:
    struct Batch
    {
        std::vector<OvPoint3d> points;
        std::vector<size_t> corners;
        void clear()
        {
            points.clear();
            corners.clear();
        }
    };

    void Build(const Batch& b);

    static constexpr size_t kBatch = 4096;
    OvMesh3d& mesh;
    // File point number to mesh vertex (several points may weld to one vertex).
    OvChunkedArray<OvIndex32> meshVertexOf;
    Batch batch;
    size_t pointCount = 0;
    OvBatchPipeline<Batch> pipeline; // last: its thread ends before the rest goes
};
