// SPDX-License-Identifier: MIT
#include "OvMeshExternalToolReactor.h"

#include <atomic>
#include <system_error>

#include "OvPath.h"

OvToolProcessWaiter::OvToolProcessWaiter(OvChildProcess& childProcess) : process(childProcess) {}

OvToolProcessWaiter::~OvToolProcessWaiter()
{
    if (waiterThread.joinable()) {
        Cancel();
        process.Kill();
        JoinWaiter();
    }
}

bool OvToolProcessWaiter::Start(std::function<void()> endCallback)
{
    if (waiterThread.joinable())
        return false;
    onEnded = std::move(endCallback);
    try {
        waiterThread = std::thread(&OvToolProcessWaiter::WaitForToolProcess, this);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void OvToolProcessWaiter::WaitForToolProcess()
{
    process.WaitForEnd();
    // Under the lock, so that once Cancel has returned no report can follow:
    // the callback only posts, and never waits for the thread that cancels.
    std::lock_guard<std::mutex> lock(mutex);
    if (cancelled)
        return;
    ended = true;
    if (onEnded)
        onEnded();
}

void OvToolProcessWaiter::Finish()
{
    JoinWaiter();
}

void OvToolProcessWaiter::Cancel()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (cancelled)
            return;
        cancelled = true;
    }
    // The waiter only waits and never reaps, so the id is still this child's,
    // even when it has just ended. One signal only: a second one could end the
    // tool while it removes what it was writing.
    process.AskToEnd();
}

void OvToolProcessWaiter::FinishCancel()
{
    if (!process.WaitForEnd(kCancelGraceMilliseconds))
        process.Kill();
    // The ended child wakes the waiter, which finds the run cancelled.
    JoinWaiter();
}

bool OvToolProcessWaiter::EndedByItself() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return ended && !cancelled;
}

void OvToolProcessWaiter::JoinWaiter()
{
    if (waiterThread.joinable())
        waiterThread.join();
}

// One run's process and its waiter, kept together at a fixed place: the waiter
// thread uses both until it is joined.
struct OvMeshExternalToolAsyncReactor::ToolRun
{
    explicit ToolRun(OvChildProcess started) : process(std::move(started)) {}

    OvChildProcess process;
    OvToolProcessWaiter waiter {process};
};

// A cancelled run being finished by a thread of its own: it gives the tool its
// grace time, reaps it and cleans up after it.
struct OvMeshExternalToolAsyncReactor::Stopping
{
    std::unique_ptr<ToolRun> run;
    OvAfterCancel afterCancel;
    std::thread thread;
    std::atomic<bool> done {false};

    void Finish()
    {
        run->waiter.FinishCancel();
        run->process.Reap();
        if (afterCancel) {
            try {
                afterCancel(run->process);
            } catch (...) { // a clean-up that fails leaves a file, never a stray thread
            }
        }
        done = true;
    }
};

OvMeshExternalToolAsyncReactor::OvMeshExternalToolAsyncReactor()
{
    // The private temporary folder, where imports write, is made before the
    // reactor, so that it is removed at exit only after the reactor has waited
    // for its cancelled runs.
    GetTempFolder();
}

OvMeshExternalToolAsyncReactor::~OvMeshExternalToolAsyncReactor()
{
    WaitForCancelledRuns();
}

bool OvMeshExternalToolAsyncReactor::Run(OvChildProcess process, bool /*import*/, OvAfterCancel afterCancel)
{
    ForgetFinishedRuns();
    auto run = std::make_unique<ToolRun>(std::move(process));
    if (!progressView) {
        run->process.Reap();
        return true;
    }
    try {
        progressView(run->waiter);
    } catch (...) {
        run->waiter.Cancel();
        FinishInBackground(std::move(run), std::move(afterCancel));
        throw;
    }
    // A view that returned without seeing the end (it failed to show) leaves a
    // running process: that run is cancelled.
    if (!run->waiter.EndedByItself()) {
        run->waiter.Cancel();
        FinishInBackground(std::move(run), std::move(afterCancel));
        return false;
    }
    run->waiter.Finish();
    run->process.Reap();
    return true;
}

void OvMeshExternalToolAsyncReactor::FinishInBackground(std::unique_ptr<ToolRun> run, OvAfterCancel afterCancel)
{
    stopping.reserve(stopping.size() + 1); // the push below cannot fail once the thread runs
    auto entry = std::make_unique<Stopping>();
    entry->run = std::move(run);
    entry->afterCancel = std::move(afterCancel);
    try {
        entry->thread = std::thread(&Stopping::Finish, entry.get());
    } catch (const std::system_error&) {
        // No thread to be had: the run is finished here, within the grace time.
        entry->Finish();
        return;
    }
    stopping.push_back(std::move(entry));
}

void OvMeshExternalToolAsyncReactor::ForgetFinishedRuns()
{
    for (auto it = stopping.begin(); it != stopping.end();) {
        if ((*it)->done) {
            (*it)->thread.join();
            it = stopping.erase(it);
        } else {
            ++it;
        }
    }
}

void OvMeshExternalToolAsyncReactor::WaitForCancelledRuns()
{
    for (auto& entry : stopping)
        entry->thread.join();
    stopping.clear();
}
