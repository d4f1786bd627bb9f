// SPDX-License-Identifier: MIT
#include "CKestranoDocManager.h"

#include "OvFileDialogLogic.h"
#include "OvFilerSource.h"
#include "OvMeshFiler.h"
#include "OvPath.h"

CKestranoDocManager::CKestranoDocManager(IOvFilerSource& filerSource, IOvFileDialogFactory& dialogFactory,
                                         IOvDocumentHost* documentHost)
    : filers(filerSource), dialogs(dialogFactory), host(documentHost)
{}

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
