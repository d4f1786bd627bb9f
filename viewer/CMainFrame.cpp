// SPDX-License-Identifier: MIT
#include "CMainFrame.h"

#include <sstream>

#include <wx/display.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/print.h>
#include <wx/ribbon/art.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/utils.h>

#include "COvGroupsTreeWnd.h"
#include "CPropertiesWnd.h"
#include "CVelmoraDoc.h"
#include "OvCommandIds.h"
#include "OvProfileStore.h"
#include "OvSdiController.h"
#include "CVelmoraView.h"
#include "IOvViewDocument.h"
#include "OvViewCommands.h"
#include "OvViewPrintout.h"
#include "OvViewerImages.h"

CMainFrame* CMainFrame::mainFrame = nullptr;

// The document as the view reads it.
class OvDocumentForView : public IOvViewDocument
{
public:
    explicit OvDocumentForView(const CVelmoraDoc& document) : doc(document) {}
    const OvMeshModel& ViewModel() const override { return doc.m_model; }
    bool IsWholeModelSelected() const override { return doc.m_bWholeModel; }
    std::string SelectedGroupName() const override { return doc.GetSelectedGroupName(); }

private:
    const CVelmoraDoc& doc;
};

namespace {

// The ribbon's button of the recent-file list (its entries are the MRU commands).
constexpr int kRecentDocumentsButton = 57615;

// Commands that belong to the view: its render modes, standard views and switches.
const int kViewCommands[] = {
    ID_RENDER_BOUNDING_BOX,
    ID_RENDER_POINTS,
    ID_RENDER_WIREFRAME,
    ID_RENDER_HIDDEN_LINES,
    ID_RENDER_FLAT_LINES,
    ID_RENDER_FLAT,
    ID_RENDER_BACKFACE_CULLING,
    ID_RENDER_COMPASS_ICON,
    ID_VIEW_TOP,
    ID_VIEW_BOTTOM,
    ID_VIEW_LEFT,
    ID_VIEW_RIGHT,
    ID_VIEW_FRONT,
    ID_VIEW_BACK,
    ID_VIEW_PERSPECTIVE,
};

const int kPrintCommands[] = {ID_FILE_PRINT, ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW};

// The frame's own commands and the document's.
const int kFrameCommands[] = {
    ID_FILE_SAVE,          ID_FILE_SAVE_AS,      ID_FILE_CLOSE,           ID_APP_EXIT,
    ID_EDIT_MERGE_SHELLS,  ID_EDIT_SPLIT_SHELLS, ID_EDIT_FILL_HOLES,      ID_EDIT_INVERT_FACETS,
    ID_EDIT_UNIFY_NORMALS, ID_VIEW_GROUPS_PANE,  ID_VIEW_PROPERTIES_PANE,
};

const char* const kPlacementPath = "Software\\Telvora\\Velmora\\Workspace\\Placement";
const char* const kPerspectivePath = "Software\\Telvora\\Velmora\\Workspace\\Panes";

struct RibbonButton
{
    int id;
    const char* label;
    const char* help;
    wxRibbonButtonKind kind = wxRIBBON_BUTTON_NORMAL;
    int imageId = 0; // the command's own image when 0
};

void AddButtons(wxRibbonButtonBar* bar, std::initializer_list<RibbonButton> buttons)
{
    for (const RibbonButton& b : buttons) {
        const int image = b.imageId ? b.imageId : b.id;
        bar->AddButton(b.id, wxStripMenuCodes(b.label), CommandBitmap(image, 32), CommandBitmap(image, 16),
                       wxNullBitmap, wxNullBitmap, b.kind, b.help);
    }
}

wxRibbonButtonBar* NewButtonPanel(wxRibbonPage* page, const char* label)
{
    auto* panel = new wxRibbonPanel(page, wxID_ANY, label, wxNullBitmap, wxDefaultPosition, wxDefaultSize,
                                    wxRIBBON_PANEL_NO_AUTO_MINIMISE);
    return new wxRibbonButtonBar(panel);
}

} // namespace

