// SPDX-License-Identifier: MIT
#include "OvAtomicFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

#include "OvTerminationCleanup.h"

namespace {

constexpr size_t kBufferBytes = 1 << 18;
constexpr int kMostLinks = 40; // as the kernel's own limit on a path's links

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Whether the kernel's rule for links in sticky, world-writable folders (such
// as /tmp) lets this process follow the link at path: only a link of its own or
// of the folder's owner, so that no other user can point a write elsewhere. It
// is applied here whatever the kernel's setting, as links are read here and the
// kernel's open never sees them. The file-system uid is the effective one.
bool MayFollowLink(const std::string& path, const struct stat& link)
{
    const std::string folder = FolderOf(path);
    struct stat parent;
    if (stat(folder.empty() ? "." : folder.c_str(), &parent) != 0)
        return false;
    constexpr mode_t kShared = S_ISVTX | S_IWOTH;
    return (parent.st_mode & kShared) != kShared || link.st_uid == geteuid() || link.st_uid == parent.st_uid;
}

// The path a write should replace: links are followed to the file at the end of
// the chain (also when that file does not exist yet). ELOOP when the chain does
// not end, EACCES for a link another user planted in a sticky, world-writable
// folder (as the kernel refuses an open through it).
int ResolveTarget(const std::string& path, std::string& resolved)
{
    resolved = path;
    for (int hops = 0; hops <= kMostLinks; ++hops) {
        struct stat st;
        if (lstat(resolved.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return 0;
        if (!MayFollowLink(resolved, st))
            return EACCES;
        std::vector<char> link(PATH_MAX + 1);
        const ssize_t n = readlink(resolved.c_str(), link.data(), link.size() - 1);
        if (n <= 0)
            return n == 0 ? ENOENT : errno;
        const std::string destination(link.data(), static_cast<size_t>(n));
        resolved = destination[0] == '/' ? destination : FolderOf(resolved) + destination;
    }
    return ELOOP;
}

// The permission a new file gets from the process's umask.
mode_t NewFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Opens a non-regular target for writing in place. A pipe without a reader is
// refused (ENXIO) rather than waited for.
int OpenInPlace(const std::string& path, const struct stat& st)
{
    const bool pipe = S_ISFIFO(st.st_mode);
    if (!pipe && !S_ISCHR(st.st_mode) && !S_ISBLK(st.st_mode)) {
        errno = EINVAL; // a socket, or anything else no writer can write
        return -1;
    }
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | (pipe ? O_NONBLOCK : O_TRUNC));
    if (fd >= 0 && pipe) {
        const int flags = fcntl(fd, F_GETFL);
        if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            const int error = errno;
            close(fd);
            errno = error;
            return -1;
        }
    }
    return fd;
}

void SyncFolderOf(const std::string& path)
{
    const std::string folder = FolderOf(path);
    const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    if (fsync(dir) != 0)
        errno = 0; // some file systems cannot sync a folder
    close(dir);
}

// Holds back, in this thread and while it lives, the signals that run the
// termination clean-up.
class TerminationHeld
{
public:
    TerminationHeld()
    {
        sigset_t terminating;
        sigemptyset(&terminating);
        for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
            sigaddset(&terminating, signalNumber);
        pthread_sigmask(SIG_BLOCK, &terminating, &previous);
    }
    ~TerminationHeld() { pthread_sigmask(SIG_SETMASK, &previous, nullptr); }
    TerminationHeld(const TerminationHeld&) = delete;
    TerminationHeld& operator=(const TerminationHeld&) = delete;

private:
    sigset_t previous;
};

// Makes an entry under a fresh hidden ASCII name in folder, ending in tail:
// make(path) creates it and is false with errno set when it cannot (EEXIST:
// the name is taken). An ASCII name in the target's folder keeps the rename on
// one file system, and any library takes it unchanged. The entry is made and
// recorded for the termination clean-up with those signals held back, so that
// no signal can end the program between the two. 0 with path and slot set, or
// the error number with path empty.
template <class Make>
int MakeHiddenEntry(const std::string& folder, const std::string& tail, const Make& make, std::string& path, int& slot)
{
    thread_local std::mt19937_64 random {std::random_device {}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, ".ov%012llx", static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
        path = folder + name + tail;
        const TerminationHeld held;
        if (make(path)) {
            slot = OvTerminationCleanup::AddPendingFile(path);
            return 0;
        }
        if (errno != EEXIST) {
            const int error = errno;
            path.clear();
            return error;
        }
    }
    path.clear();
    return EEXIST;
}

} // namespace

