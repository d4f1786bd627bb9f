// SPDX-License-Identifier: MIT
#include "OvWeldPipeline.h"

#include <system_error>

OvWeldPipeline::OvWeldPipeline(OvTriangleWelder& target) : welder(target)
{
    try {
        // If std::thread throws, worker stays unjoinable, and Hand and Stop test that to weld on
        // the caller's thread.
        worker = std::thread(&OvWeldPipeline::Run, this);
    } catch (const std::system_error&) {
        // No thread to be had: Hand welds on the caller's thread.
    }
}

OvWeldPipeline::~OvWeldPipeline()
{
    Stop();
}

void OvWeldPipeline::Stop()
{
    // Nothing is joined when no thread started or an earlier Stop already joined it, so the
    // destructor after Finish does nothing.
    if (!worker.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // Run returns only once hasPending is false, so a batch still pending is welded before the
        // thread ends.
        closing = true;
    }
    changed.notify_all();
    worker.join();
}

void OvWeldPipeline::Run()
{
    std::vector<OvTriangle3d> batch;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [this] { return hasPending || closing; });
            if (!hasPending)
                return;
            // The swap passes the batch to the worker and gives pending the worker's cleared
            // storage for reuse.
            batch.swap(pending);
            hasPending = false;
        }
        // This wakes a Hand that waits for the slot. Welding then runs outside the lock while the
        // reader fills the next batch.
        changed.notify_all();
        try {
            welder.AddTriangles(batch.data(), batch.size());
        } catch (...) {
            const std::lock_guard<std::mutex> lock(mutex);
            // The worker stops at its first failure, and Hand's wait wakes on failure instead of
            // waiting for a slot nobody empties.
            failure = std::current_exception();
            changed.notify_all();
            return;
        }
        batch.clear();
    }
}

void OvWeldPipeline::Hand(std::vector<OvTriangle3d>& batch)
{
    if (!worker.joinable()) {
        welder.AddTriangles(batch.data(), batch.size());
        batch.clear();
        return;
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        // At most one batch waits: Hand blocks until the worker has taken the previous one.
        changed.wait(lock, [this] { return !hasPending || failure; });
        if (failure)
            std::rethrow_exception(failure);
        pending.swap(batch);
        hasPending = true;
    }
    changed.notify_all();
    batch.clear();
}

void OvWeldPipeline::Finish()
{
    Stop();
    // After join the worker no longer writes failure, so it is read without the lock.
    if (failure)
        std::rethrow_exception(failure);
}
