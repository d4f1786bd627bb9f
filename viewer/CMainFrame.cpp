// SPDX-License-Identifier: MIT
#include "CMainFrame.h"

#include <sstream>

#include <wx/apptrait.h>
#include <wx/aui/dockart.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/ribbon/art.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include "COvGroupsTreeWnd.h"
#include "CPropertiesWnd.h"
#include "CVelmoraDoc.h"
#include "OvCommandIds.h"
#include "OvCommandMenu.h"
#include "OvFocusKeeper.h"
#include "OvProfileStore.h"
#include "OvRibbonButtonBar.h"
#include "OvSdiController.h"
#include "CVelmoraView.h"
#include "IOvViewDocument.h"
#include "OvViewCommands.h"
#include "OvViewerImages.h"

// Set outside this file and cleared by the destructor. Several methods below act only while it
// equals this frame.
CMainFrame* CMainFrame::mainFrame = nullptr;

// The document as the view reads it.
class OvDocumentForView : public IOvViewDocument
{
public:
    // Holds only a reference and reads the document's fields on each call, so the view always sees
    // the current model and selection. The document must outlive this adapter.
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

// Shown when the view reports that no printer exists.
const char* const kNoPrinter = "No printer is available.";

// All three commands are routed to OnPrint.
const int kPrintCommands[] = {ID_FILE_PRINT, ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW};

// The frame's own commands and the document's.
const int kFrameCommands[] = {
    ID_FILE_SAVE,          ID_FILE_SAVE_AS,      ID_FILE_CLOSE,           ID_APP_EXIT,
    ID_EDIT_MERGE_SHELLS,  ID_EDIT_SPLIT_SHELLS, ID_EDIT_FILL_HOLES,      ID_EDIT_INVERT_FACETS,
    ID_EDIT_UNIFY_NORMALS, ID_VIEW_GROUPS_PANE,  ID_VIEW_PROPERTIES_PANE,
};

// RestoreLayout reads and SaveLayout writes these keys. Placement holds "x y width height
// maximized" and the panes key holds the AUI perspective string.
const char* const kPlacementPath = "Software\\Telvora\\Velmora\\Workspace\\Placement";
const char* const kPerspectivePath = "Software\\Telvora\\Velmora\\Workspace\\Panes";

// The key tips of the ribbon's two pages: Alt with the letter opens the page's
// commands as a menu in which each command has its own letter.
constexpr int kFileKeyTip = wxID_HIGHEST + 1;
// Both ids lie above wxID_HIGHEST, so they cannot clash with stock command ids.
constexpr int kProgramKeyTip = wxID_HIGHEST + 2;

// A command as the ribbon and the key-tip menus show it. The label's "&" marks
// the command's letter in the menu; the ribbon shows the label without it.
struct RibbonButton
{
    // The command id is sent when the button or its menu item is chosen.
    int id;
    const char* label;
    const char* help = "";
    wxRibbonButtonKind kind = wxRIBBON_BUTTON_NORMAL;
    int imageId = 0; // the command's own image when 0
};

struct RibbonPanel
{
    const char* label;
    std::vector<std::vector<RibbonButton>> bars; // a separator between bars
};

const RibbonButton kNewButton {ID_FILE_NEW, "&New", "Create a new document"};
const RibbonButton kOpenButton {ID_FILE_OPEN, "&Open...", "Open an existing document"};
const RibbonButton kSaveAsButton {ID_FILE_SAVE_AS, "Save &As...", "Save the active document with a new name"};
const RibbonButton kPrintButton {ID_FILE_PRINT, "&Print", "Print the active document", wxRIBBON_BUTTON_HYBRID};
const RibbonButton kCloseButton {ID_FILE_CLOSE, "&Close", "Close the active document"};
// Its image is taken from ID_FILE_MRU_FILE1, since its own id has no image.
const RibbonButton kRecentButton {kRecentDocumentsButton, "&Recent Documents", "Open this document",
                                  wxRIBBON_BUTTON_DROPDOWN, ID_FILE_MRU_FILE1};
const RibbonButton kExitButton {ID_APP_EXIT, "E&xit", "Quit the application; prompts to save documents"};

// The sub-items of Print; "w" opens them from the key-tip menu.
const char* const kPrintItemsLabel = "Previe&w and print the document";
// These items fill both the Print button's drop-down menu and the Print submenu of the File
// key-tip menu.
const RibbonButton kPrintItems[] = {
    {ID_FILE_PRINT_DIRECT, "&Quick Print", "Print the active document using current options"},
    {ID_FILE_PRINT_PREVIEW, "Print Pre&view", "Display full pages"},
    {ID_FILE_PRINT_SETUP, "Print Set&up", "Change the printer and printing options"},
};

// The program's page. Render modes and the switches are toggle buttons that
// show their state, as are the two pane buttons.
const RibbonPanel kProgramPanels[] = {
    {"&Edit Mesh",
     {{{ID_EDIT_UNIFY_NORMALS, "&Unify Normals"},
       {ID_EDIT_INVERT_FACETS, "&Invert Facets"},
       {ID_EDIT_MERGE_SHELLS, "&Merge Shells"},
       {ID_EDIT_SPLIT_SHELLS, "S&plit Shells"},
       {ID_EDIT_FILL_HOLES, "&Fillup Holes"}}}},
    {"&Render Mode",
     {{{ID_RENDER_BOUNDING_BOX, "&Bounding Box", "", wxRIBBON_BUTTON_TOGGLE},
       {ID_RENDER_POINTS, "&Points", "", wxRIBBON_BUTTON_TOGGLE},
       {ID_RENDER_WIREFRAME, "&Wireframe", "", wxRIBBON_BUTTON_TOGGLE},
       {ID_RENDER_HIDDEN_LINES, "&Hidden Lines", "", wxRIBBON_BUTTON_TOGGLE},
       {ID_RENDER_FLAT_LINES, "Flat &Lines", "", wxRIBBON_BUTTON_TOGGLE},
       {ID_RENDER_FLAT, "&Flat", "", wxRIBBON_BUTTON_TOGGLE}},
      {{ID_RENDER_BACKFACE_CULLING, "Backface &Culling", "", wxRIBBON_BUTTON_TOGGLE},
       {ID_RENDER_COMPASS_ICON, "C&ompass Icon", "", wxRIBBON_BUTTON_TOGGLE}}}},
    {"&Set View",
     {{{ID_VIEW_TOP, "&Top"},
       {ID_VIEW_BOTTOM, "&Bottom"},
       {ID_VIEW_LEFT, "&Left"},
       {ID_VIEW_FRONT, "&Front"},
       {ID_VIEW_RIGHT, "&Right"},
       {ID_VIEW_BACK, "B&ack"},
       {ID_VIEW_PERSPECTIVE, "&Perspective"}}}},
    {"&Windows",
     {{{ID_VIEW_PROPERTIES_PANE, "&Properties", "", wxRIBBON_BUTTON_TOGGLE},
       {ID_VIEW_GROUPS_PANE, "&Groups", "", wxRIBBON_BUTTON_TOGGLE}}}},
};

// Each button gets 32 px and 16 px images from CommandBitmap and its label without the "&", so
// "Save &As..." shows as "Save As...". Hybrid and drop-down kinds raise the drop-down events
// handled by OnRibbonDropdown.
wxRibbonButtonBar* AddButtonBar(wxWindow* parent, const std::vector<RibbonButton>& buttons)
{
    auto* bar = new OvRibbonButtonBar(parent);
    for (const RibbonButton& b : buttons) {
        const int image = b.imageId ? b.imageId : b.id;
        bar->AddButton(b.id, wxStripMenuCodes(b.label), CommandBitmap(image, 32), CommandBitmap(image, 16),
                       wxNullBitmap, wxNullBitmap, b.kind, b.help);
    }
    return bar;
}

// A panel of button bars, a vertical line between two bars.
void AddPanel(wxRibbonPage* page, const RibbonPanel& panelInfo)
{
    // With no auto-minimise, a narrow window keeps the panel's buttons instead of collapsing the
    // panel into a single button.
    auto* panel = new wxRibbonPanel(page, wxID_ANY, wxStripMenuCodes(panelInfo.label), wxNullBitmap, wxDefaultPosition,
                                    wxDefaultSize, wxRIBBON_PANEL_NO_AUTO_MINIMISE);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    for (const auto& buttons : panelInfo.bars) {
        // A line goes only before the second and later bars, so Render Mode's two bars get one
        // separator and single-bar panels get none.
        if (!sizer->IsEmpty())
            sizer->Add(new wxStaticLine(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL), 0,
                       wxEXPAND | wxLEFT | wxRIGHT, 3);
        sizer->Add(AddButtonBar(panel, buttons), 0, wxEXPAND);
    }
    panel->SetSizer(sizer);
}

void AppendItem(OvCommandMenu& menu, wxMenu& to, const RibbonButton& b)
{
    // Toggle buttons become checkable items, so the menu shows the same state the ribbon does.
    menu.Append(to, b.id, b.label, b.help, b.kind == wxRIBBON_BUTTON_TOGGLE);
}

} // namespace

