// SPDX-License-Identifier: MIT
// The import and export dialogs on the platform's file chooser.
#pragma once

#include <wx/string.h>

#include "OvFileDialogLogic.h"

class wxFileDialog;
class wxWindow;

// While it lives, a change of the file type in a save dialog gives the typed
// name the first extension of the new type (filter is the bar-separated list
// the dialog was made with). GTK reports the change through the chooser's
// "filter" property.
class OvExtensionFollower
{
public:
    OvExtensionFollower(wxFileDialog& saveDialog, std::string barFilter);
    ~OvExtensionFollower();
    OvExtensionFollower(const OvExtensionFollower&) = delete;
    OvExtensionFollower& operator=(const OvExtensionFollower&) = delete;

    // Applies the current file type's extension to the typed name.
    void FixDefaultExtension();

private:
    wxFileDialog& dialog;
    std::string filter;
    unsigned long handler = 0;
};

class OvWxFileDialogFactory : public IOvFileDialogFactory
{
public:
    OvWxFileDialogFactory(IOvFilerSource& filerSource, IOvProfileStore* profileStore)
        : filers(filerSource), store(profileStore)
    {}
    std::unique_ptr<OvBaseFileDialog> CreateFileDialog(bool open) override;

private:
    IOvFilerSource& filers;
    IOvProfileStore* store;
};

// The filter list as the platform's dialog takes it: the trailing empty entry
// that ends the bar-separated list is dropped.
wxString PlatformWildcard(const std::string& filter);
