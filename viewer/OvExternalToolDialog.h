// SPDX-License-Identifier: MIT
// The modal "Processing file" dialog shown while an external tool converts a
// file: a pulsing bar and Cancel. It is a thin shell over the waiter and
// cancel protocol of the tool reactor; the waiter thread ends it through a
// posted call, Cancel (the button, Escape or the close box) stops the tool and
// closes the dialog at once.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include "OvMeshExternalToolReactor.h"

class wxGauge;

class OvExternalToolDialog : public wxDialog
{
public:
    OvExternalToolDialog(wxWindow* parent, OvToolProcessWaiter& waiter);
    // A waiter still running when the dialog goes (it never reached either end)
    // is cancelled, so its thread never posts to a destroyed window.
    ~OvExternalToolDialog() override;

    wxGauge* Gauge() const { return gauge; }

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnToolProcessEnded();
    void OnCancel(wxCommandEvent& event);
    void OnPulse(wxTimerEvent& event);
    void OnIdle(wxIdleEvent& event);

    OvToolProcessWaiter& waiter;
    wxGauge* gauge = nullptr;
    wxTimer pulseTimer;
    bool nextPulseDue = false;
};

// The progress view the program installs in the filer registry: shows the
// dialog over the main window until the tool has ended or the user cancelled.
void ShowToolProgress(OvToolProcessWaiter& waiter);
