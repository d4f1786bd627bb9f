// SPDX-License-Identifier: MIT
#include "OvChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

extern char** environ;

namespace {

// The spawn attributes and file actions, released on every way out.
class SpawnSetup
{
public:
    SpawnSetup()
    {
        attributesReady = posix_spawnattr_init(&attributes) == 0;
        actionsReady = posix_spawn_file_actions_init(&actions) == 0;
    }
    ~SpawnSetup()
    {
        if (attributesReady)
            posix_spawnattr_destroy(&attributes);
        if (actionsReady)
            posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // 0 or the first error.
    int Prepare(const std::string& workingFolder)
    {
        if (!attributesReady || !actionsReady)
            return ENOMEM;
        // The caller's blocked signals and handlers (a GUI toolkit sets some) are
        // not the child's business.
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        int error = posix_spawnattr_setsigmask(&attributes, &none);
        if (error == 0)
            error = posix_spawnattr_setsigdefault(&attributes, &all);
        if (error == 0)
            error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        if (error == 0)
            error = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        // Every descriptor above standard error is closed, whether or not its
        // owner remembered close-on-exec.
        if (error == 0)
            error = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        if (error == 0 && !workingFolder.empty())
            error = posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
        return error;
    }

    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;

private:
    bool attributesReady = false;
    bool actionsReady = false;
};

} // namespace

OvChildProcess::~OvChildProcess()
{
    Kill();
    Reap();
}

OvChildProcess::OvChildProcess(OvChildProcess&& other) noexcept
    : pid(std::exchange(other.pid, -1)),
      reaped(std::exchange(other.reaped, false)),
      exitCode(std::exchange(other.exitCode, -1)),
      termSignal(std::exchange(other.termSignal, -1))
{}

OvChildProcess& OvChildProcess::operator=(OvChildProcess&& other) noexcept
{
    if (this != &other) {
        Kill();
        Reap();
        pid = std::exchange(other.pid, -1);
        reaped = std::exchange(other.reaped, false);
        exitCode = std::exchange(other.exitCode, -1);
        termSignal = std::exchange(other.termSignal, -1);
    }
    return *this;
}

int OvChildProcess::Start(const std::string& programPath, const std::vector<std::string>& arguments,
                          const std::string& workingFolder)
{
    if (pid > 0)
        return EBUSY;
    SpawnSetup setup;
    if (const int error = setup.Prepare(workingFolder))
        return error;

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // glibc reports a failed exec (or chdir) as the result and has then already
    // collected the child, so a failure leaves no process behind.
    pid_t child = -1;
    const int error = posix_spawn(&child, programPath.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    if (error != 0)
        return error;
    pid = child;
    reaped = false;
    exitCode = termSignal = -1;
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

bool OvChildProcess::WaitForEnd(int timeoutMilliseconds) const
{
    if (pid <= 0 || reaped)
        return true;
    constexpr int kStepMilliseconds = 10;
    for (int waited = 0;; waited += kStepMilliseconds) {
        siginfo_t info {};
        // WNOHANG with WNOWAIT: has it ended? (si_pid stays 0 while it runs.)
        // ECHILD: someone else collected it (SIGCHLD ignored); it has ended.
        const int result = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if ((result == 0 && info.si_pid == pid) || (result != 0 && errno == ECHILD))
            return true;
        if (waited >= timeoutMilliseconds)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kStepMilliseconds));
    }
}

void OvChildProcess::AskToEnd()
{
    if (pid > 0 && !reaped)
        kill(pid, SIGTERM);
}

void OvChildProcess::Terminate(int graceMilliseconds)
{
    AskToEnd();
    if (!WaitForEnd(graceMilliseconds))
        Kill();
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
    if (result == pid) {
        if (WIFEXITED(status))
            exitCode = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            termSignal = WTERMSIG(status);
    }
}
