// SPDX-License-Identifier: MIT
#include "CVelmoraApp.h"

#include <filesystem>
#include <optional>

#include <wx/log.h>
#include <wx/utils.h>
#include <wx/printdlg.h>

#include "CAboutDlg.h"
#include "CKestranoDocManager.h"
#include "CMainFrame.h"
#include "COvGroupsTreeWnd.h"
#include "CVelmoraDoc.h"
#include "CVelmoraView.h"
#include "OvCommandIds.h"
#include "OvCommandLine.h"
#include "OvFileDialogLogic.h"
#include "OvFilerSource.h"
#include "OvProfileStore.h"
#include "OvReadAhead.h"
#include "OvSdiController.h"
#include "OvTerminationCleanup.h"
#include "OvWxFileDialogs.h"

namespace {

// The status bar's text while the file named on the command line opens.
const char* const kOpeningText = "Opening %s...";

} // namespace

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
    return InitInstance(commandLine);
}

void CVelmoraApp::EnsureServices()
{
    if (!servicesGiven && !services.filers)
        services = CreateProgramServices();
}

bool CVelmoraApp::InitInstance(const std::vector<std::string>& arguments)
{
    // main has answered --help and unknown options before the toolkit started.
    const OvCommandLine parsed = ParseCommandLine(arguments);
    if (parsed.action != OvCommandLine::Action::Start)
        return false;
    EnsureServices();
    // From the start of the read until the model's first frame is drawn the
    // user sees that work goes on: the wait cursor, and once the window is
    // there the status bar names the file.
    std::optional<wxBusyCursor> reading;
    // The file is read while the window is made and first painted. Not
    // earlier: the toolkit's start sets and unsets environment variables and
    // the process locale, which a reader's locale switch reads (newlocale
    // looks up LOCPATH), and the C library makes no promise for either done
    // on two threads at once.
    if (!parsed.filePath.empty()) {
        reading.emplace();
        readAhead = std::make_unique<OvReadAhead>(*services.filers, FullPath(parsed.filePath));
    }
    if (!services.dialogs)
        services.dialogs = std::make_unique<OvWxFileDialogFactory>(*services.filers, services.profile.get());

    docManager = std::make_unique<CKestranoDocManager>(*services.filers, *services.dialogs, nullptr);
    doc = std::make_unique<CVelmoraDoc>(*services.filers, nullptr);
    controller = std::make_unique<OvSdiController>(*doc, *docManager, services.profile.get());

    frame = new CMainFrame(*doc, *controller, services.profile.get());
    doc->SetHost(frame);
    docManager->SetHost(frame);

    // The file named on the command line, if any. The window comes up first,
    // empty; the file is then opened as an Open from the menu opens it, under
    // the wait cursor (and the progress dialog of a tool), so a long read never
    // leaves a blank window. A file read ahead has been reading meanwhile.
    const std::string& path = parsed.filePath;
    controller->OnFileNew();
    frame->Show();
    SetTopWindow(frame);
    CMainFrame::SetMain(frame);
    frame->Groups().Rebuild(doc.get());
    if (path.empty())
        return true;
    // The frame shows the work from here on, until the model is drawn.
    reading.reset();
    frame->BeginWork(
        wxString::Format(kOpeningText, wxString::FromUTF8(std::filesystem::path(path).filename().string())));
    frame->PaintNow();
    const bool opened = controller->OpenAtStartUp(path, readAhead.get());
    readAhead.reset();
    if (!opened) {
        frame->EndWork();
        CMainFrame::SetMain(nullptr);
        doc->SetHost(nullptr);
        docManager->SetHost(nullptr);
        frame->Destroy();
        frame = nullptr;
        return false;
    }
    // The first frame of the model builds its drawing data, which takes a
    // while for a large one: the work shows until the program's loop has
    // drawn it.
    frame->EndWorkAtNextFrame();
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
