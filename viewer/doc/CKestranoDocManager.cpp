// SPDX-License-Identifier: MIT
#include "CKestranoDocManager.h"

#include "OvFileDialogLogic.h"
#include "OvFilerSource.h"

CKestranoDocManager::CKestranoDocManager(IOvFilerSource& filerSource, IOvFileDialogFactory& dialogFactory,
                                         IOvDocumentHost* documentHost)
    : filers(filerSource), dialogs(dialogFactory), host(documentHost)
{}

bool CKestranoDocManager::DoPromptFileName(std::string& fileName, bool open)
{
    // Clearing fileName makes the loop run at least once. Each round builds a new dialog. A path
    // that no filer can read (open) or write (save) brings a message, when a host is set, and
    // another round. A cancel returns false with fileName empty.
    fileName.clear();
    while (fileName.empty()) {
        std::unique_ptr<OvBaseFileDialog> dialog = dialogs.CreateFileDialog(open);
        if (!dialog->DoModal())
            return false;
        const std::string chosen = dialog->GetPathName();
        if (FindFilerForPath(filers, chosen, open ? OvFilerAccess::Read : OvFilerAccess::Write))
            fileName = chosen;
        else if (host)
            host->ShowMessage("Invalid file format.", OvMessageIcon::Exclamation);
    }
    return true;
}
