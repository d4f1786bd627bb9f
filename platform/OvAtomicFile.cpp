// SPDX-License-Identifier: MIT
#include "OvAtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

constexpr size_t kBufferBytes = 1 << 18;

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path a write should replace: a symbolic link is followed to its file (also
// when that file does not exist yet); anything else is the path itself.
std::string ResolveTarget(const std::string& path)
{
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::vector<char> link(PATH_MAX + 1);
        const ssize_t n = readlink(current.c_str(), link.data(), link.size() - 1);
        if (n <= 0)
            return current;
        std::string destination(link.data(), static_cast<size_t>(n));
        current = destination[0] == '/' ? destination : FolderOf(current) + destination;
    }
    return current;
}

} // namespace

OvAtomicFile::~OvAtomicFile()
{
    Discard();
}

bool OvAtomicFile::Create(const std::string& target, mode_t mode, bool keepTargetMode)
{
    Discard();
    errorNumber = 0;
    if (target.empty() || target.back() == '/') {
        errorNumber = EISDIR;
        return false;
    }
    targetPath = ResolveTarget(target);
    struct stat st;
    const bool exists = stat(targetPath.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        errorNumber = EISDIR;
        return false;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        inPlace = true;
        fd = open(targetPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            errorNumber = errno;
            return false;
        }
    } else {
        thread_local std::mt19937_64 random {std::random_device {}()};
        const std::string stem = FolderOf(targetPath) + "." + NameOf(targetPath) + ".";
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "%06llx~", static_cast<unsigned long long>(random() & 0xFFFFFF));
            tempPath = stem + suffix;
            fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
            if (fd < 0 && errno != EEXIST) {
                errorNumber = errno;
                tempPath.clear();
                return false;
            }
        }
        if (fd < 0) {
            errorNumber = EEXIST;
            tempPath.clear();
            return false;
        }
        const bool keep = keepTargetMode && exists;
        if ((keep || !keepTargetMode) && fchmod(fd, keep ? (st.st_mode & 07777) : mode) != 0) {
            Fail(errno);
            return false;
        }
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
            Fail(errno);
            return false;
        }
        if (n == 0) {
            Fail(ENOSPC);
            return false;
        }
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

bool OvAtomicFile::Commit(bool syncToDisk)
{
    if (fd < 0) {
        if (errorNumber == 0)
            errorNumber = EBADF;
        return false;
    }
    if (!Flush())
        return false;
    if (syncToDisk && !inPlace && fsync(fd) != 0) {
        Fail(errno);
        return false;
    }
    const int closing = fd;
    fd = -1;
    if (close(closing) != 0) {
        Fail(errno);
        return false;
    }
    if (!inPlace && rename(tempPath.c_str(), targetPath.c_str()) != 0) {
        Fail(errno);
        return false;
    }
    tempPath.clear();
    inPlace = false;
    return true;
}

void OvAtomicFile::Fail(int error)
{
    const int saved = error;
    Discard();
    errorNumber = saved;
}

void OvAtomicFile::Discard()
{
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
    if (!tempPath.empty()) {
        unlink(tempPath.c_str());
        tempPath.clear();
    }
    inPlace = false;
    used = 0;
}

namespace {

ssize_t WriteToAtomicFile(void* cookie, const char* data, size_t size)
{
    return static_cast<OvAtomicFile*>(cookie)->Write(data, size) ? static_cast<ssize_t>(size) : -1;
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
