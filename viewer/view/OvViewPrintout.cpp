// SPDX-License-Identifier: MIT
#include "OvViewPrintout.h"

#include <algorithm>

#include <wx/dc.h>

OvViewPrintout::OvViewPrintout(const wxImage& image, const wxString& title) : wxPrintout(title), picture(image) {}

// Every bound is 1, matching HasPage, so the printout is one page.
void OvViewPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo)
{
    *minPage = *maxPage = *pageFrom = *pageTo = 1;
}

bool OvViewPrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    // Nothing is drawn without a device context or a loaded picture.
    if (page != 1 || !dc || !picture.IsOk())
        return false;
    int pageWidth = 0, pageHeight = 0;
    dc->GetSize(&pageWidth, &pageHeight);
    if (pageWidth <= 0 || pageHeight <= 0)
        return false;
    // The smaller ratio keeps the aspect and fits the page: a 1000x500 picture on a 4000x3000 page
    // scales by min(4, 6) = 4, giving 4000x2000.
    const double scale = std::min(double(pageWidth) / picture.GetWidth(), double(pageHeight) / picture.GetHeight());
    // The floor of 1 keeps a very small scale from giving an empty image.
    const int width = std::max(1, int(picture.GetWidth() * scale));
    const int height = std::max(1, int(picture.GetHeight() * scale));
    const wxBitmap bitmap(picture.Scale(width, height, wxIMAGE_QUALITY_HIGH));
    // Halving the leftover space centres the picture: (3000 - 2000) / 2 = 500 from the top.
    dc->DrawBitmap(bitmap, (pageWidth - width) / 2, (pageHeight - height) / 2);
    return true;
}
