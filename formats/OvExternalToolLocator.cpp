// SPDX-License-Identifier: MIT
#include "OvExternalToolLocator.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "CScLibFindFolder.h"
#include "OvAsciiText.h"
#include "OvMeshFiler.h"
#include "OvPath.h"

namespace {

// The full paths of the subfolders of folder (without final "/"), sorted by
// name so the result does not depend on the order the file system keeps.
std::vector<std::string> SortedSubfolders(const std::string& folder)
{
    std::vector<std::string> subfolders;
    CScLibFindFolder searched(folder);
    for (CScLibFindFolderIterator it = searched.Begin(); it != searched.End(); it.Next())
        subfolders.push_back(it.current.GetFullPath());
    std::sort(subfolders.begin(), subfolders.end());
    return subfolders;
}

std::string WithoutFinalSlash(std::string path)
{
    // Strips every trailing slash but keeps a lone root: "/opt/app//" becomes "/opt/app", while
    // "/" stays "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

bool OvIsExistingFile(const std::string& path)
{
    struct stat st;
    // An empty path is refused before stat is called; stat follows links, so a link to a file
    // counts and a link to a folder does not.
    return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

OvExternalToolLocator& OvExternalToolLocator::Instance()
{
    static OvExternalToolLocator locator;
    return locator;
}

std::string OvExternalToolLocator::FindTool(const std::string& modulePath, const std::string& toolFileName)
{
    // Only the cache key is lower-cased, so "Tool.EXE" and "tool.exe" share one remembered path;
    // the search itself uses the name as given.
    std::string key = toolFileName;
    LowerAscii(key);
    const auto known = paths.find(key);
    // A remembered path whose file has gone falls through to a fresh search, and a new find
    // overwrites the entry.
    if (known != paths.end() && OvIsExistingFile(known->second))
        return known->second;

    const std::string programFolder = WithoutFinalSlash(GetPathFolder(modulePath));
    // With no program path there is nothing to search from (an empty folder
    // would mean the file system's root).
    std::vector<std::string> searchFolders;
    // With no module path, searchFolders stays empty, the loop below finds nothing and the call
    // throws.
    if (!modulePath.empty() && !programFolder.empty()) {
        searchFolders.push_back(programFolder);
        const std::string root = GetPathFolder(programFolder);
        if (!root.empty())
            for (std::string& sibling : SortedSubfolders(root))
                if (sibling != programFolder)
                    searchFolders.push_back(std::move(sibling));
    }

    for (const std::string& folder : searchFolders) {
        std::string candidate = folder + "/" + toolFileName;
        // When the folder does not hold the tool itself, its subfolders are tried in name order
        // and the first that holds it wins; the next search folder is tried only when none does.
        if (!OvIsExistingFile(candidate)) {
            candidate.clear();
            for (const std::string& inner : SortedSubfolders(folder))
                if (OvIsExistingFile(inner + "/" + toolFileName)) {
                    candidate = inner + "/" + toolFileName;
                    break;
                }
        }
        if (!candidate.empty()) {
            // The hit is stored under the lower-cased key, so the next call for this tool skips
            // the search while the file stays.
            paths[key] = candidate;
            return candidate;
        }
    }
    throw OvMeshFilerException("Can't find \"" + toolFileName + "\" external tool.");
}
