// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "OvTriangleWelder.h"

// Welds batches of triangles on a second thread while the reader parses the next
// batch. Batches reach the mesh whole and in the order they were handed over;
// until Finish returns, only the welding thread touches the mesh. When no
// thread can be started, each batch is welded at once on the caller's thread.
class OvWeldPipeline
{
public:
    explicit OvWeldPipeline(OvTriangleWelder& target);
    // Waits for the welding thread without reporting its failure.
    ~OvWeldPipeline();
    OvWeldPipeline(const OvWeldPipeline&) = delete;
    OvWeldPipeline& operator=(const OvWeldPipeline&) = delete;

    // Takes the triangles of `batch` (which comes back empty, its storage kept
    // for the next batch). Rethrows a failure of the welding thread.
    void Hand(std::vector<OvTriangle3d>& batch);
    // Waits until every batch handed over is in the mesh; rethrows a failure of
    // the welding thread.
    void Finish();

private:
    void Run();
    void Stop();

    OvTriangleWelder& welder;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<OvTriangle3d> pending;
    bool hasPending = false;
    bool closing = false;
    std::exception_ptr failure;
    std::thread worker;
};
