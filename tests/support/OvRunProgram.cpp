// SPDX-License-Identifier: MIT
#include "OvRunProgram.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>

// The process's own environment, a null-terminated array of "NAME=value" strings that Environment
// copies for the child.
extern char** environ;

namespace {

// The inherited environment with the given entries added or replaced.
std::vector<std::string> Environment(const std::vector<std::string>& extra)
{
    // The name is the text before the first '='. An inherited entry is dropped when any extra
    // entry has the same name, and the extras go last, so inheriting PATH=/bin with extras
    // {"PATH=/x", "A=1"} ends the list with PATH=/x, A=1.
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& x : extra)
            replaced = replaced || x.substr(0, x.find('=')) == name;
        if (!replaced)
            entries.push_back(entry);
    }
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
}

// The pointers point into the strings' own buffers, so the strings must outlive them and not
// change until exec. The trailing nullptr ends the list, as execvpe expects.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

OvProgramRun OvRunProgram(const std::vector<std::string>& arguments, const OvProgramOptions& options)
{
    OvProgramRun run;
    if (arguments.empty())
        return run;
    // The arguments are copied because data() on a non-const string gives the char* that argv
    // needs; args and env stay alive until execvpe in the child.
    std::vector<std::string> args = arguments;
    std::vector<std::string> env = Environment(options.environment);
    std::vector<char*> argv = Pointers(args);
    std::vector<char*> envp = Pointers(env);

    int outPipe[2], errPipe[2];
    // With O_CLOEXEC the program inherits only the ends that dup2 puts on descriptors 1 and 2,
    // since dup2 clears the flag on the new descriptor.
    if (pipe2(outPipe, O_CLOEXEC) != 0)
        return run;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return run;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        const int in = open("/dev/null", O_RDONLY);
        // Any failure here exits with 127, which the parent reports as that exit code.
        if (in < 0 || dup2(in, 0) < 0 || dup2(outPipe[1], 1) < 0 || dup2(errPipe[1], 2) < 0)
            _exit(127);
        // SIGXFSZ is ignored so that a write past the limit fails with EFBIG instead of killing
        // the program; the soft and hard limits are the same.
        if (options.fileSizeLimit > 0) {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit {static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execvpe(argv[0], argv.data(), envp.data());
        // Reached only when execvpe fails; _exit skips the atexit handlers and stdio buffers the
        // child copied from this process.
        _exit(127);
    }
    // The parent drops its write ends first; otherwise read would never see end of file, because
    // this process would still hold a writer.
    close(outPipe[1]);
    close(errPipe[1]);
    // fork failed: the write ends are already closed, and exitCode stays -1.
    if (pid < 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        return run;
    }

    // With timeoutSeconds 0 the deadline is never checked and poll waits without limit (-1).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int openPipes = 2;
    while (openPipes > 0) {
        int waitMs = -1;
        if (options.timeoutSeconds > 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // With timeoutSeconds 5, once 5 s have passed left is 0 or less, so the child is
            // killed and reading stops.
            if (left.count() <= 0) {
                run.timedOut = true;
                kill(pid, SIGKILL);
                break;
            }
            waitMs = static_cast<int>(left.count());
        }
        // A poll interrupted by a signal (EINTR) goes round again; any other poll error ends the
        // loop.
        const int ready = poll(fds, 2, waitMs);
        if (ready < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char chunk[4096];
            const ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
            if (n > 0) {
                sinks[i]->append(chunk, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --openPipes;
            }
        }
    }
    for (const pollfd& fd : fds)
        if (fd.fd >= 0)
            close(fd.fd);
    int status = 0;
    // Reaping here leaves no zombie, including after a SIGKILL; the call is retried when a signal
    // interrupts it.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (!run.timedOut && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    return run;
}

// waitpid(-1, WNOHANG) fails with ECHILD only when no child exists at all; a running child gives
// 0, and an unreaped one gives its pid.
void ExpectNoChildLeft()
{
    int status = 0;
    errno = 0;
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

bool OvProgramOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // An empty PATH element means the current folder, so "/bin::/usr/bin" tries "./name"
        // second. is_regular_file rules out directories, which also pass X_OK.
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(candidate))
            return true;
    }
    return false;
}
