// SPDX-License-Identifier: MIT
// What happens while an external tool runs. The tool filers hand the started
// process to a reactor and learn whether it ended by itself (true) or was
// cancelled (false); they know nothing of dialogs.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "OvChildProcess.h"

// Runs once a cancelled tool has ended and been reaped (the ended process is
// passed for a look at how it ended): the caller removes the run's output there.
using OvAfterCancel = std::function<void(const OvChildProcess& ended)>;

class OvMeshExternalToolReactor
{
public:
    virtual ~OvMeshExternalToolReactor() = default;

    // Takes over the started process. Returns true when it ended by itself (it
    // is reaped then), false when the user cancelled. A cancelled tool has been
    // asked to end (SIGTERM), so that it can remove what it was writing; it is
    // killed when it has not ended within a grace time, reaped, and then
    // afterCancel runs. That may all happen after Run has returned, so that a
    // Cancel gives control back at once; it is complete when the reactor is
    // destroyed. The import flag tells the direction of the run.
    virtual bool Run(OvChildProcess process, bool import, OvAfterCancel afterCancel) = 0;
};

// The waiter and cancel protocol of one tool run, shared by every way of showing
// progress. A waiter thread waits for the process to end (without reaping it)
// and reports the end once, unless Cancel came first. Cancel marks the run
// cancelled and asks the tool to end, and returns at once; FinishCancel then
// gives the tool its grace time, kills it when needed and waits for the waiter
// thread. A Cancel that comes after the end was reported, but before it was
// handled, still counts: the run is cancelled.
class OvToolProcessWaiter
{
public:
    // The tool is killed when it has not ended this long after a Cancel.
    static constexpr int kCancelGraceMilliseconds = 2000;

    explicit OvToolProcessWaiter(OvChildProcess& process);
    // A waiter thread still running (no Finish, no FinishCancel) is stopped by
    // killing the tool, so neither the thread nor the process outlives the waiter.
    ~OvToolProcessWaiter();
    OvToolProcessWaiter(const OvToolProcessWaiter&) = delete;
    OvToolProcessWaiter& operator=(const OvToolProcessWaiter&) = delete;

    // Starts the waiter thread. When the process ends and no Cancel came before,
    // onEnded runs once on that thread, under the waiter's lock: it should only
    // post a message to the thread that shows the progress (it must not wait for
    // that thread). After Cancel has returned it never runs. False when the
    // thread cannot be started (or was started already).
    bool Start(std::function<void()> onEnded);

    // After the reported end: waits for the waiter thread, which is returning.
    void Finish();

    // Marks the run cancelled and asks the tool to end; returns at once. Only
    // the first call signals the tool.
    void Cancel();

    // After Cancel: waits for the tool to end, kills it once the grace time is
    // over, and waits for the waiter thread. Blocks for up to the grace time.
    void FinishCancel();

    // True when the process ended by itself and no Cancel came at any time.
    bool EndedByItself() const;

    // The waiter thread was started and has not been waited for yet.
    bool Waiting() const { return waiterThread.joinable(); }

private:
    void WaitForToolProcess();
    void JoinWaiter();

    OvChildProcess& process;
    std::function<void()> onEnded;
    std::thread waiterThread;
    mutable std::mutex mutex; // guards the two flags and the call of onEnded
    bool cancelled = false;
    bool ended = false;
};

// Shows the progress of one run: starts the waiter with a callback that posts
// to the showing thread, and returns when the posted end arrived (after
// Finish) or the user cancelled (after Cancel). Returning early, or throwing,
// counts as a cancelled run.
using OvToolProgressView = std::function<void(OvToolProcessWaiter& waiter)>;

// The registry's one reactor. Without a progress view it simply waits for the
// process; the viewer installs its "Processing file" dialog as the view.
// Cancelled runs are finished on threads of their own.
class OvMeshExternalToolAsyncReactor : public OvMeshExternalToolReactor
{
public:
    OvMeshExternalToolAsyncReactor();
    // Waits for every cancelled run, so no tool and no zombie outlives it.
    ~OvMeshExternalToolAsyncReactor() override;

    bool Run(OvChildProcess process, bool import, OvAfterCancel afterCancel) override;

    void SetProgressView(OvToolProgressView view) { progressView = std::move(view); }

    // Blocks until every cancelled run has ended, been reaped and cleaned up.
    void WaitForCancelledRuns();

private:
    struct ToolRun;
    struct Stopping;
    // Finishes a cancelled run in the background (here when no thread can be had).
    void FinishInBackground(std::unique_ptr<ToolRun> run, OvAfterCancel afterCancel);
    // Waits for the threads of the runs that have been finished already.
    void ForgetFinishedRuns();

    OvToolProgressView progressView;
    std::vector<std::unique_ptr<Stopping>> stopping;
};
