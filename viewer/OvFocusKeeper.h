// SPDX-License-Identifier: MIT
// Gives the keyboard focus back to the main window when a dialog or the print
// preview closes. While they show, the toolkit makes the main window
// insensitive, which takes the focus from the view or pane that had it, and
// nothing gives it back: Ctrl+O, Ctrl+S and the Alt letters would reach no
// window until the user clicked into one.
#pragma once

#include <functional>
#include <vector>

#include <wx/modalhook.h>
#include <wx/weakref.h>
#include <wx/window.h>

class OvFocusKeeper : public wxModalDialogHook
{
public:
    // frame: the window that keeps the focus; fallback: who gets it when the
    // window that had it is gone, or none of the frame's windows had it.
    OvFocusKeeper(wxWindow& frame, wxWindow& fallback);
    ~OvFocusKeeper() override;
    OvFocusKeeper(const OvFocusKeeper&) = delete;
    OvFocusKeeper& operator=(const OvFocusKeeper&) = delete;

    // The same for a window that is no dialog (the print preview), which open
    // makes and shows (null for none): the focus goes back when it closes.
    void KeepAcross(const std::function<wxWindow*()>& open);

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    void Opened(wxWindow* window);
    void Closed(wxWindow* window);
    void Restore();
    void DropClosed();
    wxWindow* FocusInFrame() const;

    wxWindow& frame;
    wxWindow& fallback;
    // The dialogs and previews now open over the frame. A dialog that another
    // hook answered never showed and never ends: it counts until it is gone.
    std::vector<wxWeakRef<wxWindow>> open;
    wxWeakRef<wxWindow> focused;
};
