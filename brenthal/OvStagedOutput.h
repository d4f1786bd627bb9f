// SPDX-License-Identifier: MIT
// Brenthal's output file, which appears only when it is complete: the writer
// fills a new file beside the target (the atomic file's staged file), which is
// renamed over the target on Commit, and only when the writer left something in
// it. Without Commit (a failed write, an exception, a fatal signal) the staged
// file is removed, so no half-written file is ever left under the target's name.
#pragma once

#include <string>

#include "OvAtomicFile.h"

class OvStagedOutput
{
public:
    // Creates the staged file in the target's folder; Path() is empty when the
    // target is refused or the folder cannot take a new file.
    explicit OvStagedOutput(const std::string& targetPath);
    ~OvStagedOutput();
    OvStagedOutput(const OvStagedOutput&) = delete;
    OvStagedOutput& operator=(const OvStagedOutput&) = delete;

    // Where to write: a path of ASCII characters only, which every library
    // takes unchanged (the geometry library re-encodes other names). When the
    // target's folder itself has other characters, the folder is reached
    // through a descriptor held open here.
    const std::string& Path() const { return writerPath; }
    // Renames the staged file over the target; false when the writer left no
    // file or an empty one, or the rename fails (the staged file then goes).
    [[nodiscard]] bool Commit();

    // Makes SIGTERM, SIGINT and SIGHUP remove the staged file of the moment
    // before they end the process (the viewer's Cancel ends a tool that way).
    static void RemoveWhenTerminated();

private:
    OvAtomicFile output;
    int folderFd = -1;
    std::string writerPath;
};
