// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <utility>

#include "OvParallel.h"

// Works through batches on a second thread (one of the process's thread
// budget, OvParallel.h) while the caller prepares the next
// one: readers hand it batches of triangles or points to weld while they parse
// on. A batch is any type with clear() that swaps. Batches reach `work` whole
// and in the order they were handed over; until Finish returns, only the
// second thread touches what `work` changes. When no thread can be started,
// each batch is worked through at once on the caller's thread.
template <typename Batch> class OvBatchPipeline
{
public:
    using Work = std::function<void(Batch& batch)>;

    explicit OvBatchPipeline(Work workBatch) : work(std::move(workBatch))
    {
        // Without a thread from the budget, Hand works on the caller's thread.
        threaded = worker.Reserve(1) == 1 && worker.Start([this](size_t) { Run(); }) == 1;
    }
    // Waits for the second thread without reporting its failure.
    ~OvBatchPipeline() { Stop(); }
    OvBatchPipeline(const OvBatchPipeline&) = delete;
    OvBatchPipeline& operator=(const OvBatchPipeline&) = delete;

    // Takes the content of `batch` (which comes back empty, its storage kept
    // for the next batch). Rethrows a failure of the second thread.
    void Hand(Batch& batch)
    {
        if (!threaded) {
            work(batch);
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

    // Waits until every batch handed over is worked through; rethrows a failure
    // of the second thread.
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
                work(batch);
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
        if (!threaded)
            return;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            closing = true;
        }
        changed.notify_all();
        worker.Wait(); // Run keeps its failure itself
        threaded = false;
    }

    Work work;
    std::mutex mutex;
    std::condition_variable changed;
    Batch pending;
    bool hasPending = false;
    bool closing = false;
    std::exception_ptr failure;
    bool threaded = false;
    OvHelperThreads worker;
};
