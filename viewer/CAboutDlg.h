// SPDX-License-Identifier: MIT
#pragma once

#include <wx/dialog.h>

// The version text of the About box: "Velmora, Version 1.0.1".
wxString VersionText();

// "About Velmora": the program icon, the version text (control 1000) and OK.
class CAboutDlg : public wxDialog
{
public:
    explicit CAboutDlg(wxWindow* parent);
};