OvAtomicFile::~OvAtomicFile()
{
    Discard();
}

int OvAtomicFile::CheckTarget(const std::string& path)
{
    if (path.empty() || path.back() == '/')
        return EISDIR;
    std::string target;
    if (const int error = ResolveTarget(path, target))
        return error;
    struct stat st;
    if (stat(target.c_str(), &st) != 0)
        return errno == ENOENT ? 0 : errno; // a missing folder shows when the file is made
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    // The kernel's own decision for the effective ids, as an open for writing
    // would make it: root passes, a read-only file refuses everyone else.
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;
    return 0;
}

bool OvAtomicFile::Create(const std::string& target, int forcedMode)
{
    return Begin(target, forcedMode, false, std::string());
}

bool OvAtomicFile::Stage(const std::string& target, const std::string& extension)
{
    return Begin(target, -1, true, extension);
}

bool OvAtomicFile::Begin(const std::string& target, int forcedMode, bool byName, const std::string& extension)
{
    Discard();
    errorNumber = CheckTarget(target);
    if (errorNumber != 0)
        return false;
    ResolveTarget(target, targetPath);

    struct stat st;
    const bool exists = stat(targetPath.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        if (byName) {
            errorNumber = EINVAL;
            return false;
        }
        inPlace = true;
        fd = OpenInPlace(targetPath, st);
        if (fd < 0) {
            errorNumber = errno;
            inPlace = false;
            return false;
        }
        buffer.resize(kBufferBytes);
        used = 0;
        return true;
    }

    wantedMode = forcedMode >= 0 ? static_cast<mode_t>(forcedMode) : exists ? (st.st_mode & 07777) : NewFileMode();
    wantedOwner = exists ? st.st_uid : static_cast<uid_t>(-1);
    wantedGroup = exists ? st.st_gid : static_cast<gid_t>(-1);

    const std::string folder = FolderOf(targetPath);
    if (!byName && access("/proc/self/fd", X_OK) == 0) {
        // Our own writers fill an unnamed file in the target's folder, which the
        // kernel drops with its last descriptor however the program ends, even
        // by SIGKILL; Commit names it through /proc. Where the file system has
        // no unnamed files, a named one serves.
        fd = open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            errorNumber = errno;
            return false;
        }
    }
    if (fd < 0) {
        // Private until Commit gives it the target's mode.
        const std::string tail = extension.empty() ? std::string(".tmp") : "." + extension;
        errorNumber = MakeHiddenEntry(
            folder, tail,
            [&](const std::string& path) {
                fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
                return fd >= 0;
            },
            stagedPath, pendingSlot);
        if (errorNumber != 0)
            return false;
    }
    if (byName) {
        const int closing = fd;
        fd = -1;
        if (close(closing) != 0)
            return Fail(errno);
        return true;
    }
    buffer.resize(kBufferBytes);
    used = 0;
    return true;
}

bool OvAtomicFile::WriteAll(const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Fail(errno);
        }
        if (n == 0)
            return Fail(ENOSPC);
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool OvAtomicFile::Flush()
{
    const size_t n = used;
    used = 0;
    return WriteAll(buffer.data(), n);
}

