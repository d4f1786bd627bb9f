// SPDX-License-Identifier: MIT
#include "OvInChild.h"

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <exception>

namespace {

// Writes until all of text is sent, carrying on after short writes and EINTR; any other error, or
// a zero return, drops the rest silently, so the parent gets a shortened result.
void SendAll(int fd, const std::string& text)
{
    size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = write(fd, text.data() + sent, text.size() - sent);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}

// Reads until end of file, which comes only when every write end is closed; an error other than
// EINTR ends the read with what has arrived so far.
std::string ReceiveAll(int fd)
{
    std::string text;
    char chunk[4096];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return text;
        text.append(chunk, static_cast<size_t>(n));
    }
}

// What the child sets up before the work; empty, or why it could not.
std::string ApplyConditions(const OvChildConditions& conditions)
{
    umask(022);
    const uid_t user = conditions.asNobody ? 65534 : conditions.asUser;
    // Drops only when running as root with a user other than 0; supplementary groups are cleared
    // and the gid is set before the uid, since after setuid the process may no longer change them.
    if (user != 0 && getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0))
        return "exception: cannot drop to uid " + std::to_string(user);
    if (conditions.fileSizeLimit >= 0) {
        std::signal(SIGXFSZ, SIG_IGN); // a write beyond the limit fails instead of ending the child
        const rlimit limit {static_cast<rlim_t>(conditions.fileSizeLimit),
                            static_cast<rlim_t>(conditions.fileSizeLimit)};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return "exception: cannot limit the file size";
    }
    return {};
}

} // namespace

// The parent closes its write end before reading, or ReceiveAll would never see end of file, and
// it reaps the child only after the text is in. The child ends with _exit, so the forked copy of
// the test runs no exit handlers.
std::string RunInChild(const OvChildConditions& conditions, const std::function<std::string()>& work)
{
    int channel[2];
    if (pipe(channel) != 0)
        return "exception: pipe failed";
    const pid_t child = fork();
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        return "exception: fork failed";
    }
    if (child == 0) {
        close(channel[0]);
        std::string result = ApplyConditions(conditions);
        if (result.empty()) {
            try {
                result = work();
            } catch (const std::exception& error) {
                result = std::string("exception: ") + error.what();
            }
        }
        SendAll(channel[1], result);
        _exit(0);
    }
    close(channel[1]);
    std::string result = ReceiveAll(channel[0]);
    close(channel[0]);
    // The exit status is not looked at: a child killed before it sends anything gives "", which
    // the SIGKILL test expects.
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
    return result;
}

// The tool's id comes back as raw pid_t bytes; the parent blocks until report is called or the
// child ends, so on return the child's set-up is done. A child that ends without reporting leaves
// tool at -1, and if pipe fails, program also stays -1.
OvRunningProgram StartProgram(const std::function<void(const std::function<void(pid_t)>& report)>& body)
{
    OvRunningProgram running;
    int channel[2];
    if (pipe(channel) != 0)
        return running;
    running.program = fork();
    if (running.program == 0) {
        close(channel[0]);
        // report runs in the child; a short write ends it with exit code 1.
        body([&](pid_t tool) {
            if (write(channel[1], &tool, sizeof tool) != static_cast<ssize_t>(sizeof tool))
                _exit(1);
        });
        _exit(0);
    }
    close(channel[1]);
    // After a failed fork, program is negative and no read is made, so tool stays -1.
    if (running.program > 0 &&
        read(channel[0], &running.tool, sizeof running.tool) != static_cast<ssize_t>(sizeof running.tool))
        running.tool = -1;
    close(channel[0]);
    return running;
}
