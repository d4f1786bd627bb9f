// SPDX-License-Identifier: MIT
#include "OvStagedOutput.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The staged file of the moment, for the signal handler: a fixed buffer and a
// flag, the only kind of state a handler may read.
char pendingPath[4096];
volatile std::sig_atomic_t pendingSet = 0;

void RemovePendingAndEnd(int signalNumber)
{
    if (pendingSet)
        unlink(pendingPath);
    // The handler was reset on entry, so this ends the process as the signal would have.
    raise(signalNumber);
}

void SetPending(const std::string& path)
{
    pendingSet = 0;
    if (path.empty() || path.size() >= sizeof pendingPath)
        return;
    std::memcpy(pendingPath, path.c_str(), path.size() + 1);
    pendingSet = 1;
}

} // namespace

void OvStagedOutput::RemoveWhenTerminated()
{
    struct sigaction action = {};
    action.sa_handler = RemovePendingAndEnd;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signalNumber, &action, nullptr);
}

OvStagedOutput::OvStagedOutput(std::string targetPath) : target(std::move(targetPath))
{
    if (target.empty())
        return;
    std::vector<char> name(target.begin(), target.end());
    const char suffix[] = ".partXXXXXX";
    name.insert(name.end(), suffix, suffix + sizeof suffix);
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return;
    // mkstemp makes the file private; the result gets the mode any new file of
    // the user would get.
    const mode_t mask = umask(0);
    umask(mask);
    const bool ready = fchmod(fd, 0666 & ~mask) == 0;
    if (close(fd) != 0 || !ready) {
        std::remove(name.data());
        return;
    }
    stagedPath = name.data();
    SetPending(stagedPath);
}

OvStagedOutput::~OvStagedOutput()
{
    pendingSet = 0;
    if (!stagedPath.empty())
        std::remove(stagedPath.c_str());
}

bool OvStagedOutput::Commit()
{
    if (stagedPath.empty())
        return false;
    pendingSet = 0;
    if (std::rename(stagedPath.c_str(), target.c_str()) != 0)
        return false;
    stagedPath.clear();
    return true;
}
