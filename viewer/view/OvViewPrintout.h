// SPDX-License-Identifier: MIT
// What printing and print preview put on the page: the view's picture as it
// was when the command ran, as large as the page allows, centred.
#pragma once

#include <wx/image.h>
#include <wx/print.h>

class OvViewPrintout : public wxPrintout
{
public:
    explicit OvViewPrintout(const wxImage& picture, const wxString& title = "Velmora");

    bool OnPrintPage(int page) override;
    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;

private:
    wxImage picture;
};
