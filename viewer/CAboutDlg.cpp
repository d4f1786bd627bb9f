// SPDX-License-Identifier: MIT
#include "CAboutDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "OvViewerImages.h"

namespace {

// Together these give the text "Velmora, Version 1.0.1".
constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 0;
constexpr int kVersionBuild = 1;
// A fixed window id for the version label, used instead of wxID_ANY.
constexpr int kVersionTextId = 1000;

} // namespace

wxString VersionText()
{
    return wxString::Format("Velmora, Version %d.%d.%d", kVersionMajor, kVersionMinor, kVersionBuild);
}

CAboutDlg::CAboutDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, "About Velmora")
{
    // The icon sits on the left and the text takes the rest of the row. The row sits above the OK
    // button, and the dialog is fitted to this content and centred on its parent.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    wxBitmap icon;
    icon.CopyFromIcon(ProgramIcon(32));
    row->Add(new wxStaticBitmap(this, wxID_ANY, icon), 0, wxALL, FromDIP(14));
    row->Add(new wxStaticText(this, kVersionTextId, VersionText()), 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(24));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 1, wxEXPAND);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    // The button has the id wxID_OK, so wxDialog closes on it; as the default button it also
    // answers Enter.
    ok->SetDefault();
    column->Add(ok, 0, wxALIGN_RIGHT | wxRIGHT | wxBOTTOM, FromDIP(12));
    SetSizerAndFit(column);
    CentreOnParent();
}
