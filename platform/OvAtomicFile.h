// SPDX-License-Identifier: MIT
// Writes a file so that a failed save never destroys the earlier file: the bytes
// go to a new file beside the target, and only when every write, the flush and
// the close have succeeded is it renamed over the target. A file that is dropped
// (Discard, or destruction without Commit) leaves the target as it was.
//
// A target that already exists and is not a regular file (a device such as
// /dev/null, a pipe) is written in place: it cannot be replaced by a rename.
#pragma once

#include <sys/types.h>

#include <cstdio>

#include <string>
#include <vector>

class OvAtomicFile
{
public:
    OvAtomicFile() = default;
    ~OvAtomicFile();
    OvAtomicFile(const OvAtomicFile&) = delete;
    OvAtomicFile& operator=(const OvAtomicFile&) = delete;

    // Starts a new file for target. mode is the permission of a file that does
    // not exist yet (the umask applies); with keepTargetMode an existing target's
    // permissions are kept, otherwise mode is forced. A symbolic link is followed,
    // so the file it points at is replaced, not the link. False with errorNumber set.
    bool Create(const std::string& target, mode_t mode, bool keepTargetMode);

    // Buffers and writes; false with errorNumber set (the file is then unusable).
    bool Write(const void* data, size_t size);

    // Flushes, optionally syncs to the disk, closes and renames over the target.
    // False with errorNumber set; the temporary file is removed then.
    bool Commit(bool syncToDisk);

    // Drops the new file; the target stays as it was.
    void Discard();

    // A C stream whose bytes go to this file through Write, for libraries that
    // write to a FILE*. Unbuffered, so nothing is left in it when it is closed;
    // close it (fclose, whose result tells whether every write arrived) before
    // Commit. Null when it cannot be made.
    FILE* OpenStream();

    bool IsOpen() const { return fd >= 0; }
    const std::string& TargetPath() const { return targetPath; }

    int errorNumber = 0;

private:
    bool Flush();
    bool WriteAll(const char* data, size_t size);
    void Fail(int error);

    int fd = -1;
    bool inPlace = false; // writing straight into a non-regular target
    std::string targetPath; // the file replaced on Commit (links resolved)
    std::string tempPath; // the file written until Commit
    std::vector<char> buffer;
    size_t used = 0;
};
