// SPDX-License-Identifier: MIT
#include "OvTerminationCleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

constexpr int kPendingSlots = 64;
constexpr size_t kPathBytes = 4096;
constexpr int kChildSlots = 8;
constexpr int kGraceMilliseconds = 2000;
constexpr int kStepMilliseconds = 10;

// A slot is free (0), being filled (1) or holds a path (2). The handler reads
// only slots that hold a path; a recording thread claims a free slot first.
struct PendingSlot
{
    std::atomic<int> state {0};
    char path[kPathBytes];
};

PendingSlot pendingFiles[kPendingSlots];
std::atomic<pid_t> runningChildren[kChildSlots];
char privateFolder[kPathBytes];
std::atomic<bool> privateFolderSet {false};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free,
              "the signal handler needs lock-free atomics");

void SleepMilliseconds(int milliseconds)
{
    timespec pause {0, milliseconds * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {}
}

// Asks a child to end, gives it the grace time to remove its own output, then
// kills it. It is reaped here: the process ends right after.
void EndChild(pid_t pid)
{
    if (pid <= 0 || kill(pid, SIGTERM) != 0)
        return;
    for (int waited = 0; waited < kGraceMilliseconds; waited += kStepMilliseconds) {
        const pid_t result = waitpid(pid, nullptr, WNOHANG);
        if (result == pid || (result < 0 && errno != EINTR))
            return;
        SleepMilliseconds(kStepMilliseconds);
    }
    kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
}

// Removes what a folder holds, one level of subfolders deep (what the programs
// put there), then the folder. getdents64 reads the entries without the heap.
void RemoveFolderContents(const char* folder, int depth)
{
    const int dir = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (dir < 0)
        return;
    alignas(8) static char entries[2][8192];
    char* buffer = entries[depth > 0 ? 1 : 0];
    for (;;) {
        const long n = syscall(SYS_getdents64, dir, buffer, sizeof entries[0]);
        if (n <= 0)
            break;
        bool removedAny = false;
        for (long offset = 0; offset < n;) {
            struct Entry
            {
                ino64_t ino;
                off64_t off;
                unsigned short reclen;
                unsigned char type;
                char name[1];
            };
            const auto* entry = reinterpret_cast<const Entry*>(buffer + offset);
            offset += entry->reclen;
            if (std::strcmp(entry->name, ".") == 0 || std::strcmp(entry->name, "..") == 0)
                continue;
            if (unlinkat(dir, entry->name, 0) == 0) {
                removedAny = true;
            } else if (errno == EISDIR && depth == 0) {
                char inner[kPathBytes];
                const size_t folderLength = std::strlen(folder);
                const size_t nameLength = std::strlen(entry->name);
                if (folderLength + 1 + nameLength < sizeof inner) {
                    std::memcpy(inner, folder, folderLength);
                    inner[folderLength] = '/';
                    std::memcpy(inner + folderLength + 1, entry->name, nameLength + 1);
                    RemoveFolderContents(inner, depth + 1);
                    removedAny = true;
                }
            }
        }
        // Entries removed while reading may shift the rest: read again from the start.
        if (removedAny)
            lseek(dir, 0, SEEK_SET);
        else
            break;
    }
    close(dir);
    rmdir(folder);
}

void CleanUpAndEnd(int signalNumber)
{
    const int savedErrno = errno;
    for (std::atomic<pid_t>& child : runningChildren)
        EndChild(child.exchange(0));
    for (PendingSlot& slot : pendingFiles)
        if (slot.state.load() == 2)
            unlink(slot.path);
    if (privateFolderSet.load())
        RemoveFolderContents(privateFolder, 0);
    errno = savedErrno;
    // The handler was reset on entry, so this ends the process as the signal would have.
    raise(signalNumber);
}

} // namespace

namespace OvTerminationCleanup {

void Install()
{
    struct sigaction action = {};
    action.sa_handler = CleanUpAndEnd;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&action.sa_mask, signalNumber);
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signalNumber, &action, nullptr);
}

int AddPendingFile(const std::string& path)
{
    if (path.empty() || path.size() >= kPathBytes)
        return -1;
    for (int i = 0; i < kPendingSlots; ++i) {
        int expected = 0;
        if (pendingFiles[i].state.compare_exchange_strong(expected, 1)) {
            std::memcpy(pendingFiles[i].path, path.c_str(), path.size() + 1);
            pendingFiles[i].state.store(2);
            return i;
        }
    }
    return -1;
}

void RemovePendingFile(int slot)
{
    if (slot >= 0 && slot < kPendingSlots)
        pendingFiles[slot].state.store(0);
}

void SetPrivateFolder(const std::string& path)
{
    privateFolderSet.store(false);
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty() || folder.size() >= kPathBytes)
        return;
    std::memcpy(privateFolder, folder.c_str(), folder.size() + 1);
    privateFolderSet.store(true);
}

void AddRunningChild(pid_t pid)
{
    for (std::atomic<pid_t>& child : runningChildren) {
        pid_t expected = 0;
        if (child.compare_exchange_strong(expected, pid))
            return;
    }
}

void RemoveRunningChild(pid_t pid)
{
    for (std::atomic<pid_t>& child : runningChildren) {
        pid_t expected = pid;
        child.compare_exchange_strong(expected, 0);
    }
}

} // namespace OvTerminationCleanup
