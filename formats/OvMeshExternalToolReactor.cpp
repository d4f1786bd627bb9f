// SPDX-License-Identifier: MIT
#include "OvMeshExternalToolReactor.h"

#include <system_error>

OvToolProcessWaiter::OvToolProcessWaiter(OvChildProcess& childProcess) : process(childProcess) {}

OvToolProcessWaiter::~OvToolProcessWaiter()
{
    if (waiterThread.joinable())
        Cancel();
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
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (cancelled)
            return;
        ended = true;
    }
    // Outside the lock: the callback posts and returns; nothing here runs after it.
    if (onEnded)
        onEnded();
}

void OvToolProcessWaiter::Finish()
{
    JoinWaiter();
}

namespace {

constexpr int kCancelGraceMilliseconds = 2000;

} // namespace

void OvToolProcessWaiter::Cancel()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        cancelled = true;
    }
    // The waiter only waits and never reaps, so the id is still this child's,
    // even when it has just ended; the ended child wakes the waiter. The tool
    // gets a moment to remove the file it was writing before it is killed.
    process.Terminate(kCancelGraceMilliseconds);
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

bool OvMeshExternalToolAsyncReactor::Run(OvChildProcess& process, bool /*import*/)
{
    if (!progressView) {
        process.WaitForEnd();
        return true;
    }
    OvToolProcessWaiter waiter(process);
    try {
        progressView(waiter);
    } catch (...) {
        waiter.Cancel();
        throw;
    }
    // A view that returned without seeing the end (it failed to show) leaves a
    // running process: that run is cancelled.
    if (!waiter.EndedByItself()) {
        waiter.Cancel();
        return false;
    }
    waiter.Finish();
    return true;
}
