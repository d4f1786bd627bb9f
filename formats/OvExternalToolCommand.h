// SPDX-License-Identifier: MIT
// One run of an external tool: find it, start it with its three switches, let
// the reactor wait, and clean up after a run that did not count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class OvMeshExternalToolReactor;

// Which way a tool run converts.
enum class OvToolDirection : int32_t
{
    Import = 0, // the tool reads the user's file and writes OBJ
    Export = 1, // the tool reads OBJ and writes the user's file
};

// The word that tells a tool the direction: "xyz" for an import, "zyx" for an
// export.
std::string ToolModeWord(OvToolDirection direction);

class OvExternalToolCommand
{
public:
    OvToolDirection direction = OvToolDirection::Import;
    std::string modulePath; // the running program's file; the tool search starts beside it
    std::string inputPath; // the file the tool reads
    std::string outputPath; // the file the tool writes
    std::string toolFileName; // the tool's file name, without folder

    // The tool's argument vector: its own path, then "/ovi:<input>",
    // "/ovo:<output>" and "/ovx:<mode word>", each one argument. The paths are
    // made absolute (the tool runs in its own folder) and are otherwise passed
    // as they are: no quotes, no escapes, since no shell ever reads them.
    std::vector<std::string> Arguments(const std::string& toolPath) const;

    // Finds the tool, starts it in its own folder and lets the reactor wait.
    // True when the tool ended by itself; false when it was cancelled, and then
    // the output file is deleted. The two paths are made absolute first, since
    // the tool runs in another folder. The process is reaped on every way out.
    // Throws OvMeshFilerException when the tool cannot be found ("Can't find
    // \"<tool>\" external tool.") or cannot be started ("Can't start \"<tool>\"
    // external tool: <reason>."); nothing is deleted then.
    bool Execute(OvMeshExternalToolReactor& reactor);
};
