// SPDX-License-Identifier: MIT
// What a program leaves behind when SIGTERM, SIGINT or SIGHUP ends it: the new
// files of unfinished atomic writes, the private temporary folder, and a tool it
// was running. Once Install has run, such a signal ends the running tool (asked
// with SIGTERM so that it removes its own output, killed after two seconds),
// removes every pending file and the private folder with what is in it, and then
// ends the process as the signal would have.
//
// The handler touches only what was recorded beforehand, in fixed buffers,
// with calls that are safe in a signal handler. The recording functions may be
// called from any thread.
#pragma once

#include <sys/types.h>

#include <string>

namespace OvTerminationCleanup {

// Installs the handler for SIGTERM, SIGINT and SIGHUP.
void Install();

// Records a file to remove; the result is its slot, or -1 when the list is full
// or the path too long (the file is then simply not cleaned up on a signal).
int AddPendingFile(const std::string& path);
// Forgets the file of a slot (-1 does nothing).
void RemovePendingFile(int slot);

// The private temporary folder, removed with its contents.
void SetPrivateFolder(const std::string& path);

// A child process being run (a tool), ended before the files are removed;
// forgotten again once it has been reaped.
void AddRunningChild(pid_t pid);
void RemoveRunningChild(pid_t pid);

} // namespace OvTerminationCleanup
