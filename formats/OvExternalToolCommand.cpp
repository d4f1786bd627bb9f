// SPDX-License-Identifier: MIT
#include "OvExternalToolCommand.h"

#include <filesystem>
#include <system_error>

#include "OvChildProcess.h"
#include "OvExternalToolLocator.h"
#include "OvMeshExternalToolReactor.h"
#include "OvMeshFiler.h"
#include "OvPath.h"

namespace {

// Falls back to the path as given when it cannot be made absolute, so the tool still receives an
// argument for it.
std::string AbsolutePath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

} // namespace

std::string ToolModeWord(OvToolDirection direction)
{
    return direction == OvToolDirection::Import ? "xyz" : "zyx";
}

std::vector<std::string> OvExternalToolCommand::Arguments(const std::string& toolPath) const
{
    // Each switch and its path form one argument: input "a.stl" with current folder /home/u
    // becomes "/ovi:/home/u/a.stl", with no quoting around spaces.
    return {toolPath, "/ovi:" + AbsolutePath(inputPath), "/ovo:" + AbsolutePath(outputPath),
            "/ovx:" + ToolModeWord(direction)};
}

bool OvExternalToolCommand::Execute(OvMeshExternalToolReactor& reactor)
{
    const std::string toolPath = OvExternalToolLocator::Instance().FindTool(modulePath, toolFileName);

    OvChildProcess process;
    // Start gives zero on success and otherwise an error number, whose generic_category text
    // becomes the reason in the message.
    if (const int error = process.Start(toolPath, Arguments(toolPath), GetPathFolder(toolPath)))
        throw OvMeshFilerException("Can't start \"" + toolFileName +
                                   "\" external tool: " + std::generic_category().message(error) + ".");

    // An exception from the reactor leaves through the process's destructor,
    // which kills and reaps the tool.
    const bool ended = reactor.Run(process, direction == OvToolDirection::Import);
    // The tool is reaped before its output is touched, so the file is removed only once the
    // process has ended.
    process.Reap();
    // Only a cancelled run loses its output, and only if the file exists; a failed removal is
    // ignored and does not turn into an exception.
    if (!ended && OvIsExistingFile(outputPath)) {
        std::error_code ignored;
        std::filesystem::remove(outputPath, ignored);
    }
    return ended;
}
