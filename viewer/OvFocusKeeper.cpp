// SPDX-License-Identifier: MIT
#include "OvFocusKeeper.h"

#include <algorithm>

#include <wx/dialog.h>
#include <wx/toplevel.h>

OvFocusKeeper::OvFocusKeeper(wxWindow& mainFrame, wxWindow& fallbackWindow) : frame(mainFrame), fallback(fallbackWindow)
{
    Register();
}

OvFocusKeeper::~OvFocusKeeper()
{
    Unregister();
}

void OvFocusKeeper::KeepAcross(const std::function<wxWindow*()>& openWindow)
{
    // Noted before the window shows: showing it moves the focus.
    wxWeakRef<wxWindow> before = FocusInFrame();
    wxWindow* window = openWindow();
    if (!window)
        return;
    DropClosed();
    if (open.empty())
        focused = before;
    open.emplace_back(window);
    // Skipped: the preview's own handler closes it and enables the other
    // windows; the focus is set once that is done.
    window->Bind(wxEVT_CLOSE_WINDOW, [this, window](wxCloseEvent& event) {
        event.Skip();
        Closed(window);
    });
}

wxWindow* OvFocusKeeper::FocusInFrame() const
{
    wxWindow* focus = wxWindow::FindFocus();
    return focus && wxGetTopLevelParent(focus) == &frame ? focus : nullptr;
}

int OvFocusKeeper::Enter(wxDialog* dialog)
{
    Opened(dialog);
    return wxID_NONE;
}

void OvFocusKeeper::Exit(wxDialog* dialog)
{
    Closed(dialog);
}

void OvFocusKeeper::DropClosed()
{
    std::erase_if(open, [](const wxWeakRef<wxWindow>& window) { return window.get() == nullptr; });
}

void OvFocusKeeper::Opened(wxWindow* window)
{
    DropClosed();
    if (open.empty())
        focused = FocusInFrame();
    open.push_back(window);
}

void OvFocusKeeper::Closed(wxWindow* window)
{
    const auto found =
        std::find_if(open.begin(), open.end(), [window](const wxWeakRef<wxWindow>& w) { return w.get() == window; });
    if (found == open.end())
        return;
    open.erase(found);
    DropClosed();
    // Later, when the closing window has let the others be used again.
    if (open.empty())
        frame.CallAfter([this] { Restore(); });
}

void OvFocusKeeper::Restore()
{
    DropClosed();
    if (!open.empty() || !frame.IsShown() || !frame.IsEnabled())
        return;
    wxWindow* target = focused && focused->IsShownOnScreen() && focused->IsEnabled() ? focused.get() : &fallback;
    target->SetFocus();
}
