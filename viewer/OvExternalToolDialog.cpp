// SPDX-License-Identifier: MIT
#include "OvExternalToolDialog.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/utils.h>

namespace {

// The marquee moves one step every 25 ms.
constexpr int kPulseMilliseconds = 25;

} // namespace

OvExternalToolDialog::OvExternalToolDialog(wxWindow* parent, OvToolProcessWaiter& toolWaiter)
    : wxDialog(parent, wxID_ANY, "Processing file", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      waiter(toolWaiter),
      pulseTimer(this)
{
    // The layout in dialog units: a 316 x 54 box, the bar across its top, the
    // button centred below it.
    SetClientSize(ConvertDialogToPixels(wxSize(316, 54)));
    gauge = new wxGauge(this, 1001, 100, ConvertDialogToPixels(wxPoint(7, 9)), ConvertDialogToPixels(wxSize(302, 15)),
                        wxGA_HORIZONTAL | wxGA_SMOOTH | wxBORDER_SIMPLE);
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel", ConvertDialogToPixels(wxPoint(133, 33)),
                                ConvertDialogToPixels(wxSize(50, 14)));
    cancel->SetDefault();
    SetEscapeId(wxID_CANCEL);
    CentreOnParent();

    Bind(wxEVT_INIT_DIALOG, &OvExternalToolDialog::OnInitDialog, this);
    Bind(wxEVT_BUTTON, &OvExternalToolDialog::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_TIMER, &OvExternalToolDialog::OnPulse, this);
    Bind(wxEVT_IDLE, &OvExternalToolDialog::OnIdle, this);
}

OvExternalToolDialog::~OvExternalToolDialog()
{
    pulseTimer.Stop();
    // After a Cancel the waiter never calls back; the reactor finishes it.
    if (waiter.Waiting() && !waiter.EndedByItself())
        waiter.Cancel();
    else if (waiter.Waiting())
        waiter.Finish();
}

void OvExternalToolDialog::OnInitDialog(wxInitDialogEvent& event)
{
    event.Skip();
    gauge->Pulse();
    pulseTimer.StartOnce(kPulseMilliseconds);
    FindWindow(wxID_CANCEL)->SetFocus();
    // The waiter thread only queues the call (thread-safe); the handler runs
    // here on the UI thread. If no thread can be started, no end can come and
    // the dialog stays until the user cancels.
    waiter.Start([this] { CallAfter(&OvExternalToolDialog::OnToolProcessEnded); });
}

void OvExternalToolDialog::OnToolProcessEnded()
{
    if (!IsModal())
        return;
    waiter.Finish();
    pulseTimer.Stop();
    EndModal(wxID_OK);
}

void OvExternalToolDialog::OnCancel(wxCommandEvent&)
{
    if (!IsModal())
        return;
    // Asks the tool to end and returns at once: the reactor gives the tool its
    // grace time and reaps it in the background. An end posted just before
    // stays queued and is dropped with this window.
    waiter.Cancel();
    pulseTimer.Stop();
    EndModal(wxID_CANCEL);
}

void OvExternalToolDialog::OnPulse(wxTimerEvent&)
{
    gauge->Pulse();
    // The next step is timed once the loop has drawn what waits and gone idle.
    // A repeating timer comes due again before every redraw on a loaded
    // machine (timers run before drawing), which left this dialog and the
    // window under it unpainted for seconds.
    nextPulseDue = true;
    wxWakeUpIdle();
}

void OvExternalToolDialog::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    if (nextPulseDue && IsModal()) {
        nextPulseDue = false;
        pulseTimer.StartOnce(kPulseMilliseconds);
    }
}

void ShowToolProgress(OvToolProcessWaiter& waiter)
{
    // The wait cursor of the open or save steps aside while the dialog can be used.
    wxBusyCursorSuspender normalCursor;
    OvExternalToolDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, waiter);
    dialog.ShowModal();
}
