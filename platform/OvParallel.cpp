// SPDX-License-Identifier: MIT
#include "OvParallel.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <system_error>
#include <utility>

namespace {

// Constant-initialised, so that a thread started while the program's statics
// are made finds the budget there: the limit is counted at its first use.
constexpr size_t kUncounted = SIZE_MAX;
std::atomic<size_t> budgetLimit {kUncounted};
std::atomic<size_t> budgetInUse {0};

size_t Limit()
{
    size_t limit = budgetLimit.load(std::memory_order_relaxed);
    if (limit == kUncounted) {
        const unsigned processors = std::thread::hardware_concurrency();
        const size_t counted = processors > 1 ? processors - 1 : 0;
        limit = budgetLimit.compare_exchange_strong(limit, counted, std::memory_order_relaxed) ? counted : limit;
    }
    return limit;
}

void GiveBack(size_t count)
{
    if (count > 0)
        budgetInUse.fetch_sub(count, std::memory_order_acq_rel);
}

} // namespace

size_t OvThreadBudgetLimit()
{
    return Limit();
}

size_t OvThreadBudgetInUse()
{
    return budgetInUse.load(std::memory_order_acquire);
}

size_t OvSetThreadBudgetLimit(size_t limit)
{
    Limit();
    return budgetLimit.exchange(limit, std::memory_order_relaxed);
}

size_t OvThreadShare::Take(size_t wanted)
{
    size_t inUse = budgetInUse.load(std::memory_order_relaxed);
    size_t got = 0;
    do {
        const size_t limit = Limit();
        got = std::min(wanted, limit > inUse ? limit - inUse : 0);
        if (got == 0)
            break;
    } while (!budgetInUse.compare_exchange_weak(inUse, inUse + got, std::memory_order_acq_rel));
    count += got;
    return count;
}

void OvThreadShare::Release()
{
    GiveBack(std::exchange(count, 0));
}

size_t OvHelperThreads::Start(const std::function<void(size_t helper)>& task)
{
    while (granted.count > 0) {
        const size_t helper = threads.size();
        try {
            // The thread's share goes with it and is given back when its task
            // has ended, so that another site can have it while this one joins.
            threads.emplace_back([this, task, helper] {
                try {
                    task(helper);
                } catch (...) {
                    KeepFailure(std::current_exception());
                }
                GiveBack(1);
            });
        } catch (const std::system_error&) {
            granted.Release(); // the caller does the rest
            break;
        }
        --granted.count;
    }
    return threads.size();
}

void OvHelperThreads::KeepFailure(std::exception_ptr thrown)
{
    const std::lock_guard<std::mutex> lock(failureMutex);
    if (!failure)
        failure = std::move(thrown);
}

void OvHelperThreads::Wait()
{
    for (std::thread& thread : threads)
        thread.join();
    threads.clear();
    granted.Release();
}

void OvHelperThreads::Join()
{
    Wait();
    if (failure)
        std::rethrow_exception(std::exchange(failure, nullptr));
}

void OvRunParts(size_t wanted, const std::function<void(size_t part, size_t parts)>& work)
{
    if (wanted == 0)
        return;
    OvHelperThreads helpers;
    const size_t parts = 1 + helpers.Reserve(wanted - 1);
    const size_t started = helpers.Start([&work, parts](size_t helper) { work(helper + 1, parts); });
    try {
        work(0, parts);
        for (size_t part = started + 1; part < parts; ++part)
            work(part, parts);
    } catch (...) {
        helpers.KeepFailure(std::current_exception());
    }
    helpers.Join();
}

void OvParallelFor(size_t count, size_t minPart, size_t maxParts,
                   const std::function<void(size_t first, size_t last)>& work)
{
    if (count == 0)
        return;
    const size_t runs = std::clamp<size_t>(count / std::max<size_t>(minPart, 1), 1, std::max<size_t>(maxParts, 1));
    OvRunParts(runs, [count, &work](size_t part, size_t parts) {
        // 128-bit products: count * part can pass 64 bits only for counts
        // no memory holds, but the bounds must still meet exactly.
        const auto bound = [count, parts](size_t i) {
            return static_cast<size_t>(static_cast<unsigned __int128>(count) * i / parts);
        };
        work(bound(part), bound(part + 1));
    });
}
