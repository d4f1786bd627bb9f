// SPDX-License-Identifier: MIT
// One child process, started from an argument vector without a shell.
//
// The process id stays the child's own until the child is reaped, so the class
// keeps "ended" and "reaped" apart: WaitForEnd blocks until the child has ended
// but leaves it unreaped (a zombie still holds its id), which lets another
// thread wait while the owner may still Kill safely; Reap collects it, after
// which the id is never used again. The destructor kills and reaps a child that
// is still there, so no zombie and no stray process outlives the object.
//
// Threads: the owner starts, kills, reaps and destroys. Any one other thread
// may call WaitForEnd between Start and Reap; the owner must not Reap (nor
// destroy the object) until that thread has returned.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class OvChildProcess
{
public:
    OvChildProcess() = default;
    ~OvChildProcess();
    OvChildProcess(const OvChildProcess&) = delete;
    OvChildProcess& operator=(const OvChildProcess&) = delete;

    // Starts the program at programPath (no search of PATH) with the arguments,
    // the first of which is the program's own name. The child runs in
    // workingFolder, reads standard input from /dev/null, keeps standard output
    // and error, inherits no other descriptor, and starts with an empty signal
    // mask and default signal handling. It gets SIGTERM when the thread that
    // started it ends (the program's main thread: when the program ends, however
    // it ends), so no tool outlives the program that runs it. While it runs, a
    // fatal signal to this process ends it first (OvTerminationCleanup).
    // Returns 0, or the error number of the
    // failure (the program could not be executed, the folder not entered); after
    // a failure no process exists.
    int Start(const std::string& programPath, const std::vector<std::string>& arguments,
              const std::string& workingFolder);

    // Blocks until the child has ended, without reaping it. Returns at once when
    // no child was started or it has been reaped.
    void WaitForEnd() const;

    // Sends SIGKILL while the child is unreaped (a zombie ignores it); otherwise
    // does nothing, so a process id that has been handed on is never signalled.
    void Kill();

    // Asks the child to end (SIGTERM), so that it can remove what it was writing,
    // and kills it when it has not ended within `grace` milliseconds. Like Kill,
    // signals only an unreaped child, and leaves it unreaped.
    void Terminate(int graceMilliseconds);

    // Blocks until the child has ended and reaps it. Does nothing when no child
    // was started or it is reaped already.
    void Reap();

    bool Started() const { return pid > 0; }
    bool Reaped() const { return reaped; }
    pid_t Id() const { return pid; }

    // How the reaped child ended: its exit code, or the signal that ended it;
    // -1 when it did not end that way or is not reaped.
    int ExitCode() const { return exitCode; }
    int TermSignal() const { return termSignal; }

private:
    pid_t pid = -1;
    bool reaped = false;
    int exitCode = -1;
    int termSignal = -1;
};
