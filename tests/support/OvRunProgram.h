// SPDX-License-Identifier: MIT
// Runs a program with an argument vector (no shell) and captures what it prints.
#pragma once

#include <string>
#include <vector>

struct OvProgramOptions
{
    // Above 0: every write beyond that many bytes to a file fails (EFBIG).
    long fileSizeLimit = 0;
    // Above 0: the program is killed after that many seconds.
    int timeoutSeconds = 0;
    // "NAME=value" entries added to (or replacing in) the inherited environment.
    std::vector<std::string> environment;
};

struct OvProgramRun
{
    // The exit code; -1 when the program could not start, was killed by a signal
    // or ran out of time.
    int exitCode = -1;
    bool timedOut = false;
    std::string out; // standard output
    std::string err; // standard error

    // Standard output, then standard error.
    std::string Printed() const { return out + err; }
};

// Runs arguments[0] (a path, or a name looked up on PATH) with exactly these
// arguments; standard input is /dev/null.
OvProgramRun OvRunProgram(const std::vector<std::string>& arguments, const OvProgramOptions& options = {});

// Expects that no child of this process is left, neither running nor a zombie.
void ExpectNoChildLeft();

// True when a program of that name is on PATH.
bool OvProgramOnPath(const std::string& name);