CMainFrame::CMainFrame(CVelmoraDoc& document, OvSdiController& sdiController, IOvProfileStore* profileStore)
    : wxFrame(nullptr, wxID_ANY, "Velmora", wxDefaultPosition, wxSize(1200, 800)),
      doc(document),
      controller(sdiController),
      store(profileStore)
{
    wxIconBundle icons;
    for (int size : {16, 32, 48, 64})
        icons.AddIcon(ProgramIcon(size));
    SetIcons(icons);

    InitializeRibbon();
    auto* workspace = new wxPanel(this, wxID_ANY);
    panes.SetManagedWindow(workspace);
    panes.SetFlags(wxAUI_MGR_DEFAULT | wxAUI_MGR_LIVE_RESIZE);
    viewDocument = std::make_unique<OvDocumentForView>(doc);
    m_view = new CVelmoraView(workspace);
    m_view->SetDocument(viewDocument.get());
    panes.AddPane(m_view, wxAuiPaneInfo().Name("view").CenterPane().PaneBorder(false));
    CreateDockingWindows();

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_wndRibbonBar, 0, wxEXPAND);
    sizer->Add(workspace, 1, wxEXPAND);
    SetSizer(sizer);

    wxAcceleratorEntry keys[] = {
        {wxACCEL_CTRL, 'N', ID_FILE_NEW},
        {wxACCEL_CTRL, 'O', ID_FILE_OPEN},
        {wxACCEL_CTRL, 'P', ID_FILE_PRINT},
        {wxACCEL_CTRL, 'S', ID_FILE_SAVE_AS},
    };
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(keys)), keys));

    for (int id : kFrameCommands) {
        Bind(wxEVT_MENU, &CMainFrame::OnCommand, this, id);
        Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateCommand, this, id);
    }
    for (int id : kViewCommands) {
        Bind(wxEVT_MENU, &CMainFrame::OnViewCommand, this, id);
        Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateViewCommand, this, id);
    }
    for (int id : kPrintCommands)
        Bind(wxEVT_MENU, &CMainFrame::OnPrint, this, id);
    // The menu's View "Properties" has no handler anywhere: always disabled.
    Bind(
        wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(false); }, ID_VIEW_PROPERTIES);
    Bind(wxEVT_RIBBONBUTTONBAR_CLICKED, &CMainFrame::OnRibbonButton, this);
    Bind(wxEVT_RIBBONBUTTONBAR_DROPDOWN_CLICKED, &CMainFrame::OnRibbonDropdown, this);
    Bind(wxEVT_RIBBONBAR_HELP_CLICK, &CMainFrame::OnRibbonHelp, this);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(!controller.RecentFiles().Entries().empty()); },
        kRecentDocumentsButton);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);

    // The docks take their sizes from the workspace, so it is laid out first.
    Layout();
    RestoreLayout();
    panes.Update();
}

CMainFrame::~CMainFrame()
{
    if (mainFrame == this)
        mainFrame = nullptr;
    doc.SetHost(nullptr);
    // The view is destroyed with the frame's children, after the frame's members.
    m_view->SetDocument(nullptr);
    panes.UnInit();
}

