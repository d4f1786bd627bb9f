// SPDX-License-Identifier: MIT
// Work done in a forked child process, so that a test meets what an ordinary
// user meets while the suite runs as root, or a full disk; and a program of the
// test's own that runs a tool until it is stopped.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

struct OvChildConditions
{
    // The child drops to uid and gid 65534 when it runs as root.
    bool asNobody = false;
    // At or above 0: every write beyond that many bytes to a file fails (EFBIG).
    long fileSizeLimit = -1;
    // Other than 0 (and without asNobody): the uid and gid the child drops to
    // when it runs as root, for a second ordinary user.
    uid_t asUser = 0;
};

// Runs work in a forked child (umask 022) and returns the text it gave back.
// An exception in the child comes back as "exception: <what>".
std::string RunInChild(const OvChildConditions& conditions, const std::function<std::string()>& work);

// A forked child that runs body, which reports the id of the tool it started
// (or -1) through its argument and then keeps running until it is stopped.
struct OvRunningProgram
{
    pid_t program = -1;
    pid_t tool = -1; // -1 when the report did not come
};
OvRunningProgram StartProgram(const std::function<void(const std::function<void(pid_t)>& report)>& body);
