// SPDX-License-Identifier: MIT
// The import and export dialogs on the platform's file chooser.
#pragma once

#include <wx/string.h>

#include "OvFileDialogLogic.h"

class wxWindow;

class OvWxFileDialogFactory : public IOvFileDialogFactory
{
public:
    OvWxFileDialogFactory(IOvFilerSource& filerSource, IOvProfileStore* profileStore)
        : filers(filerSource), store(profileStore)
    {
    }
    std::unique_ptr<OvBaseFileDialog> CreateFileDialog(bool open) override;

private:
    IOvFilerSource& filers;
    IOvProfileStore* store;
};

// The filter list as the platform's dialog takes it: the trailing empty entry
// that ends the bar-separated list is dropped.
wxString PlatformWildcard(const std::string& filter);