// The order matters. The ribbon and status bar come first, and the view is attached to its
// document before the docks are added. The focus keeper needs the finished view. Layout, dock
// shares and any saved layout are applied last, so a saved perspective overrides the computed
// shares before the single panes.Update applies them.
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
    // The status bar shows what the mouse does over the view.
    CreateStatusBar();
    auto* workspace = new wxPanel(this, wxID_ANY);
    panes.SetManagedWindow(workspace);
    panes.SetFlags(wxAUI_MGR_DEFAULT | wxAUI_MGR_LIVE_RESIZE);
    // The frame owns this adapter. The destructor detaches the view from it before the frame's
    // members are destroyed.
    viewDocument = std::make_unique<OvDocumentForView>(doc);
    m_view = new CVelmoraView(workspace);
    m_view->SetDocument(viewDocument.get());
    panes.AddPane(m_view, wxAuiPaneInfo().Name("view").CenterPane().PaneBorder(false));
    CreateDockingWindows();
    focusKeeper = std::make_unique<OvFocusKeeper>(*this, *m_view);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_wndRibbonBar, 0, wxEXPAND);
    sizer->Add(workspace, 1, wxEXPAND);
    SetSizer(sizer);

    // Ctrl+S goes to Save As.
    wxAcceleratorEntry keys[] = {
        {wxACCEL_CTRL, 'N', ID_FILE_NEW},
        {wxACCEL_CTRL, 'O', ID_FILE_OPEN},
        {wxACCEL_CTRL, 'P', ID_FILE_PRINT},
        {wxACCEL_CTRL, 'S', ID_FILE_SAVE_AS},
        // The key tips: the application button's "f", the About button's "a",
        // and "v" for the program's own page.
        {wxACCEL_ALT, 'F', kFileKeyTip},
        {wxACCEL_ALT, 'A', ID_APP_ABOUT},
        {wxACCEL_ALT, 'V', kProgramKeyTip},
    };
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(keys)), keys));

    // Menu, accelerator and ribbon commands with these ids all reach the same handlers, because
    // ribbon clicks are re-raised as menu events.
    for (int id : kFrameCommands) {
        Bind(wxEVT_MENU, &CMainFrame::OnCommand, this, id);
        Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateCommand, this, id);
    }
    for (int id : kViewCommands) {
        Bind(wxEVT_MENU, &CMainFrame::OnViewCommand, this, id);
        Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateViewCommand, this, id);
    }
    for (int id : {kFileKeyTip, kProgramKeyTip})
        Bind(wxEVT_MENU, &CMainFrame::OnKeyTip, this, id);
    for (int id : kPrintCommands)
        Bind(wxEVT_MENU, &CMainFrame::OnPrint, this, id);
    // The menu's View "Properties" has no handler anywhere: always disabled.
    Bind(
        wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(false); }, ID_VIEW_PROPERTIES);
    Bind(wxEVT_RIBBONBUTTONBAR_CLICKED, &CMainFrame::OnRibbonButton, this);
    Bind(wxEVT_RIBBONBUTTONBAR_DROPDOWN_CLICKED, &CMainFrame::OnRibbonDropdown, this);
    Bind(wxEVT_RIBBONBAR_HELP_CLICK, &CMainFrame::OnRibbonHelp, this);
    // Recent Documents is enabled only while the controller's list has entries.
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(!controller.RecentFiles().Entries().empty()); },
        kRecentDocumentsButton);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);

    // The docks take their sizes from the workspace, so it is laid out first.
    Layout();
    ShareDockColumn();
    RestoreLayout();
    panes.Update();
}

