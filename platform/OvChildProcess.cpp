// SPDX-License-Identifier: MIT
#include "OvChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "OvTerminationCleanup.h"

extern char** environ;

namespace {

// What the child does between fork and exec. Only calls that are safe after a
// fork of a threaded process: no heap, no locks. A failure is written to the
// report pipe as an error number, and the child ends.
[[noreturn]] void RunChild(const char* program, char* const* argv, const char* workingFolder, pid_t parent,
                           int reportFd)
{
    // Standard input is about to be replaced: the report pipe must not be one
    // of the three standard descriptors (when the parent had them closed).
    if (reportFd <= STDERR_FILENO) {
        const int moved = fcntl(reportFd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        if (moved < 0)
            _exit(127);
        reportFd = moved;
    }
    const auto fail = [reportFd](int error) {
        while (write(reportFd, &error, sizeof error) < 0 && errno == EINTR) {}
        _exit(127);
    };
    // The caller's handlers and blocked signals (a GUI toolkit sets some) are
    // not the child's business.
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber)
        sigaction(signalNumber, &byDefault, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // The child ends with its parent: SIGTERM, so that a tool removes what it
    // was writing. A parent that ended before this took hold has a new parent by now.
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0)
        fail(errno);
    if (getppid() != parent)
        _exit(127);

    const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (input < 0)
        fail(errno);
    if (dup2(input, STDIN_FILENO) < 0)
        fail(errno);
    if (input != STDIN_FILENO)
        close(input);
    // Every descriptor above standard error goes, whether or not its owner
    // remembered close-on-exec; the report pipe closes at exec by itself.
    if (reportFd > STDERR_FILENO + 1)
        close_range(STDERR_FILENO + 1, static_cast<unsigned>(reportFd) - 1, 0);
    close_range(static_cast<unsigned>(reportFd) + 1, ~0u, 0);
    if (workingFolder != nullptr && chdir(workingFolder) != 0)
        fail(errno);
    execve(program, argv, environ);
    fail(errno);
    _exit(127);
}

} // namespace

OvChildProcess::~OvChildProcess()
{
    Kill();
    Reap();
}

int OvChildProcess::Start(const std::string& programPath, const std::vector<std::string>& arguments,
                          const std::string& workingFolder)
{
    if (pid > 0)
        return EBUSY;

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return errno;
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        close(report[0]);
        close(report[1]);
        return error;
    }
    if (child == 0)
        RunChild(programPath.c_str(), argv.data(), workingFolder.empty() ? nullptr : workingFolder.c_str(), parent,
                 report[1]);

    // The pipe closes at the exec: nothing read means the program runs.
    close(report[1]);
    int error = 0;
    ssize_t got;
    while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {}
    close(report[0]);
    if (got == static_cast<ssize_t>(sizeof error)) {
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
        return error != 0 ? error : ECHILD;
    }
    pid = child;
    reaped = false;
    exitCode = termSignal = -1;
    OvTerminationCleanup::AddRunningChild(pid);
    return 0;
}

void OvChildProcess::WaitForEnd() const
{
    if (pid <= 0 || reaped)
        return;
    siginfo_t info {};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {}
}

void OvChildProcess::Kill()
{
    if (pid > 0 && !reaped)
        kill(pid, SIGKILL);
}

void OvChildProcess::Terminate(int graceMilliseconds)
{
    if (pid <= 0 || reaped)
        return;
    kill(pid, SIGTERM);
    constexpr int kStepMilliseconds = 10;
    for (int waited = 0; waited < graceMilliseconds; waited += kStepMilliseconds) {
        siginfo_t info {};
        // WNOHANG with WNOWAIT: has it ended? (si_pid stays 0 while it runs)
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(kStepMilliseconds));
    }
    kill(pid, SIGKILL);
}

void OvChildProcess::Reap()
{
    if (pid <= 0 || reaped)
        return;
    int status = 0;
    pid_t result;
    while ((result = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {}
    // ECHILD: someone else collected it (SIGCHLD ignored); it is gone either way.
    reaped = true;
    OvTerminationCleanup::RemoveRunningChild(pid);
    if (result == pid) {
        if (WIFEXITED(status))
            exitCode = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            termSignal = WTERMSIG(status);
    }
}
