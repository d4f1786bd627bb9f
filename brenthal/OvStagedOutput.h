// SPDX-License-Identifier: MIT
// An output file that appears only when it is complete: it is written under a
// fresh name beside the target and renamed over the target on Commit. Without
// Commit (a failed write, an exception) the staged file is removed, so no
// half-written file is ever left under the target's name.
#pragma once

#include <string>

class OvStagedOutput
{
public:
    // Creates the staged file in the target's folder; Path() is empty when the
    // folder cannot take a new file.
    explicit OvStagedOutput(std::string targetPath);
    ~OvStagedOutput();
    OvStagedOutput(const OvStagedOutput&) = delete;
    OvStagedOutput& operator=(const OvStagedOutput&) = delete;

    // Where to write.
    const std::string& Path() const { return stagedPath; }
    // Renames the staged file over the target; false (and the staged file
    // removed) when there is nothing to rename or the rename fails.
    bool Commit();

private:
    std::string target;
    std::string stagedPath;
};