// The order matters. Callbacks that capture this are cleared first, a pending busy cursor is
// ended, and the document and view are detached. The AUI manager is uninitialised last, before the
// managed window goes.
CMainFrame::~CMainFrame()
{
    if (mainFrame == this)
        mainFrame = nullptr;
    // The tree may report a selection change while the children are destroyed,
    // after this frame has gone.
    m_wndGroups->SetSelectionChangedHandler(nullptr);
    // This balances a wxBeginBusyCursor still open from BeginWork and clears the view's
    // after-paint callback, which holds this frame.
    EndWork();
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
    // A disabled button's label is otherwise drawn as dark as an enabled one.
    auto* art = new wxRibbonAUIArtProvider;
    // Disabled buttons draw their labels grey, as their images are; this art
    // leaves that colour unset, which draws them as dark as enabled ones.
    art->SetColour(wxRIBBON_ART_BUTTON_BAR_LABEL_DISABLED_COLOUR, wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    m_wndRibbonBar->SetArtProvider(art);

    auto* filePage = new wxRibbonPage(m_wndRibbonBar, wxID_ANY, "File");
    AddPanel(
        filePage,
        {"File", {{kNewButton, kOpenButton, kSaveAsButton, kPrintButton, kCloseButton, kRecentButton, kExitButton}}});

    auto* programPage = new wxRibbonPage(m_wndRibbonBar, wxID_ANY, "Velmora");
    for (const RibbonPanel& panel : kProgramPanels)
        AddPanel(programPage, panel);

    // Realize must follow the adding of pages and panels, because it lays out the whole bar.
    m_wndRibbonBar->SetActivePage(programPage);
    m_wndRibbonBar->Realize();
}

namespace {

// This is a depth-first search of the window tree. It returns the first button bar that has a
// button with the id, or null when none does. dynamic_cast yields null for any other kind of
// window.
const OvRibbonButtonBar* FindButtonBar(const wxWindow* window, int id)
{
    if (auto* bar = dynamic_cast<const OvRibbonButtonBar*>(window); bar && bar->GetItemById(id))
        return bar;
    for (const wxWindow* child : window->GetChildren())
        if (const OvRibbonButtonBar* bar = FindButtonBar(child, id))
            return bar;
    return nullptr;
}

} // namespace

const OvRibbonButtonBar* CMainFrame::RibbonButtonsOf(int id) const
{
    return FindButtonBar(m_wndRibbonBar, id);
}

int CMainFrame::FileKeyTip()
{
    return kFileKeyTip;
}

int CMainFrame::ProgramKeyTip()
{
    return kProgramKeyTip;
}

void CMainFrame::AppendRecentFiles(OvCommandMenu& menu, wxMenu& to) const
{
    // The entry at index i gets id ID_FILE_MRU_FILE1 + i and the label "&" plus its number, so the
    // third entry is "&3 " followed by its name and is chosen with 3.
    const std::vector<std::string>& entries = controller.RecentFiles().Entries();
    for (size_t i = 0; i < entries.size(); ++i)
        menu.Append(to, ID_FILE_MRU_FILE1 + static_cast<int>(i),
                    wxString::Format("&%zu %s", i + 1, wxString::FromUTF8(entries[i])), kRecentButton.help);
}

// Any key tip other than the two known ones gives an empty menu.
std::unique_ptr<OvCommandMenu> CMainFrame::CreateKeyTipMenu(int keyTip) const
{
    auto menu = std::make_unique<OvCommandMenu>();
    wxMenu& root = menu->Root();
    if (keyTip == kFileKeyTip) {
        for (const RibbonButton& b : {kNewButton, kOpenButton, kSaveAsButton})
            AppendItem(*menu, root, b);
        // Print is added as a plain item with its own label, unlike the ribbon's hybrid button.
        menu->Append(root, ID_FILE_PRINT, "&Print...", kPrintButton.help);
        auto* printItems = new wxMenu;
        for (const RibbonButton& b : kPrintItems)
            AppendItem(*menu, *printItems, b);
        root.AppendSubMenu(printItems, kPrintItemsLabel);
        root.AppendSeparator();
        AppendItem(*menu, root, kCloseButton);
        auto* recent = new wxMenu;
        AppendRecentFiles(*menu, *recent);
        // The Recent submenu stays in place but is disabled when there are no recent files.
        root.AppendSubMenu(recent, kRecentButton.label)->Enable(recent->GetMenuItemCount() > 0);
        AppendItem(*menu, root, kExitButton);
    } else if (keyTip == kProgramKeyTip) {
        // Each program panel becomes a submenu, with a separator wherever the ribbon draws a line
        // between bars.
        for (const RibbonPanel& panel : kProgramPanels) {
            auto* submenu = new wxMenu;
            for (const auto& buttons : panel.bars) {
                if (submenu->GetMenuItemCount() > 0)
                    submenu->AppendSeparator();
                for (const RibbonButton& b : buttons)
                    AppendItem(*menu, *submenu, b);
            }
            root.AppendSubMenu(submenu, panel.label);
        }
    }
    return menu;
}

void CMainFrame::OnKeyTip(wxCommandEvent& event)
{
    // Page 0 is File and page 1 is the program page, matching the order InitializeRibbon adds
    // them.
    const size_t page = event.GetId() == kFileKeyTip ? 0 : 1;
    m_wndRibbonBar->SetActivePage(page);
    // Under the page's tab, where the ribbon's commands of that page begin.
    const wxPoint where = m_wndRibbonBar->GetPage(static_cast<int>(page))->GetPosition();
    // The page's position is relative to the ribbon, so adding the ribbon's position gives a point
    // in the frame's client area.
    CreateKeyTipMenu(event.GetId())->PopUp(*this, m_wndRibbonBar->GetPosition() + where);
}

void CMainFrame::CreateDockingWindows()
{
    // Both panes dock on the right in the same layer and row. Positions 0 and 1 stack Groups above
    // Properties in one column.
    m_wndGroups = new COvGroupsTreeWnd(panes.GetManagedWindow());
    m_wndGroups->SetSelectionChangedHandler([this] { OnGroupSelectionChanged(); });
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
    panes.AddPane(m_wndProperties, properties);
}

void CMainFrame::ShareDockColumn()
{
    // The Properties pane gets the height that shows every figure down to the
    // Color row, the Groups pane the rest (the tree scrolls); the two keep
    // these shares when the window is resized.
    wxAuiDockArt* art = panes.GetArtProvider();
    // dock_proportion values are relative weights within the column. For example, with a 700 px
    // column, a 300 px content height, a 20 px caption, a 1 px border and FromDIP(4) = 4,
    // Properties gets 326. With a 4 px sash, Groups gets 700 - 326 - 4 = 370, but never less than
    // FromDIP(100).
    const int column = panes.GetManagedWindow()->GetClientSize().y;
    const int properties = m_wndProperties->ContentHeight() + art->GetMetric(wxAUI_DOCKART_CAPTION_SIZE) +
        2 * art->GetMetric(wxAUI_DOCKART_PANE_BORDER_SIZE) + FromDIP(4);
    const int groups = std::max(column - properties - art->GetMetric(wxAUI_DOCKART_SASH_SIZE), FromDIP(100));
    panes.GetPane(m_wndProperties).dock_proportion = properties;
    panes.GetPane(m_wndGroups).dock_proportion = groups;
}

void CMainFrame::RestoreLayout()
{
    if (!store)
        return;
    std::string placement;
    // A placement is applied only if all five numbers parse, the size is at least 200 x 150, and a
    // point 10 px below the top edge's middle lies on some display. For example, "100 50 1200 800
    // 0" is checked at (700, 60). Otherwise the default size and position stay.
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
    // The perspective is loaded without updating; the constructor's panes.Update applies it.
    if (store->ReadString(kPerspectivePath, perspective) && !perspective.empty())
        panes.LoadPerspective(wxString::FromUTF8(perspective), false);
}

void CMainFrame::SaveLayout()
{
    if (!store)
        return;
    const wxRect r = GetRect();
    std::ostringstream out;
    // The same five space-separated numbers that RestoreLayout parses.
    out << r.x << ' ' << r.y << ' ' << r.width << ' ' << r.height << ' ' << (IsMaximized() ? 1 : 0);
    store->WriteString(kPlacementPath, out.str());
    store->WriteString(kPerspectivePath, panes.SavePerspective().utf8_string());
}

// Only the current main frame reacts. The whole model counts as selected when the tree has no root
// or the root itself is selected. The views are updated before the Properties pane reads the
// document.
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
    // The view gets every hint; the Properties pane follows only model changes.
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
    // The groups pane is rebuilt only for the current main frame.
    if (mainFrame == this)
        m_wndGroups->Rebuild(&doc);
}

