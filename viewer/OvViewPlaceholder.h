// SPDX-License-Identifier: MIT
// Holds the place of the model view in the main frame: an empty dark-grey
// client area that hears the document's hints like a view.
#pragma once

#include <wx/panel.h>

class OvViewPlaceholder : public wxPanel
{
public:
    explicit OvViewPlaceholder(wxWindow* parent);
    void OnUpdate(int hint);
    void OnInitialUpdate();

private:
    void OnPaint(wxPaintEvent& event);
};
