// SPDX-License-Identifier: MIT
#include "OvSdiController.h"

#include <algorithm>
#include <filesystem>

#include "CVelmoraDoc.h"
#include "CKestranoDocManager.h"
#include "OvProfileStore.h"

namespace {

const char* const kDefaultTitle = "Untitled";

// Value names count from 1: index 0 gives "...\Recent File List\File1".
std::string RecentEntryPath(size_t index)
{
    return std::string(kOvProfileRoot) + "\\Recent File List\\File" + std::to_string(index + 1);
}

} // namespace

// Normalisation is lexical only: from /w, "a/../b.stl" gives "/w/b.stl" without resolving links;
// on an error the path is returned as given.
std::string FullPath(const std::string& path)
{
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(path, error);
    if (error)
        return path;
    return full.lexically_normal().string();
}

// An equal entry moves to the front instead of appearing twice; past capacity the oldest entries
// fall off.
void OvRecentFileList::Add(const std::string& path)
{
    entries.erase(std::remove(entries.begin(), entries.end(), path), entries.end());
    entries.insert(entries.begin(), path);
    if (entries.size() > capacity)
        entries.resize(capacity);
}

void OvRecentFileList::Remove(size_t index)
{
    if (index < entries.size())
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
}

// Missing, empty and repeated values are skipped and the rest close up in order: File1 and File3
// alone give two entries.
void OvRecentFileList::Load(IOvProfileStore& store)
{
    entries.clear();
    for (size_t i = 0; i < capacity; ++i) {
        std::string path;
        if (store.ReadString(RecentEntryPath(i), path) && !path.empty() &&
            std::find(entries.begin(), entries.end(), path) == entries.end())
            entries.push_back(path);
    }
}

// Unused slots are written empty so stale entries are cleared. The write comes before && so every
// slot is tried even after a failure; true means all writes succeeded.
bool OvRecentFileList::Save(IOvProfileStore& store) const
{
    bool saved = true;
    for (size_t i = 0; i < capacity; ++i)
        saved = store.WriteString(RecentEntryPath(i), i < entries.size() ? entries[i] : std::string()) && saved;
    return saved;
}

OvSdiController::OvSdiController(CVelmoraDoc& document, CKestranoDocManager& docManager, IOvProfileStore* profileStore)
    : doc(document), prompt(docManager), store(profileStore)
{
    if (store)
        recentFiles.Load(*store);
}

void OvSdiController::OnFileNew()
{
    doc.SetTitle(kDefaultTitle);
    doc.OnNewDocument();
    if (IOvDocumentHost* host = doc.Host()) {
        host->SetTitle(doc.GetTitle());
        host->InitialUpdateViews();
    }
}

bool OvSdiController::OnFileOpen()
{
    std::string path;
    if (!prompt.DoPromptFileName(path, true))
        return false;
    return OpenDocumentFile(path);
}

// Both paths go through FullPath, so "b.stl" and "./b.stl" from the same folder count as the
// document's own file.
bool OvSdiController::OpenDocumentFile(const std::string& path, bool addToRecent)
{
    const std::string full = FullPath(path);
    // The document already shows this file: only its window is brought forward.
    if (!doc.GetPathName().empty() && doc.GetPathName() == full)
        return true;
    doc.SetModifiedFlag(false);
    // A failed open leaves the document, its path and its title as they were.
    if (!doc.OnOpenDocument(full))
        return false;
    doc.SetPathName(full);
    ShowOpenedDocument();
    // The settings file is written once the model shows.
    if (addToRecent)
        AddToRecent(full);
    return true;
}

// Unlike OpenDocumentFile, a start-up open has no same-file test, always joins the recent list,
// and can take the model readAhead has already read.
bool OvSdiController::OpenAtStartUp(const std::string& path, OvReadAhead* readAhead)
{
    const std::string full = FullPath(path);
    doc.SetModifiedFlag(false);
    if (!doc.OnOpenDocument(full, readAhead))
        return false;
    doc.SetPathName(full);
    ShowOpenedDocument();
    AddToRecent(full);
    return true;
}

bool OvSdiController::OpenRecentFile(size_t index)
{
    if (index >= recentFiles.Entries().size())
        return false;
    // The path is copied because a successful open moves it to the front of the list, which shifts
    // the entries.
    const std::string path = recentFiles.Entries()[index];
    if (OpenDocumentFile(path))
        return true;
    // A file that fails to open is dropped from the list, and the list is stored at once.
    recentFiles.Remove(index);
    if (store)
        recentFiles.Save(*store);
    return false;
}

// DoPromptFileName clears the proposed path, so the current file is not offered; SaveCopy itself
// sets no path and adds nothing to the recent list.
bool OvSdiController::SaveCopy()
{
    std::string path = doc.GetPathName();
    if (!prompt.DoPromptFileName(path, false))
        return false;
    return doc.OnSaveDocument(path);
}

void OvSdiController::ShowOpenedDocument()
{
    IOvDocumentHost* host = doc.Host();
    if (!host)
        return;
    // The title changes before the wait cursor appears, and the cursor stays until the views'
    // initial update returns.
    host->SetTitle(doc.GetTitle());
    // The first frame of a large model takes a while: its drawing data are
    // built then.
    OvWaitCursor wait(host);
    host->InitialUpdateViews();
}

void OvSdiController::AddToRecent(const std::string& path)
{
    recentFiles.Add(path);
    if (store)
        recentFiles.Save(*store);
}