void CMainFrame::SetTitle(const std::string& documentTitle)
{
    wxFrame::SetTitle(wxString::FromUTF8(documentTitle) + " - Velmora");
}

void CMainFrame::ShowMessage(const std::string& text, OvMessageIcon icon)
{
    // A box without an icon says so: the toolkit would add one of its own accord.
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
        style |= wxICON_NONE;
        break;
    }
    // The box is used with the normal cursor, also during a long operation.
    wxBusyCursorSuspender normalCursor;
    // While the frame is hidden, the box gets no parent.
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

// The click is re-raised as a menu event with the same id, so the frame's bound handlers serve the
// ribbon too.
void CMainFrame::OnRibbonButton(wxRibbonButtonBarEvent& event)
{
    wxCommandEvent command(wxEVT_MENU, event.GetId());
    command.SetEventObject(this);
    ProcessWindowEvent(command);
}

// The Print drop-down starts with a disabled heading and a separator above its items. The Recent
// drop-down lists the recent files. Any other id, or an empty recent list, shows no menu. The menu
// opens at the button's bottom-left corner, converted from the bar's client coordinates into the
// frame's.
void CMainFrame::OnRibbonDropdown(wxRibbonButtonBarEvent& event)
{
    OvCommandMenu menu;
    if (event.GetId() == ID_FILE_PRINT) {
        menu.Root().Append(wxID_ANY, wxStripMenuCodes(kPrintItemsLabel))->Enable(false);
        menu.Root().AppendSeparator();
        for (const RibbonButton& b : kPrintItems)
            AppendItem(menu, menu.Root(), b);
    } else if (event.GetId() == kRecentDocumentsButton) {
        AppendRecentFiles(menu, menu.Root());
    }
    if (menu.Root().GetMenuItemCount() == 0)
        return;
    // Below the button, as the ribbon places its own drop-down menus.
    wxRibbonButtonBar* bar = event.GetBar();
    const wxRect button = bar->GetItemRect(event.GetId());
    menu.PopUp(*this, ScreenToClient(bar->ClientToScreen(button.GetBottomLeft())));
}