void CMainFrame::InitializeRibbon()
{
    m_wndRibbonBar = new wxRibbonBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxRIBBON_BAR_FLOW_HORIZONTAL | wxRIBBON_BAR_SHOW_PAGE_LABELS |
                                         wxRIBBON_BAR_SHOW_HELP_BUTTON | wxRIBBON_BAR_ALWAYS_SHOW_TABS);
    m_wndRibbonBar->SetArtProvider(new wxRibbonAUIArtProvider);

    auto* filePage = new wxRibbonPage(m_wndRibbonBar, wxID_ANY, "File");
    wxRibbonButtonBar* file = NewButtonPanel(filePage, "File");
    AddButtons(file,
               {{ID_FILE_NEW, "&New", "Create a new document"},
                {ID_FILE_OPEN, "&Open...", "Open an existing document"},
                {ID_FILE_SAVE_AS, "Save &As...", "Save the active document with a new name"}});
    AddButtons(file,
               {{ID_FILE_PRINT, "Print", "Print the active document", wxRIBBON_BUTTON_HYBRID},
                {ID_FILE_CLOSE, "&Close", "Close the active document"},
                {kRecentDocumentsButton, "Recent Documents", "Open this document", wxRIBBON_BUTTON_DROPDOWN,
                 ID_FILE_MRU_FILE1},
                {ID_APP_EXIT, "E&xit", "Quit the application; prompts to save documents"}});

    auto* programPage = new wxRibbonPage(m_wndRibbonBar, wxID_ANY, "Velmora");
    AddButtons(NewButtonPanel(programPage, "Edit Mesh"),
               {{ID_EDIT_UNIFY_NORMALS, "Unify Normals", ""},
                {ID_EDIT_INVERT_FACETS, "Invert Facets", ""},
                {ID_EDIT_MERGE_SHELLS, "Merge Shells", ""},
                {ID_EDIT_SPLIT_SHELLS, "Split Shells", ""},
                {ID_EDIT_FILL_HOLES, "Fillup Holes", ""}});

    // Render Mode: the six modes, a separator, then the two switches.
    auto* renderPanel = new wxRibbonPanel(programPage, wxID_ANY, "Render Mode", wxNullBitmap, wxDefaultPosition,
                                          wxDefaultSize, wxRIBBON_PANEL_NO_AUTO_MINIMISE);
    auto* modes = new wxRibbonButtonBar(renderPanel);
    AddButtons(modes,
               {{ID_RENDER_BOUNDING_BOX, "Bounding Box", ""},
                {ID_RENDER_POINTS, "Points", ""},
                {ID_RENDER_WIREFRAME, "Wireframe", ""},
                {ID_RENDER_HIDDEN_LINES, "Hidden Lines", ""},
                {ID_RENDER_FLAT_LINES, "Flat Lines", ""},
                {ID_RENDER_FLAT, "Flat", ""}});
    auto* switches = new wxRibbonButtonBar(renderPanel);
    AddButtons(switches,
               {{ID_RENDER_BACKFACE_CULLING, "Backface Culling", ""}, {ID_RENDER_COMPASS_ICON, "Compass Icon", ""}});
    auto* renderSizer = new wxBoxSizer(wxHORIZONTAL);
    renderSizer->Add(modes, 0, wxEXPAND);
    renderSizer->Add(new wxStaticLine(renderPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL), 0,
                     wxEXPAND | wxLEFT | wxRIGHT, 3);
    renderSizer->Add(switches, 0, wxEXPAND);
    renderPanel->SetSizer(renderSizer);

    AddButtons(NewButtonPanel(programPage, "Set View"),
               {{ID_VIEW_TOP, "Top", ""},
                {ID_VIEW_BOTTOM, "Bottom", ""},
                {ID_VIEW_LEFT, "Left", ""},
                {ID_VIEW_FRONT, "Front", ""},
                {ID_VIEW_RIGHT, "Right", ""},
                {ID_VIEW_BACK, "Back", ""},
                {ID_VIEW_PERSPECTIVE, "Perspective", ""}});
    AddButtons(NewButtonPanel(programPage, "Windows"),
               {{ID_VIEW_PROPERTIES_PANE, "Properties", "", wxRIBBON_BUTTON_TOGGLE},
                {ID_VIEW_GROUPS_PANE, "Groups", "", wxRIBBON_BUTTON_TOGGLE}});

    m_wndRibbonBar->SetActivePage(programPage);
    m_wndRibbonBar->Realize();
}

void CMainFrame::CreateDockingWindows()
{
    m_wndGroups = new COvGroupsTreeWnd(panes.GetManagedWindow());
    m_wndProperties = new CPropertiesWnd(panes.GetManagedWindow());
    const wxSize paneSize = FromDIP(wxSize(280, 320));
    panes.AddPane(m_wndGroups,
                  wxAuiPaneInfo()
                      .Name("groups")
                      .Caption("Groups")
                      .Icon(GroupsPaneIcon())
                      .Right()
                      .Layer(0)
                      .Row(0)
                      .Position(0)
                      .BestSize(paneSize)
                      .MinSize(FromDIP(wxSize(160, 100)))
                      .CloseButton(true)
                      .MaximizeButton(false));
    wxAuiPaneInfo properties = wxAuiPaneInfo()
                                   .Name("properties")
                                   .Caption("Properties")
                                   .Icon(PropertiesPaneIcon())
                                   .Right()
                                   .Layer(0)
                                   .Row(0)
                                   .Position(1)
                                   .BestSize(paneSize)
                                   .MinSize(FromDIP(wxSize(160, 100)))
                                   .CloseButton(true)
                                   .MaximizeButton(false);
    // The grid needs a few rows more than the tree to show every figure.
    properties.dock_proportion = 130000;
    panes.AddPane(m_wndProperties, properties);
}

