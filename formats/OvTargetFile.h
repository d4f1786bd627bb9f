// SPDX-License-Identifier: MIT
// Saving without risking the user's earlier file: the new file is written beside
// its target under a temporary name and renamed over the target only once every
// byte of it was written and closed.
#pragma once

#include <string>

class OvTargetFile
{
public:
    // Creates the empty temporary file in the target's folder, with the mode the
    // target has (a new target gets the usual 0666 less the umask). Throws
    // OvMeshFilerException(failureMessage) when it cannot be created.
    OvTargetFile(const std::string& targetPath, const std::string& failureMessage);
    // Removes the temporary file unless it was committed.
    ~OvTargetFile();
    OvTargetFile(const OvTargetFile&) = delete;
    OvTargetFile& operator=(const OvTargetFile&) = delete;

    const std::string& Path() const { return temporaryPath; }
    // Renames the finished temporary file over the target; throws
    // OvMeshFilerException(failureMessage) when that fails.
    void Commit();

private:
    std::string target;
    std::string temporaryPath;
    std::string failure;
    bool committed = false;
};
