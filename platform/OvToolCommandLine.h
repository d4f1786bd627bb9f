// SPDX-License-Identifier: MIT
// The switch protocol of the exchange tools (Brenthal, Quillet): the viewer
// starts a tool with three arguments, "/ovi:<input path>", "/ovo:<output path>"
// and "/ovx:<mode word>", each its own argument, with no shell in between.
#pragma once

#include <string>
#include <string_view>

struct OvCommandLineInfo
{
    std::string inputPath; // "ovi": the file to read
    std::string outputPath; // "ovo": the file to write
    std::string modeWord; // "ovx": what to do

    // One argument. isSwitch tells that it began with '/' or '-', which has been
    // removed; other arguments are ignored. The names ovi, ovo and ovx are tried
    // in this order as case-sensitive prefixes; the first that matches takes the
    // rest after the name and one separator character (whichever character it
    // is), trimmed of white space and then of double quotes at both ends. A
    // repeated switch keeps its last value; unknown switches are ignored.
    void ParseParam(std::string_view param, bool isSwitch);
};

// Hands every argument after the program's own name to ParseParam.
void ParseToolCommandLine(int argc, const char* const* argv, OvCommandLineInfo& info);