void CMainFrame::OnRibbonHelp(wxRibbonBarEvent&)
{
    // The ribbon's help button opens the About command.
    wxCommandEvent command(wxEVT_MENU, ID_APP_ABOUT);
    command.SetEventObject(this);
    ProcessWindowEvent(command);
}

void CMainFrame::OnCommand(wxCommandEvent& event)
{
    // Unknown ids are skipped so that other handlers can still see them.
    switch (event.GetId()) {
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
        controller.SaveCopy();
        break;
    case ID_FILE_CLOSE:
    case ID_APP_EXIT:
        // Close raises the close event, so OnClose saves the layout before the frame goes.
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
    // The two pane items show whether their pane is visible, and the rest of the frame's commands
    // are enabled.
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
    // panes.Update is needed for the change to show.
    info.Show(!info.IsShown());
    panes.Update();
}

void CMainFrame::OnClose(wxCloseEvent& event)
{
    SaveLayout();
    // Skip lets the default close handling destroy the frame after the layout is saved.
    event.Skip();
}

void CMainFrame::PaintNow()
{
    // The loop of a started program, or one of its own before the program's loop runs.
    std::unique_ptr<wxEventLoopBase> ownLoop;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!loop) {
        // The temporary loop is owned here and deleted when the function returns.
        ownLoop.reset(wxTheApp->GetTraits()->CreateEventLoop());
        loop = ownLoop.get();
    }
    // The window is mapped and painted a few round trips to the X server after
    // Show; a window manager adds its own. The wait ends with the view's first
    // frame, or after a second when the view cannot draw.
    const size_t framesBefore = m_view->FrameCount();
    // Each of at most 100 tries refreshes the frame and yields only UI-category events, so user
    // input is not processed. A try sleeps 10 ms only when no frame was drawn yet.
    for (int i = 0; i < 100 && m_view->FrameCount() == framesBefore; ++i) {
        Refresh();
        loop->YieldFor(wxEVT_CATEGORY_UI);
        if (m_view->FrameCount() == framesBefore)
            wxMilliSleep(10);
    }
}

