// SPDX-License-Identifier: MIT
// Printing of the view: the picture the view shows, as large as fits within the
// page's margins, proportions kept, centred.
#pragma once

#include <functional>

#include <wx/cmndata.h>
#include <wx/image.h>
#include <wx/print.h>

class OvViewPrintout : public wxPrintout
{
public:
    // picture gives the view's current picture (empty when it has none); the
    // margins come from the page setup.
    OvViewPrintout(std::function<wxImage()> picture, const wxPageSetupDialogData& pageSetup,
                   const wxString& title = "Velmora");

    bool OnPrintPage(int page) override;
    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;

private:
    std::function<wxImage()> picture;
    wxPageSetupDialogData setup;
};