bool OvAtomicFile::Write(const void* data, size_t size)
{
    if (fd < 0) {
        if (errorNumber == 0)
            errorNumber = EBADF;
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    if (used + size > buffer.size()) {
        if (!Flush())
            return false;
        if (size >= buffer.size())
            return WriteAll(bytes, size);
    }
    std::memcpy(buffer.data() + used, bytes, size);
    used += size;
    return true;
}

bool OvAtomicFile::Commit()
{
    if (!IsOpen()) {
        if (errorNumber == 0)
            errorNumber = EBADF;
        return false;
    }
    if (inPlace) {
        if (!Flush())
            return false;
        const int closing = fd;
        fd = -1;
        inPlace = false;
        if (close(closing) != 0)
            return Fail(errno);
        return true;
    }
    if (fd < 0) {
        // Filled by name: what the writer left must be a file with something in
        // it. Read-only is enough to sync it and set its mode, whatever mode the
        // writer gave it.
        fd = open(stagedPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
        if (fd < 0)
            return Fail(errno == ELOOP ? EINVAL : errno);
        struct stat st;
        if (fstat(fd, &st) != 0)
            return Fail(errno);
        if (!S_ISREG(st.st_mode) || st.st_size == 0)
            return Fail(ENODATA);
    } else if (!Flush()) {
        return false;
    }
    // Only root may give a file away: anyone else stays its owner, and keeps
    // the group too where the earlier one is not theirs to choose.
    if (wantedOwner != static_cast<uid_t>(-1) && fchown(fd, wantedOwner, wantedGroup) != 0 &&
        fchown(fd, static_cast<uid_t>(-1), wantedGroup) != 0)
        errno = 0;
    if (fchmod(fd, wantedMode) != 0)
        return Fail(errno);
    if (fsync(fd) != 0)
        return Fail(errno);
    {
        // From the moment the new file has a name until it is the target, the
        // terminating signals wait: the clean-up never meets it half done. Only
        // SIGKILL in these few calls can leave the named file behind.
        const TerminationHeld held;
        if (stagedPath.empty()) {
            const std::string unnamed = "/proc/self/fd/" + std::to_string(fd);
            const int error = MakeHiddenEntry(
                FolderOf(targetPath), ".tmp",
                [&](const std::string& path) {
                    return linkat(AT_FDCWD, unnamed.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
                },
                stagedPath, pendingSlot);
            if (error != 0)
                return Fail(error);
        }
        const int closing = fd;
        fd = -1;
        if (close(closing) != 0)
            return Fail(errno);
        if (rename(stagedPath.c_str(), targetPath.c_str()) != 0)
            return Fail(errno);
        OvTerminationCleanup::RemovePendingFile(pendingSlot);
        pendingSlot = -1;
        stagedPath.clear();
    }
    // The new file is in place; syncing its folder only hastens the rename to the disk.
    SyncFolderOf(targetPath);
    return true;
}

bool OvAtomicFile::Fail(int error)
{
    Discard();
    errorNumber = error;
    return false;
}

void OvAtomicFile::Discard()
{
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
    if (!stagedPath.empty()) {
        unlink(stagedPath.c_str());
        stagedPath.clear();
    }
    OvTerminationCleanup::RemovePendingFile(pendingSlot);
    pendingSlot = -1;
    inPlace = false;
    used = 0;
}

namespace {

// A failed write returns 0, as fopencookie asks: a negative result makes the C
// library's unbuffered fwrite report the bytes as written.
ssize_t WriteToAtomicFile(void* cookie, const char* data, size_t size)
{
    return static_cast<OvAtomicFile*>(cookie)->Write(data, size) ? static_cast<ssize_t>(size) : 0;
}

} // namespace

FILE* OvAtomicFile::OpenStream()
{
    const cookie_io_functions_t functions {nullptr, WriteToAtomicFile, nullptr, nullptr};
    FILE* stream = fopencookie(this, "w", functions);
    if (stream != nullptr && std::setvbuf(stream, nullptr, _IONBF, 0) != 0) {
        std::fclose(stream);
        return nullptr;
    }
    return stream;
}
