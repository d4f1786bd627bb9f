// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

// Welds batches (of triangles, of points: any type with clear() that swaps) on a
// second thread while the reader parses the next batch. Batches reach `weld` whole and in the order they were
// handed over; until Finish returns, only the welding thread touches what `weld`
// changes. When no thread can be started, each batch is welded at once on the
// caller's thread.
template <typename Batch> class OvWeldPipeline
{
public:
    using Weld = std::function<void(Batch& batch)>;

    explicit OvWeldPipeline(Weld weldBatch) : weld(std::move(weldBatch))
    {
        try {
            worker = std::thread(&OvWeldPipeline::Run, this);
        } catch (const std::system_error&) {
            // No thread to be had: Hand welds on the caller's thread.
        }
    }
    // Waits for the welding thread without reporting its failure.
    ~OvWeldPipeline() { Stop(); }
    OvWeldPipeline(const OvWeldPipeline&) = delete;
    OvWeldPipeline& operator=(const OvWeldPipeline&) = delete;

    // Takes the content of `batch` (which comes back empty, its storage kept
    // for the next batch). Rethrows a failure of the welding thread.
    void Hand(Batch& batch)
    {
        if (!worker.joinable()) {
            weld(batch);
            batch.clear();
            return;
        }
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [this] { return !hasPending || failure; });
            if (failure)
                std::rethrow_exception(failure);
            using std::swap;
            swap(pending, batch);
            hasPending = true;
        }
        changed.notify_all();
        batch.clear();
    }

    // Waits until every batch handed over is welded; rethrows a failure of the
    // welding thread.
    void Finish()
    {
        Stop();
        if (failure)
            std::rethrow_exception(failure);
    }

private:
    void Run()
    {
        Batch batch;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [this] { return hasPending || closing; });
                if (!hasPending)
                    return;
                using std::swap;
                swap(batch, pending);
                hasPending = false;
            }
            changed.notify_all();
            try {
                weld(batch);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(mutex);
                failure = std::current_exception();
                changed.notify_all();
                return;
            }
            batch.clear();
        }
    }

    void Stop()
    {
        if (!worker.joinable())
            return;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            closing = true;
        }
        changed.notify_all();
        worker.join();
    }

    Weld weld;
    std::mutex mutex;
    std::condition_variable changed;
    Batch pending;
    bool hasPending = false;
    bool closing = false;
    std::exception_ptr failure;
    std::thread worker;
};
