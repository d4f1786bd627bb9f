// SPDX-License-Identifier: MIT
// The one way the programs put threads to work beside the calling one: a budget
// of threads for the whole process, helper threads taken from it, and a range
// split over them.
//
// The budget is the number of threads that may work beside their callers at
// once, across every site of the process: one fewer than the processors. A
// site asks for the threads it could use and gets what is free, and its
// calling thread always works too, so nothing ever waits for the budget and a
// site used inside another (a helper that splits its own work) neither blocks
// nor oversubscribes the machine. A thread that sleeps (a waiter for a child
// process) is not work and takes nothing from it.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The number of threads the budget allows beside the callers.
size_t OvThreadBudgetLimit();
// The threads taken from the budget at this moment.
size_t OvThreadBudgetInUse();
// Sets the limit; returns the earlier one. Threads taken beyond a lowered
// limit stay until they are given back.
size_t OvSetThreadBudgetLimit(size_t limit);

// A share of the budget: up to `wanted` threads, as many as are free; given
// back when the share ends.
class OvThreadShare
{
public:
    OvThreadShare() = default;
    explicit OvThreadShare(size_t wanted) { Take(wanted); }
    ~OvThreadShare() { Release(); }
    OvThreadShare(const OvThreadShare&) = delete;
    OvThreadShare& operator=(const OvThreadShare&) = delete;

    // Adds up to `wanted` free threads to the share; returns how many it got.
    size_t Take(size_t wanted);
    // Gives the whole share back.
    void Release();
    size_t Count() const { return count; }

private:
    friend class OvHelperThreads;
    size_t count = 0;
};

// Helper threads taken from the budget, each running one task: Reserve asks
// the budget, Start starts the threads granted, Join waits for them. Every
// failure a task throws is caught on its thread; Join rethrows the first once
// all have ended. The destructor waits too, without reporting a failure.
class OvHelperThreads
{
public:
    OvHelperThreads() = default;
    ~OvHelperThreads() { Wait(); }
    OvHelperThreads(const OvHelperThreads&) = delete;
    OvHelperThreads& operator=(const OvHelperThreads&) = delete;

    // Takes up to `wanted` more threads from the budget; returns the number
    // granted so far (the tasks that Start will try to start).
    size_t Reserve(size_t wanted) { return granted.Take(wanted) + threads.size(); }
    // Starts task(i) on a thread of its own for each thread granted and not yet
    // started, i counting on from the threads started before; returns how many
    // threads run in all. A thread the system can't give ends the starting, and
    // the threads not started go back to the budget: tasks from the returned
    // count on are the caller's to do.
    size_t Start(const std::function<void(size_t helper)>& task);
    // Keeps the first failure (of the caller's own part, say) for Join.
    void KeepFailure(std::exception_ptr failure);
    // Waits for every thread started; then rethrows the first failure kept.
    void Join();
    // Waits for every thread started; a failure stays kept.
    void Wait();
    size_t Running() const { return threads.size(); }

private:
    OvThreadShare granted; // granted and not started; a started thread gives its own back as it ends
    std::vector<std::thread> threads;
    std::mutex failureMutex;
    std::exception_ptr failure;
};

// Runs work(part, parts) for every part of a task split in up to `wanted`
// parts: parts is one more than the helper threads the budget grants (at most
// wanted - 1), so that each part has a thread of its own on a quiet machine.
// The calling thread does part 0, and every part whose thread the system could
// not give. Returns when all parts have ended; rethrows the first failure
// then. Nothing runs when wanted is 0.
void OvRunParts(size_t wanted, const std::function<void(size_t part, size_t parts)>& work);

// Splits the items [0, count) in up to maxParts runs of at least minPart items
// (one run when count is below 2 * minPart) and calls work(first, last) for
// each run through OvRunParts. Every item is in exactly one run.
void OvParallelFor(size_t count, size_t minPart, size_t maxParts,
                   const std::function<void(size_t first, size_t last)>& work);
