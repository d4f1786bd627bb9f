// SPDX-License-Identifier: MIT
// The viewer's command line: options first, then the file to open at start-up.
// Any argument that starts with "-" is an option, never a file, until "--",
// after which every argument is a file.
#pragma once

#include <string>
#include <vector>

struct OvCommandLine
{
    enum class Action
    {
        Start, // start the program, opening `filePath` when it is not empty
        Help, // print the help on standard output and exit with 0
        UsageError, // print `error` and the usage line on standard error, exit with 2
    };

    Action action = Action::Start;
    // The first file named; further files are ignored, as the program shows one.
    std::string filePath;
    // What was wrong, for UsageError: "unknown option '-x'".
    std::string error;
};

// Parses the program's arguments; the first is the program's own name.
OvCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// "Usage: Velmora [--help] [--] [FILE]".
std::string UsageLine();
// The usage line and what the program does with its arguments.
std::string HelpText();
