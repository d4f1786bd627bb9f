// SPDX-License-Identifier: MIT
// Finds the file of an external tool (Brenthal, Quillet) near the running
// program and remembers where it was found.
#pragma once

#include <map>
#include <string>

class OvExternalToolLocator
{
public:
    // Lower-cased tool file name to the full path of the tool's file.
    std::map<std::string, std::string> paths;

    // The process's locator, made on first use and kept until exit.
    static OvExternalToolLocator& Instance();

    // The full path of the tool's file. A remembered path is used as long as a
    // file is still there. Otherwise, with the program's folder P and its parent
    // R, the candidates are "<S>/<tool>" for every subfolder S of R, P first and
    // the others sorted by name, and after each S "<T>/<tool>" for every
    // subfolder T of S, sorted by name. The first that is a file (links followed;
    // a folder of that name is none) is remembered and returned. R itself and
    // deeper folders are not searched; folders that cannot be read are passed
    // over. Throws OvMeshFilerException "Can't find \"<tool>\" external tool."
    // when there is none.
    std::string FindTool(const std::string& modulePath, const std::string& toolFileName);
};

// True when path names a file: it exists (links followed) and is no folder.
bool OvIsExistingFile(const std::string& path);
