// SPDX-License-Identifier: MIT
// The document manager: every file name the viewer asks for comes from here,
// through the import and export dialogs, asked until a usable file is chosen.
#pragma once

#include <string>

#include "OvDocumentHost.h"

class IOvFileDialogFactory;
class IOvFilerSource;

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
