// SPDX-License-Identifier: MIT
// The one road by which every program here writes a file the user named (and
// its own settings file): a failed or cancelled write never harms the earlier
// file, and a successful one replaces it as if it had been written in place.
//
// - The bytes go to a new file beside the target, in the target's folder; only
//   when every write has arrived and the data is synced is it renamed over the
//   target. Discard, a failure, or destruction without Commit removes it again,
//   so no temporary file is ever left behind. Written through Write, it is an
//   unnamed file where the file system offers them, which is gone even when the
//   program is killed, and gets a hidden ASCII name only for the rename;
//   otherwise, and for a writer by name, it has that name from the start.
// - A target the user could not open for writing is refused before anything is
//   written (EACCES): the test is the kernel's own for the effective ids, so
//   root may still write a read-only file.
// - A symbolic link, or a chain of them, is followed: the file at its end is
//   replaced (or created, for a dangling link) and every link stays. A link in
//   a sticky folder that everyone may write (as /tmp) is followed only when it
//   is the user's own or the folder owner's, the kernel's rule for such links
//   whatever its setting; another user's is refused (EACCES).
// - The target keeps its permissions (and, where allowed, its owner); a new file
//   gets 0666 less the umask unless a mode is forced.
// - A target that exists and is not a regular file is never replaced: a device
//   or a pipe with a reader is written in place, anything else is refused.
// - A folder, a missing or read-only folder, a full disk, a failed sync or close:
//   the result is false with errorNumber set, and the target is untouched.
//
// Two ways to fill the new file: Write (or a C stream from OpenStream) for our
// own writers; StagedPath for a library or another program that writes a file
// by name, which must leave a non-empty regular file there before Commit.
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

    // Starts a new file for target, written through Write. forcedMode, when not
    // -1, is the permission the file gets whatever the target had (a private
    // settings file). False with errorNumber set; nothing exists then.
    [[nodiscard]] bool Create(const std::string& target, int forcedMode = -1);

    // Starts a new, empty file for target that a writer fills by name
    // (StagedPath). Its name ends with "." and extension when one is given, for
    // writers that choose a format by it. In-place targets (a device, a pipe) are
    // refused here: a writer by name would replace them.
    [[nodiscard]] bool Stage(const std::string& target, const std::string& extension = std::string());

    // Buffers and writes; false with errorNumber set (the file is then dropped).
    [[nodiscard]] bool Write(const void* data, size_t size);

    // Flushes, syncs the data to the disk, closes and renames over the target;
    // a staged file must be a non-empty regular file by now. False with
    // errorNumber set: the new file is removed and the target stays as it was.
    [[nodiscard]] bool Commit();

    // Drops the new file; the target stays as it was.
    void Discard();

    // A C stream whose bytes go to this file through Write, for libraries that
    // write to a FILE*. Unbuffered, so nothing is left in it when it is closed;
    // close it (fclose, whose result tells whether every write arrived) before
    // Commit. Null when it cannot be made.
    [[nodiscard]] FILE* OpenStream();

    bool IsOpen() const { return fd >= 0 || !stagedPath.empty(); }
    // The new file's name while one is open under a name; empty for an unnamed
    // file, a file written in place, or none.
    const std::string& StagedPath() const { return stagedPath; }

    // Whether a write to path would be refused before anything is written, and
    // why: 0 when it may go ahead, else the error number Create would give.
    static int CheckTarget(const std::string& path);

    int errorNumber = 0;

private:
    bool Begin(const std::string& target, int forcedMode, bool byName, const std::string& extension);
    bool Flush();
    bool WriteAll(const char* data, size_t size);
    bool Fail(int error);

    int fd = -1;
    bool inPlace = false; // writing straight into a non-regular target
    int pendingSlot = -1; // the new file's entry in the list removed on a fatal signal
    mode_t wantedMode = 0; // the permission the new file gets on Commit
    uid_t wantedOwner = static_cast<uid_t>(-1);
    gid_t wantedGroup = static_cast<gid_t>(-1);
    std::string targetPath; // the file replaced on Commit (links resolved)
    std::string stagedPath; // the file written until Commit
    std::vector<char> buffer;
    size_t used = 0;
};
