// SPDX-License-Identifier: MIT
#include "OvStagedOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include "OvAsciiText.h"
#include "OvTerminationCleanup.h"

void OvStagedOutput::RemoveWhenTerminated()
{
    OvTerminationCleanup::Install();
}

OvStagedOutput::OvStagedOutput(const std::string& targetPath)
{
    // An empty target or a refused stage returns with writerPath still empty, so Path() is empty
    // and Commit() is false.
    if (targetPath.empty() || !output.Stage(targetPath, "part"))
        return;
    const std::string& staged = output.StagedPath();
    if (IsAscii(staged)) {
        writerPath = staged;
        return;
    }
    const auto slash = staged.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : staged.substr(0, slash + 1);
    // O_PATH opens the folder only as a handle; the descriptor stays open until the destructor so
    // the /proc/self/fd path below keeps resolving, and failing to open it drops the staged file
    // at once.
    folderFd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        output.Discard();
        return;
    }
    // The staged file's own name is ASCII; only the folder needs the detour.
    writerPath = "/proc/self/fd/" + std::to_string(folderFd) + "/" + staged.substr(slash + 1);
}

OvStagedOutput::~OvStagedOutput()
{
    output.Discard();
    if (folderFd >= 0)
        close(folderFd);
}

bool OvStagedOutput::Commit()
{
    // With no writer path the atomic file's Commit is never called.
    return !writerPath.empty() && output.Commit();
}
