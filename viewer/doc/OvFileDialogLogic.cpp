// SPDX-License-Identifier: MIT
#include "OvFileDialogLogic.h"

#include <filesystem>

#include "OvFilerSource.h"
#include "OvMeshFiler.h"
#include "OvPath.h"
#include "OvProfileStore.h"

namespace {

// Joins the filer's extensions as "*.stl;*.obj"; empty when it has none.
std::string PatternList(const OvMeshFiler& filer)
{
    std::string patterns;
    for (const std::string& extension : filer.extensions) {
        if (!patterns.empty())
            patterns += ";";
        patterns += "*." + extension;
    }
    return patterns;
}

// There is always at least one part: n bars give n + 1 parts, so "a|b|" gives {"a", "b", ""}.
std::vector<std::string> SplitAtBars(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t bar = text.find('|', start);
        parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            return parts;
        start = bar + 1;
    }
}

// The six blank characters of the C locale, compared directly so the result does not depend on the
// current locale.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

// Null filers and filers without the asked ability are skipped. One readable filer "STL files"
// with extension stl gives "All known formats (*.stl)|*.stl|STL files (*.stl)|*.stl||"; with none
// left the result is "All known formats ()|||".
std::string BuildFilterString(const std::vector<OvMeshFiler*>& filers, bool open)
{
    std::string entries;
    std::string allPatterns;
    for (const OvMeshFiler* filer : filers) {
        if (!filer || !(open ? filer->canRead : filer->canWrite))
            continue;
        const std::string patterns = PatternList(*filer);
        entries += filer->description + " (" + patterns + ")|" + patterns + "|";
        if (!allPatterns.empty())
            allPatterns += ";";
        allPatterns += patterns;
    }
    return "All known formats (" + allPatterns + ")|" + allPatterns + "|" + entries + "|";
}

// On a list from BuildFilterString, entry 0 is "All known formats". Each pass keeps its pair's
// pattern, so stopping at pair n, at an empty description or at the end leaves the wanted pattern
// or the last one.
std::string FilterExtension(const std::string& filter, int n)
{
    if (n < 0)
        return std::string();
    // Pairs of description and pattern; an empty description ends the list.
    const std::vector<std::string> parts = SplitAtBars(filter);
    std::string pattern;
    for (size_t pair = 0; 2 * pair + 1 < parts.size() && !parts[2 * pair].empty(); ++pair) {
        pattern = parts[2 * pair + 1];
        if (pair == static_cast<size_t>(n))
            break;
    }
    // Only the first extension counts: "*.stl;*.stla" has its dot at 1 and ";" at 5, giving
    // substr(2, 3) = "stl".
    const size_t dot = pattern.find('.');
    if (dot == std::string::npos)
        return std::string();
    const size_t semicolon = pattern.find(';', dot);
    return pattern.substr(dot + 1, semicolon == std::string::npos ? std::string::npos : semicolon - dot - 1);
}

// After trimming, dots before the last "/" are ignored: with stl, "dir.v2/part.obj" and
// "dir.v2/part" both give "dir.v2/part.stl", and "dir/" stays as it is. A trailing dot is reused,
// so "part." gives "part.stl".
std::string FixExtensionText(const std::string& text, const std::string& extension)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    std::string name = text.substr(first, last - first);
    const size_t slash = name.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot >= nameStart)
        return name.substr(0, dot + 1) + extension;
    if (nameStart < name.size())
        return name + "." + extension;
    return name;
}

// Any dot in the file name, not only a last one, keeps the path, as does an empty path or one
// ending in "/". The extension is expected without its dot.
std::string WithDefaultExtension(const std::string& path, const std::string& extension)
{
    const size_t slash = path.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (extension.empty() || nameStart == path.size() || path.find('.', nameStart) != std::string::npos)
        return path;
    return path + "." + extension;
}

std::string DialogRegistryPath(const OvFileDialogSettings& settings)
{
    return std::string(kOvProfileRoot) + "\\Dialogs\\" + settings.dialogName + "\\InitialDir";
}

bool ReadInitialDir(IOvProfileStore& store, const OvFileDialogSettings& settings, std::string& folder)
{
    return store.ReadString(DialogRegistryPath(settings), folder);
}

bool WriteInitialDir(IOvProfileStore& store, const OvFileDialogSettings& settings, const std::string& folder)
{
    return store.WriteString(DialogRegistryPath(settings), folder);
}

// The dialog name decides which remembered folder is used, so import and export each keep their
// own; the filter is built once, from the filers the source lists at construction.
OvBaseFileDialog::OvBaseFileDialog(bool openDialog, IOvFilerSource& filerSource, IOvProfileStore* profileStore)
    : m_settings {openDialog ? "ImportFileDialog" : "ExportFileDialog"},
      open(openDialog),
      filter(BuildFilterString(filerSource.Filers(), openDialog)),
      store(profileStore)
{}

bool OvBaseFileDialog::DoModal()
{
    // When nothing is stored, m_strInitialDir keeps its current value.
    if (store)
        ReadInitialDir(*store, m_settings, m_strInitialDir);
    std::string chosen;
    // Cancel returns before anything is written, so the stored folder stays as it was.
    if (!RunDialog(chosen))
        return false;
    // A bare file name has an empty parent path, so the folder the dialog started in is kept and
    // written back.
    pathName = chosen;
    // The folder of the file chosen, wherever the dialog was showing at the end
    // (a file picked from a list of recent files, a typed path into another folder).
    if (const std::string folder = std::filesystem::path(chosen).parent_path().string(); !folder.empty())
        m_strInitialDir = folder;
    // A folder that cannot be remembered only costs the user a click next time.
    if (store)
        WriteInitialDir(*store, m_settings, m_strInitialDir);
    return true;
}

CKestranoDocManager::CKestranoDocManager(IOvFilerSource& filerSource, IOvFileDialogFactory& dialogFactory,
                                         IOvDocumentHost* documentHost)
    : filers(filerSource), dialogs(dialogFactory), host(documentHost)
{}

// Each round makes a fresh dialog, which rereads the folder the previous round stored. An unusable
// extension shows a message when there is a host and asks again; only Cancel ends the loop, with
// false.
bool CKestranoDocManager::DoPromptFileName(std::string& fileName, bool open)
{
    fileName.clear();
    while (fileName.empty()) {
        std::unique_ptr<OvBaseFileDialog> dialog = dialogs.CreateFileDialog(open);
        if (!dialog->DoModal())
            return false;
        const std::string chosen = dialog->GetPathName();
        const OvMeshFiler* filer = filers.FindByExtension(GetPathExtension(chosen));
        if (filer && (open ? filer->canRead : filer->canWrite))
            fileName = chosen;
        else if (host)
            host->ShowMessage("Invalid file format.", OvMessageIcon::Exclamation);
    }
    return true;
}