void CMainFrame::RestoreLayout()
{
    if (!store)
        return;
    std::string placement;
    if (store->ReadString(kPlacementPath, placement)) {
        std::istringstream in(placement);
        int x = 0, y = 0, width = 0, height = 0, maximized = 0;
        if (in >> x >> y >> width >> height >> maximized && width >= 200 && height >= 150 &&
            wxDisplay::GetFromPoint(wxPoint(x + width / 2, y + 10)) != wxNOT_FOUND) {
            SetSize(x, y, width, height);
            if (maximized)
                Maximize();
        }
    }
    std::string perspective;
    if (store->ReadString(kPerspectivePath, perspective) && !perspective.empty())
        panes.LoadPerspective(wxString::FromUTF8(perspective), false);
}

void CMainFrame::SaveLayout()
{
    if (!store)
        return;
    const wxRect r = GetRect();
    std::ostringstream out;
    out << r.x << ' ' << r.y << ' ' << r.width << ' ' << r.height << ' ' << (IsMaximized() ? 1 : 0);
    store->WriteString(kPlacementPath, out.str());
    store->WriteString(kPerspectivePath, panes.SavePerspective().utf8_string());
}

void CMainFrame::OnGroupSelectionChanged()
{
    if (mainFrame != this)
        return;
    wxTreeCtrl& tree = m_wndGroups->Tree();
    const wxTreeItemId root = tree.GetRootItem();
    const wxTreeItemId selected = tree.GetSelection();
    doc.m_strSelectedGroup = m_wndGroups->GetSelectedText().utf8_string();
    doc.m_bWholeModel = !root.IsOk() || selected == root;
    UpdateAllViews(HINT_SELECTION_CHANGED);
    m_wndProperties->UpdateFromDocument(&doc);
}

void CMainFrame::UpdateAllViews(int hint)
{
    m_view->OnUpdate(hint);
    // Counts and boxes change with the model, so the pane follows it too.
    if (hint == HINT_MODEL_CHANGED && mainFrame == this)
        m_wndProperties->UpdateFromDocument(&doc);
}

void CMainFrame::InitialUpdateViews()
{
    m_view->OnInitialUpdate();
}

void CMainFrame::RebuildGroupsPane()
{
    if (mainFrame == this)
        m_wndGroups->Rebuild(&doc);
}

void CMainFrame::SetTitle(const std::string& documentTitle)
{
    wxFrame::SetTitle(wxString::FromUTF8(documentTitle) + " - Velmora");
}

void CMainFrame::ShowMessage(const std::string& text, OvMessageIcon icon)
{
    long style = wxOK;
    switch (icon) {
    case OvMessageIcon::Information:
        style |= wxICON_INFORMATION;
        break;
    case OvMessageIcon::Exclamation:
        style |= wxICON_EXCLAMATION;
        break;
    case OvMessageIcon::Error:
        style |= wxICON_ERROR;
        break;
    case OvMessageIcon::None:
        break;
    }
    wxMessageBox(wxString::FromUTF8(text), "Velmora", style, IsShown() ? this : nullptr);
}

void CMainFrame::BeginWaitCursor()
{
    wxBeginBusyCursor();
}

void CMainFrame::EndWaitCursor()
{
    wxEndBusyCursor();
}

void CMainFrame::OnRibbonButton(wxRibbonButtonBarEvent& event)
{
    wxCommandEvent command(wxEVT_MENU, event.GetId());
    command.SetEventObject(this);
    ProcessWindowEvent(command);
}

void CMainFrame::OnRibbonDropdown(wxRibbonButtonBarEvent& event)
{
    wxMenu menu;
    if (event.GetId() == ID_FILE_PRINT) {
        menu.Append(wxID_ANY, "Preview and print the document")->Enable(false);
        menu.AppendSeparator();
        menu.Append(ID_FILE_PRINT_DIRECT, "&Quick Print", "Print the active document using current options");
        menu.Append(ID_FILE_PRINT_PREVIEW, "Print Pre&view", "Display full pages");
        menu.Append(ID_FILE_PRINT_SETUP, "Print Set&up", "Change the printer and printing options");
    } else if (event.GetId() == kRecentDocumentsButton) {
        const std::vector<std::string>& entries = controller.RecentFiles().Entries();
        for (size_t i = 0; i < entries.size(); ++i)
            menu.Append(ID_FILE_MRU_FILE1 + static_cast<int>(i),
                        wxString::Format("&%zu %s", i + 1, wxString::FromUTF8(entries[i])), "Open this document");
    }
    if (menu.GetMenuItemCount() > 0)
        event.PopupMenu(&menu);
}

