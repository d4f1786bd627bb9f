// SPDX-License-Identifier: MIT
#include "CVelmoraApp.h"

#include <wx/log.h>
#include <wx/printdlg.h>

#include "CAboutDlg.h"
#include "CMainFrame.h"
#include "COvGroupsTreeWnd.h"
#include "CVelmoraDoc.h"
#include "CVelmoraView.h"
#include "OvCommandIds.h"
#include "OvFileDialogLogic.h"
#include "OvFilerSource.h"
#include "OvProfileStore.h"
#include "OvSdiController.h"
#include "OvTerminationCleanup.h"
#include "OvWxFileDialogs.h"

OvProgramServices::OvProgramServices() = default;
OvProgramServices::OvProgramServices(OvProgramServices&&) noexcept = default;
OvProgramServices& OvProgramServices::operator=(OvProgramServices&&) noexcept = default;
OvProgramServices::~OvProgramServices() = default;

CVelmoraApp::CVelmoraApp()
{
    SetAppName("Velmora");
    SetVendorName("Telvora");
    for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_APP_ABOUT, ID_FILE_PRINT_SETUP})
        Bind(wxEVT_MENU, &CVelmoraApp::OnCommand, this, id);
    Bind(wxEVT_MENU, &CVelmoraApp::OnRecentFile, this, ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST);
}

CVelmoraApp::~CVelmoraApp() = default;

void CVelmoraApp::SetServices(OvProgramServices testServices)
{
    services = std::move(testServices);
    servicesGiven = true;
}

bool CVelmoraApp::OnInit()
{
    // A stop by SIGTERM or SIGINT ends a running tool and removes the staged
    // target and the private temporary folder.
    OvTerminationCleanup::Install();
    // Messages of the toolkit go to the terminal, never into a log window.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(argv[i].utf8_string());
    return InitInstance(arguments);
}

bool CVelmoraApp::InitInstance(const std::vector<std::string>& arguments)
{
    if (!servicesGiven)
        services = CreateProgramServices();
    if (!services.dialogs)
        services.dialogs = std::make_unique<OvWxFileDialogFactory>(*services.filers, services.profile.get());

    docManager = std::make_unique<CKestranoDocManager>(*services.filers, *services.dialogs, nullptr);
    doc = std::make_unique<CVelmoraDoc>(*services.filers, nullptr);
    controller = std::make_unique<OvSdiController>(*doc, *docManager, services.profile.get());

    frame = new CMainFrame(*doc, *controller, services.profile.get());
    doc->SetHost(frame);
    docManager->SetHost(frame);

    // The first argument after the program's name is a file to open; while the
    // frame is not yet the main window the document cannot rebuild the pane.
    std::string path;
    for (size_t i = 1; i < arguments.size() && path.empty(); ++i)
        path = arguments[i];
    // The window comes up first, empty; a file named on the command line is then
    // read as an Open from the menu reads it, under the wait cursor (and the
    // progress dialog of a tool), so a long read never leaves a blank window.
    controller->OnFileNew();
    frame->Show();
    SetTopWindow(frame);
    CMainFrame::SetMain(frame);
    frame->Groups().Rebuild(doc.get());
    if (path.empty())
        return true;
    frame->PaintNow();
    if (!controller->OpenAtStartUp(path)) {
        CMainFrame::SetMain(nullptr);
        doc->SetHost(nullptr);
        docManager->SetHost(nullptr);
        frame->Destroy();
        frame = nullptr;
        return false;
    }
    return true;
}

int CVelmoraApp::OnExit()
{
    CMainFrame::SetMain(nullptr);
    // The view's cursors go while the toolkit is still up.
    OvCursorCache::Release();
    return wxApp::OnExit();
}

void CVelmoraApp::OnCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_FILE_NEW:
        OnFileNew();
        break;
    case ID_FILE_OPEN:
        OnFileOpen();
        break;
    case ID_APP_ABOUT:
        OnAppAbout();
        break;
    case ID_FILE_PRINT_SETUP:
        OnFilePrintSetup();
        break;
    default:
        event.Skip();
        break;
    }
}

void CVelmoraApp::OnFileNew()
{
    controller->OnFileNew();
}

void CVelmoraApp::OnFileOpen()
{
    controller->OnFileOpen();
}

void CVelmoraApp::OnAppAbout()
{
    CAboutDlg about(frame);
    about.ShowModal();
}

void CVelmoraApp::OnFilePrintSetup()
{
    wxPageSetupDialog setup(frame, &frame->PageSetup());
    if (setup.ShowModal() == wxID_OK)
        frame->PageSetup() = setup.GetPageSetupDialogData();
}

void CVelmoraApp::OnRecentFile(wxCommandEvent& event)
{
    controller->OpenRecentFile(static_cast<size_t>(event.GetId() - ID_FILE_MRU_FILE1));
}