void CMainFrame::BeginWork(const wxString& text)
{
    // Nested calls are ignored while work is running, so the cursor and saved status text stay
    // balanced with one EndWork.
    if (working)
        return;
    working = true;
    wxBeginBusyCursor();
    // The current status text is saved to be shown again when the work ends.
    statusAfterWork = GetStatusBar() ? GetStatusBar()->GetStatusText() : wxString();
    wxFrame::SetStatusText(text);
}

void CMainFrame::EndWorkAtNextFrame()
{
    // EndWork runs from the view after its next paint, once the result is on screen;
    // Refresh(false) asks for that paint without erasing.
    m_view->SetAfterPaint([this] { EndWork(); });
    m_view->Refresh(false);
}

void CMainFrame::EndWork()
{
    // The callback is cleared even when no work is running, so a pending one can never fire later.
    m_view->SetAfterPaint(nullptr);
    if (!working)
        return;
    working = false;
    wxEndBusyCursor();
    wxFrame::SetStatusText(statusAfterWork);
}

void CMainFrame::SetStatusText(const wxString& text, int number)
{
    // While work runs, text for field 0 is held back and shown when the work ends. For example, a
    // hint set during a fill appears afterwards, and other fields update at once.
    if (working && number == 0)
        statusAfterWork = text;
    else
        wxFrame::SetStatusText(text, number);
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
    // The view prints its own picture, on the printer and paper Print Setup chose.
    if (event.GetId() == ID_FILE_PRINT_PREVIEW) {
        // The preview runs inside the focus keeper's KeepAcross.
        focusKeeper->KeepAcross([this] { return m_view->OnFilePrintPreview(PageSetup()); });
        return;
    }
    // ID_FILE_PRINT passes true and quick print passes false. Only a NoPrinter result produces a
    // message.
    if (m_view->OnFilePrint(PageSetup(), event.GetId() == ID_FILE_PRINT) == OvPrintResult::NoPrinter)
        ShowMessage(kNoPrinter, OvMessageIcon::Exclamation);
}