void CMainFrame::OnRibbonHelp(wxRibbonBarEvent&)
{
    wxCommandEvent command(wxEVT_MENU, ID_APP_ABOUT);
    command.SetEventObject(this);
    ProcessWindowEvent(command);
}

void CMainFrame::OnCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
        controller.SaveCopy();
        break;
    case ID_FILE_CLOSE:
    case ID_APP_EXIT:
        Close();
        break;
    case ID_EDIT_MERGE_SHELLS:
        doc.OnEditMergeShells();
        break;
    case ID_EDIT_SPLIT_SHELLS:
        doc.OnEditSplitShells();
        break;
    case ID_EDIT_FILL_HOLES:
        doc.OnEditFillHoles();
        break;
    case ID_EDIT_INVERT_FACETS:
        doc.OnEditInvertFacets();
        break;
    case ID_EDIT_UNIFY_NORMALS:
        doc.OnEditUnifyNormals();
        break;
    case ID_VIEW_GROUPS_PANE:
        TogglePane(m_wndGroups);
        break;
    case ID_VIEW_PROPERTIES_PANE:
        TogglePane(m_wndProperties);
        break;
    default:
        event.Skip();
        break;
    }
}

void CMainFrame::OnUpdateCommand(wxUpdateUIEvent& event)
{
    switch (event.GetId()) {
    case ID_EDIT_MERGE_SHELLS:
        event.Enable(doc.CanMergeShells());
        break;
    case ID_EDIT_SPLIT_SHELLS:
        event.Enable(doc.CanSplitShells());
        break;
    case ID_VIEW_GROUPS_PANE:
        event.Check(panes.GetPane(m_wndGroups).IsShown());
        break;
    case ID_VIEW_PROPERTIES_PANE:
        event.Check(panes.GetPane(m_wndProperties).IsShown());
        break;
    default:
        event.Enable(true);
        break;
    }
}

void CMainFrame::OnViewCommand(wxCommandEvent& event)
{
    m_view->RunCommand(event.GetId());
}

void CMainFrame::OnUpdateViewCommand(wxUpdateUIEvent& event)
{
    const int id = event.GetId();
    event.Enable(true);
    // Render modes and the two switches show their state; standard views have none.
    if (id < ID_VIEW_TOP || id > ID_VIEW_PERSPECTIVE)
        event.Check(m_view->IsCommandChecked(id));
}

void CMainFrame::TogglePane(wxWindow* pane)
{
    wxAuiPaneInfo& info = panes.GetPane(pane);
    info.Show(!info.IsShown());
    panes.Update();
}

void CMainFrame::OnClose(wxCloseEvent& event)
{
    SaveLayout();
    event.Skip();
}

wxPageSetupDialogData& CMainFrame::PageSetup()
{
    // Made on first use: paper sizes need the toolkit running.
    if (!pageSetup)
        pageSetup = std::make_unique<wxPageSetupDialogData>();
    return *pageSetup;
}

void CMainFrame::OnPrint(wxCommandEvent& event)
{
    // The view's picture as it is now, on the printer and paper that Print Setup chose.
    const wxImage picture = m_view->Snapshot();
    wxPrintDialogData printData(PageSetup().GetPrintData());
    if (event.GetId() == ID_FILE_PRINT_PREVIEW) {
        auto* preview = new wxPrintPreview(new OvViewPrintout(picture), new OvViewPrintout(picture), &printData);
        if (!preview->IsOk()) {
            delete preview;
            return;
        }
        auto* previewFrame =
            new wxPreviewFrame(preview, this, "Print Preview", wxDefaultPosition, FromDIP(wxSize(800, 900)));
        previewFrame->Initialize();
        previewFrame->Show();
        return;
    }
    wxPrinter printer(&printData);
    OvViewPrintout printout(picture);
    if (printer.Print(this, &printout, event.GetId() == ID_FILE_PRINT))
        PageSetup().SetPrintData(printer.GetPrintDialogData().GetPrintData());
}
