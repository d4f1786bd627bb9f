// SPDX-License-Identifier: MIT
// What happens while an external tool runs. The tool filers hand the started
// process to a reactor and learn whether it ended by itself (true) or was
// cancelled (false); they know nothing of dialogs.
#pragma once

#include <functional>
#include <mutex>
#include <thread>

#include "OvChildProcess.h"

class OvMeshExternalToolReactor
{
public:
    virtual ~OvMeshExternalToolReactor() = default;

    // Returns when the process has ended: true when it ended by itself, false
    // when it was cancelled. The process may be ended but is never reaped here;
    // the caller reaps it. The import flag tells the direction of the run.
    virtual bool Run(OvChildProcess& process, bool import) = 0;
};

// The waiter and cancel protocol of one tool run, shared by every way of showing
// progress. A waiter thread waits for the process to end (without reaping it)
// and reports the end once, unless Cancel came first; Cancel marks the run
// cancelled, kills the process (its id is still its own, as nothing has reaped
// it) and waits for the waiter thread to end. A Cancel that comes after the end
// was reported, but before it was handled, still counts: the run is cancelled.
class OvToolProcessWaiter
{
public:
    explicit OvToolProcessWaiter(OvChildProcess& process);
    // Cancels a run that is still waited for, so neither the thread nor the
    // process outlives the waiter.
    ~OvToolProcessWaiter();
    OvToolProcessWaiter(const OvToolProcessWaiter&) = delete;
    OvToolProcessWaiter& operator=(const OvToolProcessWaiter&) = delete;

    // Starts the waiter thread. When the process ends and no Cancel came before,
    // onEnded runs once on that thread; it should only post a message to the
    // thread that shows the progress (it must not wait for that thread). False
    // when the thread cannot be started (or was started already).
    bool Start(std::function<void()> onEnded);

    // After the reported end: waits for the waiter thread, which is returning.
    void Finish();

    // Marks the run cancelled, kills the process and waits for the waiter thread.
    void Cancel();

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
    mutable std::mutex mutex; // guards the two flags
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
class OvMeshExternalToolAsyncReactor : public OvMeshExternalToolReactor
{
public:
    bool Run(OvChildProcess& process, bool import) override;

    void SetProgressView(OvToolProgressView view) { progressView = std::move(view); }

private:
    OvToolProgressView progressView;
};
