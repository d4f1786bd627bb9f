// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "OvParallel.h"

namespace {

// Sets the process's budget for one test and puts the earlier one back.
class BudgetOf
{
public:
    explicit BudgetOf(size_t limit) : earlier(OvSetThreadBudgetLimit(limit)) {}
    ~BudgetOf() { OvSetThreadBudgetLimit(earlier); }

private:
    size_t earlier;
};

// Every item is worked exactly once, in runs of at least the minimum (or one
// run), at most the parts asked for and the threads the budget has, whatever
// the count and the budget.
TEST(OvParallel, EveryItemIsWorkedExactlyOnce)
{
    struct Case
    {
        size_t count, minPart, maxParts, budget;
    };
    const Case cases[] = {
        {0, 1, 4, 3},      {1, 1, 4, 3},    {7, 1, 4, 3},    {7, 2, 8, 7},       {1000, 1, 8, 7},
        {1000, 300, 8, 7}, {1000, 1, 8, 0}, {1000, 1, 8, 1}, {1 << 20, 1, 8, 7}, {(1 << 20) + 3, 1 << 16, 3, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " items, runs of " << c.minPart << ", up to " << c.maxParts
                                        << " parts, budget " << c.budget);
        const BudgetOf budget(c.budget);
        auto seen = std::make_unique<std::atomic<uint8_t>[]>(c.count);
        std::mutex mutex;
        std::vector<std::pair<size_t, size_t>> runs;
        OvParallelFor(c.count, c.minPart, c.maxParts, [&](size_t first, size_t last) {
            for (size_t i = first; i < last; ++i)
                seen[i].fetch_add(1, std::memory_order_relaxed);
            const std::lock_guard<std::mutex> lock(mutex);
            runs.emplace_back(first, last);
        });
        size_t once = 0;
        for (size_t i = 0; i < c.count; ++i)
            once += seen[i].load() == 1 ? 1 : 0;
        EXPECT_EQ(once, c.count);
        const size_t expectedRuns =
            c.count == 0 ? 0 : std::min({std::max<size_t>(c.count / c.minPart, 1), c.maxParts, c.budget + 1});
        EXPECT_EQ(runs.size(), expectedRuns);
        for (const auto& [first, last] : runs)
            EXPECT_TRUE(runs.size() == 1 || last - first >= c.minPart) << first << ".." << last;
        EXPECT_EQ(OvThreadBudgetInUse(), 0u);
    }
}

// With no thread to be had, for a budget of none or one that other work holds
// whole, every part runs on the calling thread.
TEST(OvParallel, WorksOnTheCallerWhenNoThreadIsFree)
{
    for (const bool exhausted : {false, true}) {
        SCOPED_TRACE(exhausted ? "budget held elsewhere" : "budget of none");
        const BudgetOf budget(exhausted ? 3 : 0);
        OvThreadShare elsewhere(3);
        std::mutex mutex;
        std::set<std::thread::id> threads;
        size_t parts = 0;
        OvRunParts(4, [&](size_t, size_t count) {
            const std::lock_guard<std::mutex> lock(mutex);
            threads.insert(std::this_thread::get_id());
            parts = count;
        });
        EXPECT_EQ(parts, 1u);
        EXPECT_EQ(threads, std::set<std::thread::id> {std::this_thread::get_id()});
    }
}

// A failing part does not stop the others: every part ends, the first failure
// comes back to the caller once all have, and the budget is whole again.
TEST(OvParallel, RethrowsTheFirstFailureOnceEveryPartHasEnded)
{
    const BudgetOf budget(3);
    struct Case
    {
        size_t failingFirst; // the part that throws first; part 3 throws later
        const char* name;
    };
    for (const Case c : {Case {1, "a helper"}, Case {0, "the caller"}}) {
        SCOPED_TRACE(std::string("first failure on ") + c.name);
        std::atomic<size_t> ended {0};
        std::atomic<bool> firstThrown {false};
        try {
            OvRunParts(4, [&](size_t part, size_t parts) {
                ASSERT_EQ(parts, 4u);
                if (part == c.failingFirst) {
                    firstThrown = true;
                    throw std::runtime_error("first");
                }
                while (!firstThrown)
                    std::this_thread::yield();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ++ended;
                if (part == 3)
                    throw std::runtime_error("later");
            });
            ADD_FAILURE() << "no failure came back";
        } catch (const std::runtime_error& failure) {
            EXPECT_STREQ(failure.what(), "first");
        }
        EXPECT_EQ(ended.load(), 3u);
        EXPECT_EQ(OvThreadBudgetInUse(), 0u);
    }
}

// Parts that split their own work again take what the budget has left: the
// threads at work never pass the budget, and nothing waits for a thread.
TEST(OvParallel, NestedSplitsStayWithinTheBudget)
{
    const BudgetOf budget(3);
    std::atomic<size_t> working {1}; // the calling thread
    std::atomic<size_t> mostWorking {1};
    std::atomic<size_t> inner {0};
    const auto enter = [&] {
        const size_t now = ++working;
        size_t most = mostWorking.load();
        while (now > most && !mostWorking.compare_exchange_weak(most, now)) {}
    };
    OvRunParts(4, [&](size_t outerPart, size_t) {
        if (outerPart != 0)
            enter();
        OvRunParts(4, [&](size_t part, size_t) {
            if (part != 0)
                enter();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ++inner;
            if (part != 0)
                --working;
        });
        if (outerPart != 0)
            --working;
    });
    EXPECT_LE(mostWorking.load(), 4u);
    EXPECT_GE(inner.load(), 4u); // every outer part ran its inner parts
    EXPECT_EQ(OvThreadBudgetInUse(), 0u);
}

// Helper threads take no more than the budget has; a thread gives its share
// back as its task ends, and Join hands its failure to the caller.
TEST(OvParallel, HelperThreadsTakeAndGiveBackTheirShare)
{
    const BudgetOf budget(2);
    OvHelperThreads helpers;
    EXPECT_EQ(helpers.Reserve(5), 2u);
    EXPECT_EQ(OvThreadBudgetInUse(), 2u);
    std::atomic<bool> release {false};
    EXPECT_EQ(helpers.Start([&](size_t helper) {
        while (!release)
            std::this_thread::yield();
        if (helper == 1)
            throw std::logic_error("helper 1");
    }),
              2u);
    OvThreadShare more(1);
    EXPECT_EQ(more.Count(), 0u);
    release = true;
    EXPECT_THROW(helpers.Join(), std::logic_error);
    EXPECT_EQ(OvThreadBudgetInUse(), 0u);
    EXPECT_EQ(more.Take(3), 2u);
}

} // namespace
