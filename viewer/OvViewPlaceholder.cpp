// SPDX-License-Identifier: MIT
#include "OvViewPlaceholder.h"

#include <wx/dcbuffer.h>

OvViewPlaceholder::OvViewPlaceholder(wxWindow* parent) : wxPanel(parent, wxID_ANY)
{
    // The paint handler fills every pixel itself, so the toolkit skips erasing the background and
    // the buffered drawing does not flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &OvViewPlaceholder::OnPaint, this);
    // The gradient spans the whole client area, so any resize repaints all of it.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        Refresh(false);
        event.Skip();
    });
}

// The hint is ignored: the area shows nothing that depends on the document.
void OvViewPlaceholder::OnUpdate(int)
{
    Refresh(false);
}

void OvViewPlaceholder::OnInitialUpdate()
{
    Refresh(false);
}

void OvViewPlaceholder::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.GradientFillLinear(GetClientRect(), wxColour(80, 80, 84), wxColour(168, 168, 172), wxUP);
}
