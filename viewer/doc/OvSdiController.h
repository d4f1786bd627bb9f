// SPDX-License-Identifier: MIT
// The single-document flow around the one document: New, Open (with the prompt
// or straight from a path), the recent-file list and the save-a-copy road. The
// document and the frame are made once and reused by every New and Open.
#pragma once

#include <string>
#include <vector>

class CKestranoDocManager;
class CVelmoraDoc;
class IOvProfileStore;
class OvReadAhead;

// The most recently opened files, newest first, kept in the profile under
// "Recent File List" as File1, File2, ...
class OvRecentFileList
{
public:
    explicit OvRecentFileList(size_t maxEntries = 4) : capacity(maxEntries) {}

    const std::vector<std::string>& Entries() const { return entries; }
    void Add(const std::string& path);
    void Remove(size_t index);
    void Load(IOvProfileStore& store);
    bool Save(IOvProfileStore& store) const;

private:
    size_t capacity;
    std::vector<std::string> entries;
};

class OvSdiController
{
public:
    OvSdiController(CVelmoraDoc& document, CKestranoDocManager& docManager, IOvProfileStore* profileStore);

    // Empties the document and gives the views their initial update.
    void OnFileNew();
    // Prompts for a readable file and opens it; false when cancelled or failed.
    bool OnFileOpen();
    // Opens a path. The path the document already has is not read again. A
    // failed open leaves the document with its model, path and title as it was.
    bool OpenDocumentFile(const std::string& path, bool addToRecent = true);
    // Opens entry index of the recent-file list; an entry that fails to open
    // leaves the list.
    bool OpenRecentFile(size_t index);
    // Save and Save As both save a copy: the prompt proposes no name, and the
    // document keeps its own path and title.
    bool SaveCopy();

    // The first open at start-up: a failure leaves the document as it is, and
    // the caller ends the program. A read ahead of the file gives its model.
    bool OpenAtStartUp(const std::string& path, OvReadAhead* readAhead = nullptr);

    OvRecentFileList& RecentFiles() { return recentFiles; }

private:
    // Titles the window after the document opened and gives the views their
    // initial update, under the wait cursor.
    void ShowOpenedDocument();
    void AddToRecent(const std::string& path);

    CVelmoraDoc& doc;
    CKestranoDocManager& prompt;
    IOvProfileStore* store;
    OvRecentFileList recentFiles;
};

// The absolute, lexically normal form of a path, as the document keeps it.
std::string FullPath(const std::string& path);
