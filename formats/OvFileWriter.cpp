// SPDX-License-Identifier: MIT
#include "OvFileWriter.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 1 MiB of buffered output; a single write larger than this goes straight to the file.
constexpr size_t kBufferSize = 1 << 20;
// Room kept free for one formatted piece of text, so WriteFormat rarely formats twice.
constexpr size_t kFormatRoom = 512;

// umask can only be read by setting it, so it is set to 0 and at once restored; with a umask of
// 022 the result is 0666 & ~022 = 0644.
mode_t CreationMode()
{
    // What open(path, O_CREAT, 0666) would give; umask can only be read by setting it.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

OvFileWriter::OvFileWriter(const std::string& path) : target(path), temporary(path + ".XXXXXX")
{
    // mkstemp replaces the six X's in place, so afterwards temporary holds the real name that
    // unlink and rename use.
    fd = mkstemp(temporary.data());
    if (fd < 0)
        Fail("Can not create", errno);
    // mkstemp makes the file private (0600); give it the mode a new target would get.
    if (fchmod(fd, CreationMode()) != 0) {
        const int error = errno;
        close(fd);
        // The file already exists here, so it is removed before throwing, and fd is reset so the
        // destructor does not close or unlink it again.
        unlink(temporary.c_str());
        fd = -1;
        Fail("Can not create", error);
    }
    buffer.resize(kBufferSize);
}

OvFileWriter::~OvFileWriter()
{
    // An open fd means Commit never took the file, so the temporary is closed and removed and the
    // target keeps its old content.
    if (fd >= 0) {
        close(fd);
        unlink(temporary.c_str());
    }
}

void OvFileWriter::Fail(const char* what, int error) const
{
    // The message starts like "Can not write to file out.stl", and std::system_error adds the
    // description of the error number.
    throw std::system_error(error, std::generic_category(), std::string(what) + " file " + target);
}

void OvFileWriter::WriteAll(const char* bytes, size_t size)
{
    // write may store fewer bytes than asked, so the loop goes on from where it stopped, retries
    // after EINTR and takes a zero-byte write as EIO instead of looping forever.
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            Fail("Can not write to", errno);
        }
        if (written == 0)
            Fail("Can not write to", EIO);
        bytes += written;
        size -= static_cast<size_t>(written);
    }
}

void OvFileWriter::Flush()
{
    if (used > 0) {
        const size_t size = used;
        // used is cleared before writing, so after WriteAll throws the buffer counts as empty and
        // its bytes are not written a second time.
        used = 0;
        WriteAll(buffer.data(), size);
    }
}

void OvFileWriter::Write(const void* data, size_t size)
{
    if (fd < 0)
        Fail("Can not write to", EBADF);
    const char* bytes = static_cast<const char*>(data);
    // With 10 bytes free, a 100-byte write flushes the buffer and is then copied in; a 2 MiB write
    // flushes and then goes to the file directly.
    if (used + size > buffer.size()) {
        Flush();
        if (size > buffer.size()) {
            WriteAll(bytes, size);
            return;
        }
    }
    std::memcpy(buffer.data() + used, bytes, size);
    used += size;
}

void OvFileWriter::WriteFormat(const char* format, ...)
{
    if (fd < 0)
        Fail("Can not write to", EBADF);
    // Flushing when fewer than 512 bytes are free lets most pieces of text be formatted in one
    // vsnprintf call, straight into the buffer.
    if (buffer.size() - used < kFormatRoom)
        Flush();
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer.data() + used, buffer.size() - used, format, args);
    va_end(args);
    if (length < 0)
        Fail("Can not format text for", EINVAL);
    // vsnprintf returns the full length without the closing zero but needs a byte for that zero,
    // so with 512 free a 511-byte text fits and a 512-byte one is formatted again.
    if (static_cast<size_t>(length) < buffer.size() - used) {
        used += static_cast<size_t>(length);
        return;
    }
    // Longer than the free room: format again into a string of its own.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    // The first vsnprintf used up args, so the list is started anew; pop_back then drops the
    // closing zero that the extra byte made room for.
    va_start(args, format);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    text.pop_back();
    Write(text.data(), text.size());
}

void OvFileWriter::Commit()
{
    if (fd < 0)
        Fail("Can not write to", EBADF);
    Flush();
    const int handle = fd;
    // fd is cleared before close, so after any failure below the destructor does not close the
    // handle a second time; the temporary file is removed here instead.
    fd = -1;
    if (close(handle) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        Fail("Can not write to", error);
    }
    // rename replaces the target in one step, so readers see either the old file or the complete
    // new one.
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        Fail("Can not write to", error);
    }
}
