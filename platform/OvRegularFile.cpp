// SPDX-License-Identifier: MIT
#include "OvRegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

int OvOpenRegularFile(const std::string& path)
{
    // O_NONBLOCK only for the open: a FIFO would otherwise block until a writer came.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat info;
    int error = 0;
    // The checks run on the open descriptor, not on the path again, so the file checked is the
    // file read.
    if (fstat(fd, &info) != 0)
        error = errno;
    else if (S_ISDIR(info.st_mode))
        error = EISDIR;
    else if (!S_ISREG(info.st_mode))
        error = EINVAL;
    else {
        const int flags = fcntl(fd, F_GETFL);
        // Clearing O_NONBLOCK after the checks lets later reads block as usual.
        if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
            error = errno;
    }
    if (error != 0) {
        ::close(fd);
        // Set after close, which could change errno.
        errno = error;
        return -1;
    }
    return fd;
}

std::FILE* OvOpenRegularStream(const std::string& path)
{
    const int fd = OvOpenRegularFile(path);
    if (fd < 0)
        return nullptr;
    // On success the stream owns the descriptor; on failure it is closed here with the fdopen
    // errno kept.
    std::FILE* stream = fdopen(fd, "rb");
    if (stream == nullptr) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return stream;
}

bool OvIsReadableRegularFile(const std::string& path)
{
    const int fd = OvOpenRegularFile(path);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}
