// SPDX-License-Identifier: MIT
#include "OvCommandLine.h"

// Index 0, the program's name, is skipped. Help or an unknown option returns at once, so later
// arguments are not examined: {prog, a.stl, -x, --help} is a UsageError for '-x'. A lone "-" is an
// unknown option.
OvCommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    OvCommandLine result;
    bool optionsEnded = false;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!optionsEnded && !argument.empty() && argument[0] == '-') {
            if (argument == "--") {
                optionsEnded = true;
            } else if (argument == "--help" || argument == "-h") {
                return {OvCommandLine::Action::Help, {}, {}};
            } else {
                return {OvCommandLine::Action::UsageError, {}, "unknown option '" + argument + "'"};
            }
        } else if (result.filePath.empty()) {
            // Only the first file is kept; an empty argument leaves filePath empty, so the next
            // file still counts.
            result.filePath = argument;
        }
    }
    return result;
}

std::string UsageLine()
{
    return "Usage: Velmora [--help] [--] [FILE]";
}

std::string HelpText()
{
    return UsageLine() +
        "\n"
        "View, repair and convert 3D triangle meshes; FILE is opened at start-up.\n"
        "\n"
        "  -h, --help  print this help and exit\n"
        "  --          end of options: the next argument is a file even when it\n"
        "              starts with \"-\"\n";
}
