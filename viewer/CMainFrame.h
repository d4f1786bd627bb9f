// SPDX-License-Identifier: MIT
// The program's only frame: the ribbon, the Groups and Properties panes and the
// view. It turns a selection in the Groups pane into the document's selection,
// shows and hides the panes, and stands for the window system towards the
// document (hints, message boxes, the wait cursor).
#pragma once

#include <memory>

#include <wx/aui/framemanager.h>
#include <wx/cmndata.h>
#include <wx/frame.h>

#include "OvDocumentHost.h"

class COvGroupsTreeWnd;
class CPropertiesWnd;
class CVelmoraDoc;
class IOvProfileStore;
class OvSdiController;
class CVelmoraView;
class OvCommandMenu;
class OvDocumentForView;
class OvFocusKeeper;
class OvRibbonButtonBar;
class wxMenu;
class wxRibbonBar;
class wxRibbonButtonBarEvent;
class wxRibbonBarEvent;

class CMainFrame : public wxFrame, public IOvDocumentHost
{
public:
    CMainFrame(CVelmoraDoc& document, OvSdiController& sdiController, IOvProfileStore* profileStore);
    ~CMainFrame() override;

    // The application's main window once start-up has shown it; null before.
    static CMainFrame* Get() { return mainFrame; }
    static void SetMain(CMainFrame* frame) { mainFrame = frame; }

    // Writes the Groups pane's selection into the document, tells the views and
    // refreshes the Properties pane.
    void OnGroupSelectionChanged();

    COvGroupsTreeWnd& Groups() { return *m_wndGroups; }
    CPropertiesWnd& Properties() { return *m_wndProperties; }
    wxAuiManager& PaneManager() { return panes; }
    wxRibbonBar& Ribbon() { return *m_wndRibbonBar; }
    CVelmoraDoc& Document() { return doc; }
    CVelmoraView& View() { return *m_view; }
    // Lets the toolkit map and paint the shown window now, before a long
    // operation holds the event loop; input waits for the loop.
    void PaintNow();
    // Shows that work goes on, with the wait cursor and text in the status
    // bar, until EndWork or the frame EndWorkAtNextFrame waits for. Meanwhile
    // other status texts wait and show after it.
    void BeginWork(const wxString& text);
    void EndWorkAtNextFrame();
    void EndWork();
    void SetStatusText(const wxString& text, int number = 0) override;
    // The page setup the print commands use (Print Setup changes it).
    wxPageSetupDialogData& PageSetup();

    // IOvDocumentHost
    void UpdateAllViews(int hint) override;
    void InitialUpdateViews() override;
    void RebuildGroupsPane() override;
    void SetTitle(const std::string& documentTitle) override;
    using wxFrame::SetTitle; // the window's own SetTitle(wxString) stays visible
    void ShowMessage(const std::string& text, OvMessageIcon icon) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

    // The commands of a ribbon page as a menu, each with its own letter: what
    // Alt+F (the File page) and Alt+V (the program's page) open.
    std::unique_ptr<OvCommandMenu> CreateKeyTipMenu(int keyTip) const;
    // The ribbon's button bar that holds the command's button; null for none.
    const OvRibbonButtonBar* RibbonButtonsOf(int id) const;
    static int FileKeyTip();
    static int ProgramKeyTip();

private:
    void InitializeRibbon();
    void OnKeyTip(wxCommandEvent& event);
    void AppendRecentFiles(OvCommandMenu& menu, wxMenu& to) const;
    void CreateDockingWindows();
    void ShareDockColumn();
    void RestoreLayout();
    void SaveLayout();

    void OnRibbonButton(wxRibbonButtonBarEvent& event);
    void OnRibbonDropdown(wxRibbonButtonBarEvent& event);
    void OnRibbonHelp(wxRibbonBarEvent& event);
    void OnCommand(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void OnViewCommand(wxCommandEvent& event);
    void OnUpdateViewCommand(wxUpdateUIEvent& event);
    void OnClose(wxCloseEvent& event);
    void TogglePane(wxWindow* pane);
    // Print (with the print dialog or without it) and Print Preview, through the
    // view; a quick print without a printer says so.
    void OnPrint(wxCommandEvent& event);

    CVelmoraDoc& doc;
    OvSdiController& controller;
    IOvProfileStore* store;
    wxAuiManager panes;
    wxRibbonBar* m_wndRibbonBar = nullptr;
    CPropertiesWnd* m_wndProperties = nullptr;
    COvGroupsTreeWnd* m_wndGroups = nullptr;
    std::unique_ptr<OvDocumentForView> viewDocument;
    CVelmoraView* m_view = nullptr;
    std::unique_ptr<wxPageSetupDialogData> pageSetup;
    std::unique_ptr<OvFocusKeeper> focusKeeper;
    bool working = false;
    wxString statusAfterWork;

    static CMainFrame* mainFrame;
};
