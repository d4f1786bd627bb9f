// SPDX-License-Identifier: MIT
// The process level of the viewer: start-up, the one document, the frame, and
// the application's commands (New, Open, recent files, Print Setup, About).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/app.h>

class CKestranoDocManager;
class CMainFrame;
class CVelmoraDoc;
class IOvFileDialogFactory;
class IOvFilerSource;
class IOvProfileStore;
class OvReadAhead;
class OvSdiController;

// What the program works with; the program's own by default, a test's own when
// it supplies them before start-up.
struct OvProgramServices
{
    std::unique_ptr<IOvFilerSource> filers;
    std::unique_ptr<IOvProfileStore> profile;
    std::unique_ptr<IOvFileDialogFactory> dialogs; // made from the two above when null

    OvProgramServices();
    OvProgramServices(OvProgramServices&&) noexcept;
    OvProgramServices& operator=(OvProgramServices&&) noexcept;
    ~OvProgramServices();
};

// The filer registry and the settings file of the running program.
OvProgramServices CreateProgramServices();

class CVelmoraApp : public wxApp
{
public:
    CVelmoraApp();
    ~CVelmoraApp() override;

    // Used instead of the program's own services when set before OnInit.
    void SetServices(OvProgramServices testServices);
    // The program's arguments as main received them (the toolkit is given only
    // the program's name); OnInit starts with them.
    void SetCommandLine(std::vector<std::string> arguments) { commandLine = std::move(arguments); }
    bool OnInit() override;
    int OnExit() override;

    // Start-up with the program's arguments (the program's name, then the
    // command line that ParseCommandLine reads); false ends the program.
    bool InitInstance(const std::vector<std::string>& arguments);

    void OnFileNew();
    void OnFileOpen();
    void OnAppAbout();
    void OnFilePrintSetup();

    CVelmoraDoc* Document() const { return doc.get(); }
    CMainFrame* Frame() const { return frame; }
    OvSdiController* Controller() const { return controller.get(); }

private:
    void OnCommand(wxCommandEvent& event);
    void OnRecentFile(wxCommandEvent& event);
    void EnsureServices();

    OvProgramServices services;
    bool servicesGiven = false;
    std::vector<std::string> commandLine;
    std::unique_ptr<CKestranoDocManager> docManager;
    std::unique_ptr<CVelmoraDoc> doc;
    std::unique_ptr<OvSdiController> controller;
    std::unique_ptr<OvReadAhead> readAhead;
    CMainFrame* frame = nullptr;
};

wxDECLARE_APP(CVelmoraApp);
