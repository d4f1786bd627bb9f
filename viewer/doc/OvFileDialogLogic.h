// SPDX-License-Identifier: MIT
// The file prompt of the viewer without its windows: the filter lists built from
// the filers, the extension kept in step with the chosen file type, the folder
// each dialog remembers, and the loop that asks until a usable file is chosen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "OvDocumentHost.h"

class IOvFilerSource;
class IOvProfileStore;
class OvMeshFiler;

// Filter list in bar-separated form: "All known formats (...)|...|" followed by
// one "description (patterns)|patterns|" entry per filer that can read (open)
// or write (save), ending with "||".
std::string BuildFilterString(const std::vector<OvMeshFiler*>& filers, bool open);

// The first extension of entry n (zero-based) of a bar-separated filter list;
// the last entry when the list ends first; empty for n == -1 or a pattern
// without ".".
std::string FilterExtension(const std::string& filter, int n);

// The typed file name with its extension replaced by (or, without one, given)
// the extension; trimmed of blanks first; an empty name stays empty. Only the
// text after the last "/" counts, so a dot in a folder name is left alone.
std::string FixExtensionText(const std::string& text, const std::string& extension);

// The chosen path with the file type's extension added when its name has none
// (what the platform's save dialog leaves to the program): "part" with stl
// gives "part.stl"; a name with an extension, or an empty extension, is kept.
std::string WithDefaultExtension(const std::string& path, const std::string& extension);

struct OvFileDialogSettings
{
    std::string dialogName; // "ImportFileDialog" or "ExportFileDialog"
};

// "Software\Telvora\Velmora\Dialogs\<dialog name>\InitialDir".
std::string DialogRegistryPath(const OvFileDialogSettings& settings);
bool ReadInitialDir(IOvProfileStore& store, const OvFileDialogSettings& settings, std::string& folder);
bool WriteInitialDir(IOvProfileStore& store, const OvFileDialogSettings& settings, const std::string& folder);

// One run of the import or export dialog: starts in the folder the dialog
// remembers and, on OK, remembers the folder of the file chosen.
class OvBaseFileDialog
{
public:
    OvBaseFileDialog(bool openDialog, IOvFilerSource& filerSource, IOvProfileStore* profileStore);
    virtual ~OvBaseFileDialog() = default;
    OvBaseFileDialog(const OvBaseFileDialog&) = delete;
    OvBaseFileDialog& operator=(const OvBaseFileDialog&) = delete;

    // True for OK.
    bool DoModal();
    const std::string& GetPathName() const { return pathName; }
    const std::string& Filter() const { return filter; }
    bool IsOpenDialog() const { return open; }
    const OvFileDialogSettings& Settings() const { return m_settings; }

protected:
    // Runs the platform's dialog starting in m_strInitialDir (the platform's
    // choice when empty); true with the chosen path on OK.
    virtual bool RunDialog(std::string& chosenPath) = 0;

    OvFileDialogSettings m_settings;
    std::string m_strInitialDir;

private:
    bool open;
    std::string filter;
    std::string pathName;
    IOvProfileStore* store;
};

class IOvFileDialogFactory
{
public:
    virtual ~IOvFileDialogFactory() = default;
    // A fresh import (open) or export dialog.
    virtual std::unique_ptr<OvBaseFileDialog> CreateFileDialog(bool open) = 0;
};

// Every file name the viewer asks for comes from here.
class CKestranoDocManager
{
public:
    CKestranoDocManager(IOvFilerSource& filerSource, IOvFileDialogFactory& dialogFactory, IOvDocumentHost* host);

    void SetHost(IOvDocumentHost* documentHost) { host = documentHost; }
    // Asks until the user picks a file whose extension a filer reads (open) or
    // writes (save), or cancels (false). The proposal in fileName is never shown.
    bool DoPromptFileName(std::string& fileName, bool open);

private:
    IOvFilerSource& filers;
    IOvFileDialogFactory& dialogs;
    IOvDocumentHost* host;
};
