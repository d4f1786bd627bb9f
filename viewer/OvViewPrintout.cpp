// SPDX-License-Identifier: MIT
#include "OvViewPrintout.h"

#include <wx/dc.h>

OvViewPrintout::OvViewPrintout(std::function<wxImage()> viewPicture, const wxPageSetupDialogData& pageSetup,
                               const wxString& title)
    : wxPrintout(title), picture(std::move(viewPicture)), setup(pageSetup)
{
}

void OvViewPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo)
{
    *minPage = *maxPage = *pageFrom = *pageTo = 1;
}

bool OvViewPrintout::OnPrintPage(int)
{
    wxDC* dc = GetDC();
    if (!dc)
        return false;
    const wxImage image = picture ? picture() : wxImage();
    if (!image.IsOk())
        return true; // nothing to show: an empty page
    // Scales the page so that the picture's pixels fill the margins' box.
    FitThisSizeToPageMargins(image.GetSize(), setup);
    const wxRect box = GetLogicalPageMarginsRect(setup);
    dc->DrawBitmap(wxBitmap(image), box.x + (box.width - image.GetWidth()) / 2,
                   box.y + (box.height - image.GetHeight()) / 2);
    return true;
}
