// SPDX-License-Identifier: MIT
// The viewer's windows under a real X server (Xvfb): start-up, the Groups and
// Properties panes, the ribbon's commands sent as menu events, message boxes
// answered through a modal-dialog hook.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include <gtk/gtk.h>

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/dcmemory.h>
#include <wx/ribbon/bar.h>
#include <wx/dcscreen.h>
#include <wx/imagpng.h>
#include <wx/menu.h>
#include <wx/ribbon/art.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/page.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>
#include <wx/stattext.h>

#include "CAboutDlg.h"
#include "CMainFrame.h"
#include "COvGroupsTreeWnd.h"
#include "CPropertiesWnd.h"
#include "CVelmoraApp.h"
#include "CVelmoraDoc.h"
#include "CVelmoraView.h"
#include "OvCommandIds.h"
#include "OvCommandMenu.h"
#include "OvViewCommands.h"
#include "OvMeshObjFiler.h"
#include "OvSdiController.h"
#include "OvViewerFakes.h"
#include "OvPaneContent.h"
#include "OvRibbonButtonBar.h"
#include "OvTestFolder.h"
#include "OvWxFileDialogs.h"

namespace {

using Strings = std::vector<std::string>;

// Answers every modal dialog without showing it and records what it said.
class DialogAnswers : public wxModalDialogHook
{
public:
    // For example {wxID_NO, wxID_YES} answers the first dialog No and the second Yes. wxID_NONE
    // lets that dialog actually run, which the chooser tests need.
    std::deque<int> answers; // taken in order; wxID_OK when none is left; wxID_NONE shows the dialog
    Strings seen; // message boxes: "<icon>: <message>"; other dialogs: their title
    // Called for every dialog that is not a message box, before the answer is returned. It can
    // read the dialog or act on it, for example fill in a chooser.
    std::function<void(wxDialog*)> inspect;

protected:
    // wxWidgets calls Enter before each modal dialog shows. Any return value other than wxID_NONE
    // becomes ShowModal's result without the dialog appearing.
    int Enter(wxDialog* dialog) override
    {
        // The file chooser's ShowModal calls the hook once more, for its base
        // dialog, on the way to showing itself.
        if (dialog == shown)
            return wxID_NONE;
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            // The icon the user sees: without one named, the toolkit shows a
            // question for Yes/No and an information icon otherwise.
            const long style = box->GetMessageDialogStyle();
            // The flags are tested in this order. Yes/No with no icon named gives "question", a
            // plain box gives "info", and an explicit wxICON_NONE gives "none", as the STL layout
            // question expects.
            const char* icon = (style & wxICON_NONE) ? "none"
                : (style & wxICON_ERROR)             ? "error"
                : (style & wxICON_EXCLAMATION)       ? "exclamation"
                : (style & wxICON_QUESTION)          ? "question"
                : (style & wxICON_INFORMATION)       ? "info"
                : (style & wxYES_NO)                 ? "question"
                                                     : "info";
            seen.push_back(std::string(icon) + ": " + box->GetMessage().utf8_string());
        } else {
            // The platform's file chooser keeps its title in the toolkit's window.
            if (dynamic_cast<wxFileDialog*>(dialog))
                seen.push_back(gtk_window_get_title(GTK_WINDOW(dialog->GetHandle())));
            else
                seen.push_back(dialog->GetTitle().utf8_string());
            if (inspect)
                inspect(dialog);
        }
        // Once the script is used up, every dialog gets wxID_OK.
        if (answers.empty())
            return wxID_OK;
        const int answer = answers.front();
        answers.pop_front();
        // Remembers a dialog allowed to show, so its own nested Enter passes through. Any scripted
        // answer clears it.
        shown = answer == wxID_NONE ? dialog : nullptr;
        return answer;
    }
    void Exit(wxDialog* dialog) override
    {
        // Clearing on Exit means a later dialog created at the same address is answered rather
        // than passed through.
        if (dialog == shown)
            shown = nullptr;
    }

private:
    wxDialog* shown = nullptr;
};

CVelmoraApp& App()
{
    // The test program's wxTheApp is a CVelmoraApp; every helper reaches the frame, document and
    // controller through it.
    return *static_cast<CVelmoraApp*>(wxTheApp);
}

// With VELMORA_SCREENSHOTS naming a folder, a picture of the screen is kept
// there as <name>.png, for a person to look at.
void Screenshot(const char* name)
{
    const char* folder = std::getenv("VELMORA_SCREENSHOTS");
    if (!folder)
        return;
    // GTK paints on its frame clock: give it time to show the latest state.
    for (wxWindow* window : wxTopLevelWindows)
        window->Refresh();
    // Twenty rounds of idle processing, yield and a 10 ms sleep, so at least 200 ms pass before
    // the capture.
    for (int i = 0; i < 20; ++i) {
        wxTheApp->ProcessIdle();
        wxYield();
        wxMilliSleep(10);
    }
    wxScreenDC screen;
    const wxSize size = screen.GetSize();
    wxBitmap picture(size);
    {
        wxMemoryDC memory(picture);
        // The memory DC's scope ends before SaveFile, so the bitmap is no longer selected into a
        // DC when it is saved.
        memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    }
    // The PNG handler is added only the first time, so repeated screenshots do not register
    // duplicates.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const std::string path = std::string(folder) + "/" + name + ".png";
    if (!picture.SaveFile(path, wxBITMAP_TYPE_PNG))
        ADD_FAILURE() << "no screenshot: " << path;
}

void Pump()
{
    // Three rounds, so events posted by handlers in one round, and idle work they cause, are
    // handled before the test looks.
    for (int i = 0; i < 3; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

// Each test gets a fresh config folder and a new set of services installed in the app: an OBJ
// filer that reads groups, an STL filer that does not, an in-memory profile, scripted dialogs, and
// the dialog hook. The app owns the services; the fixture keeps plain pointers to them.
class ViewerGuiTest : public testing::Test
{
protected:
    OvTestFolder temp;
    // Non-owning. These stay valid only while the app holds the services set in SetUp.
    FakeFilerSource* filers = nullptr;
    FakeFiler* obj = nullptr;
    ScriptedDialogFactory* dialogs = nullptr;
    DialogAnswers answers;

    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1);
        OvProgramServices services;
        auto source = std::make_unique<FakeFilerSource>();
        filers = source.get();
        // Tests steer this filer through its groupNames and outcome before Start or a command.
        obj = &filers->Add("Alias Wavefront Object", {"obj"}, true, true, true);
        filers->Add("Lithography", {"stl"}, true, true, false);
        auto profile = std::make_unique<MemoryProfile>();
        auto factory = std::make_unique<ScriptedDialogFactory>(*filers, profile.get());
        dialogs = factory.get();
        services.filers = std::move(source);
        services.profile = std::move(profile);
        services.dialogs = std::move(factory);
        // Services must be in place before Start, because InitInstance builds the document layer
        // from them.
        App().SetServices(std::move(services));
        // Registered for the whole test, so every modal dialog, message boxes included, is
        // answered by the script.
        answers.Register();
    }

    void TearDown() override
    {
        // Close(true) cannot be vetoed. Pump then lets the frame's delayed destruction run, so the
        // next test starts with no top-level windows.
        if (CMainFrame* frame = CMainFrame::Get()) {
            frame->Close(true);
            Pump();
        }
        answers.Unregister();
    }

    std::string Existing(const std::string& name)
    {
        std::string path = temp / name;
        // The content is just "x", since the fake filers never look at the bytes.
        WriteFileBytes(path, "x");
        return path;
    }

    CMainFrame& Frame() { return *App().Frame(); }
    CVelmoraDoc& Doc() { return *App().Document(); }
    wxTreeCtrl& Tree() { return Frame().Groups().Tree(); }

    bool Start(Strings arguments)
    {
        // The program name is put in front, as argv[0] would be. InitInstance gets the complete
        // list.
        arguments.insert(arguments.begin(), "Velmora");
        const bool started = App().InitInstance(arguments);
        // Events are pumped even when the start failed, so error boxes and window teardown have
        // run before the test checks them.
        Pump();
        return started;
    }

    void Command(int id)
    {
        // Sent as a menu event from the frame, the same path a ribbon button or menu item takes.
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(&Frame());
        Frame().ProcessWindowEvent(event);
        Pump();
    }

    bool Enabled(int id)
    {
        wxUpdateUIEvent event(id);
        event.SetEventObject(&Frame());
        Frame().ProcessWindowEvent(event);
        // A command whose update handler set no enabled state counts as enabled; otherwise the
        // state that was set decides.
        return !event.GetSetEnabled() || event.GetEnabled();
    }

    // The root's text, then each child's, in tree order.
    Strings TreeTexts()
    {
        Strings texts;
        const wxTreeItemId root = Tree().GetRootItem();
        // No root means an empty list, not a crash.
        if (!root.IsOk())
            return texts;
        texts.push_back(Tree().GetItemText(root).utf8_string());
        wxTreeItemIdValue cookie;
        // Only the root's direct children are listed.
        for (wxTreeItemId child = Tree().GetFirstChild(root, cookie); child.IsOk();
             child = Tree().GetNextChild(root, cookie))
            texts.push_back(Tree().GetItemText(child).utf8_string());
        return texts;
    }

    wxTreeItemId Child(const std::string& text)
    {
        wxTreeItemIdValue cookie;
        const wxTreeItemId root = Tree().GetRootItem();
        for (wxTreeItemId child = Tree().GetFirstChild(root, cookie); child.IsOk();
             child = Tree().GetNextChild(root, cookie))
            if (Tree().GetItemText(child).utf8_string() == text)
                return child;
        // An invalid id when no child has exactly that text.
        return wxTreeItemId();
    }

    void PressDelete()
    {
        // Builds the tree's key-down event the way the control would, so the tree's Delete
        // handling runs without real keyboard focus.
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = WXK_DELETE;
        wxTreeEvent event(wxEVT_TREE_KEY_DOWN, &Tree());
        event.SetKeyEvent(key);
        Tree().GetEventHandler()->ProcessEvent(event);
        Pump();
    }
};

TEST_F(ViewerGuiTest, StartsWithAnUntitledDocument)
{
    ASSERT_TRUE(Start({}));
    EXPECT_TRUE(Frame().IsShown());
    EXPECT_EQ(Frame().GetTitle(), "Untitled - Velmora");
    EXPECT_EQ(TreeTexts(), Strings {"Untitled"});
    EXPECT_TRUE(Tree().IsBold(Tree().GetRootItem()));
    EXPECT_EQ(Tree().GetSelection(), Tree().GetRootItem());
    EXPECT_TRUE(Doc().m_bWholeModel);
    EXPECT_EQ(Frame().Properties().ValueText("Facets"), "0");
    EXPECT_EQ(Frame().Properties().ValueText("BBox Min.x"), "3.4e+38");
    EXPECT_TRUE(answers.seen.empty());
}

TEST_F(ViewerGuiTest, StartsWithAFileAndListsItsGroups)
{
    // The groups are given unsorted. The tree lists the file's stem as root and then the groups
    // sorted as A, b, c. Each group has one unshared triangle, so 3 facets and 9 vertices.
    obj->groupNames = {"b", "A", "c"};
    ASSERT_TRUE(Start({Existing("spider.obj")}));
    EXPECT_EQ(Frame().GetTitle(), "spider.obj - Velmora");
    EXPECT_EQ(TreeTexts(), (Strings {"spider", "A", "b", "c"}));
    EXPECT_TRUE(Tree().IsExpanded(Tree().GetRootItem()));
    EXPECT_EQ(Frame().Properties().ValueText("Facets"), "3");
    EXPECT_EQ(Frame().Properties().ValueText("Vertices"), "9");
}

TEST_F(ViewerGuiTest, StartWithAFileThatFailsShowsOneErrorAndEnds)
{
    obj->outcome = FakeOutcome::Throw;
    EXPECT_FALSE(Start({Existing("broken.obj")}));
    EXPECT_EQ(answers.seen, Strings {"error: Damaged file. (Line:7)"});
    EXPECT_EQ(App().Frame(), nullptr);
    EXPECT_TRUE(wxTopLevelWindows.IsEmpty());
}

TEST_F(ViewerGuiTest, OptionsAreNeverOpenedAndDoubleDashEndsThem)
{
    obj->groupNames = {"g"};
    Existing("-x.obj");
    const std::filesystem::path previous = std::filesystem::current_path();
    // The working directory is the test folder, so the relative name "-x.obj" finds the file made
    // above.
    std::filesystem::current_path(temp.path);
    // Without "--" the argument counts as an option: the filer is never called and the program
    // does not start.
    EXPECT_FALSE(Start({"-x.obj"}));
    EXPECT_TRUE(obj->calls.empty());
    EXPECT_TRUE(wxTopLevelWindows.IsEmpty());
    const bool started = Start({"--", "-x.obj"});
    // The old directory is restored before the ASSERT, so a failed start cannot leave it changed
    // for later tests.
    std::filesystem::current_path(previous);
    ASSERT_TRUE(started);
    EXPECT_EQ(obj->calls, Strings {"ReadGroups"});
    EXPECT_EQ(Frame().GetTitle(), "-x.obj - Velmora");
}

TEST_F(ViewerGuiTest, ChoosingAGroupUpdatesTheDocumentAndProperties)
{
    // Wheel's triangle spans x 0 to 1 and Body's spans 5 to 6. Selecting Wheel shows 1 facet, 3
    // vertices and a largest x of 1; the whole model shows 2 facets and a largest x of 6.
    obj->groupNames = {"Wheel", "Body"};
    ASSERT_TRUE(Start({Existing("car.obj")}));
    Tree().SelectItem(Child("Wheel"));
    Pump();
    EXPECT_FALSE(Doc().m_bWholeModel);
    EXPECT_EQ(Doc().GetSelectedGroupName(), "Wheel");
    EXPECT_EQ(Frame().Properties().ValueText("Facets"), "1");
    EXPECT_EQ(Frame().Properties().ValueText("Vertices"), "3");
    EXPECT_EQ(Frame().Properties().ValueText("BBox Max.x"), "1");

    Tree().SelectItem(Tree().GetRootItem());
    Pump();
    EXPECT_TRUE(Doc().m_bWholeModel);
    EXPECT_EQ(Frame().Properties().ValueText("Facets"), "2");
    EXPECT_EQ(Frame().Properties().ValueText("BBox Max.x"), "6");
}

TEST_F(ViewerGuiTest, DeleteAsksAndRemovesTheGroup)
{
    obj->groupNames = {"Wheel", "Body"};
    ASSERT_TRUE(Start({Existing("car.obj")}));
    // On the root nothing is asked.
    PressDelete();
    // With the root selected there is no group to delete, so no question is asked.
    EXPECT_TRUE(answers.seen.empty());

    Tree().SelectItem(Child("Wheel"));
    Pump();
    // The first press is answered No and keeps both groups, still sorted as Body then Wheel. The
    // second press is answered Yes.
    answers.answers = {wxID_NO, wxID_YES};
    PressDelete();
    EXPECT_EQ(answers.seen, Strings {"question: Do you really want to delete 'Wheel' group?"});
    EXPECT_EQ(TreeTexts(), (Strings {"car", "Body", "Wheel"}));
    EXPECT_EQ(Doc().m_model.groups.size(), 2u);

    PressDelete();
    EXPECT_EQ(TreeTexts(), (Strings {"car", "Body"}));
    EXPECT_EQ(Doc().m_model.GroupNames(), Strings {"Body"});
    // After the deletion the selection returns to the root and the document shows the whole model
    // again.
    EXPECT_EQ(Tree().GetSelection(), Tree().GetRootItem());
    EXPECT_TRUE(Doc().m_bWholeModel);
}

TEST_F(ViewerGuiTest, MergeShellsRebuildsTheTreeAndFollowsTheEnabling)
{
    obj->groupNames = {"a", "b"};
    ASSERT_TRUE(Start({Existing("m.obj")}));
    // Merging is enabled while the model has more than one group.
    EXPECT_TRUE(Enabled(ID_EDIT_MERGE_SHELLS));
    Tree().SelectItem(Child("b"));
    Pump();
    Command(ID_EDIT_MERGE_SHELLS);
    // After merging, only the root remains and merging is disabled. The facet count stays 2, since
    // no facet is lost.
    EXPECT_EQ(TreeTexts(), Strings {"m"});
    EXPECT_TRUE(Doc().m_bWholeModel);
    EXPECT_FALSE(Enabled(ID_EDIT_MERGE_SHELLS));
    EXPECT_EQ(Frame().Properties().ValueText("Facets"), "2");
}

TEST_F(ViewerGuiTest, OpenAsksAgainAfterAnInvalidFormatAndSaveAsWritesACopy)
{
    ASSERT_TRUE(Start({}));
    obj->groupNames = {"g"};
    const std::string model = Existing("model.obj");
    // One script covers both runs of Open. "notes.txt" has no filer for its extension, which gives
    // the exclamation box and a second run of the dialog, which opens the model.
    dialogs->script = DialogScript {{temp / "notes.txt", model}};
    Command(ID_FILE_OPEN);
    EXPECT_EQ(answers.seen, Strings {"exclamation: Invalid file format."});
    EXPECT_EQ(Frame().GetTitle(), "model.obj - Velmora");
    EXPECT_EQ(TreeTexts(), (Strings {"model", "g"}));

    const std::string copy = temp / "copy.stl";
    // The copy goes through the STL fake, whose WriteMesh writes "facets 1". The title keeps
    // naming the opened file.
    dialogs->script = DialogScript {{copy}};
    Command(ID_FILE_SAVE_AS);
    EXPECT_EQ(ReadFileBytes(copy), "facets 1");
    EXPECT_EQ(Frame().GetTitle(), "model.obj - Velmora");

    Command(ID_FILE_NEW);
    EXPECT_EQ(Frame().GetTitle(), "Untitled - Velmora");
    EXPECT_EQ(TreeTexts(), Strings {"Untitled"});
}

TEST_F(ViewerGuiTest, RecentFileCommandsOpenTheirEntries)
{
    ASSERT_TRUE(Start({}));
    const std::string first = Existing("first.obj");
    const std::string second = Existing("second.obj");
    ASSERT_TRUE(App().Controller()->OpenDocumentFile(first));
    ASSERT_TRUE(App().Controller()->OpenDocumentFile(second));
    Pump();
    // ID_FILE_MRU_FILE1 + 1 is the second entry. After second.obj was opened last, that entry is
    // first.obj, which then moves to the front.
    Command(ID_FILE_MRU_FILE1 + 1);
    EXPECT_EQ(Frame().GetTitle(), "first.obj - Velmora");
    EXPECT_EQ(App().Controller()->RecentFiles().Entries(), (Strings {first, second}));

    // An entry that no longer opens leaves the list.
    std::filesystem::remove(second);
    // Now the second entry is second.obj. Its file is gone and the filer throws, so the entry
    // leaves the list and the window keeps first.obj.
    obj->outcome = FakeOutcome::Throw;
    Command(ID_FILE_MRU_FILE1 + 1);
    EXPECT_EQ(answers.seen, Strings {"error: Damaged file. (Line:7)"});
    EXPECT_EQ(App().Controller()->RecentFiles().Entries(), Strings {first});
    EXPECT_EQ(Frame().GetTitle(), "first.obj - Velmora");
}

TEST_F(ViewerGuiTest, FailedOpenKeepsTheWindowAsItWas)
{
    obj->groupNames = {"g"};
    ASSERT_TRUE(Start({Existing("good.obj")}));
    obj->outcome = FakeOutcome::Throw;
    // The failed open leaves the title, tree and properties of good.obj untouched.
    ASSERT_FALSE(App().Controller()->OpenDocumentFile(Existing("bad.obj")));
    Pump();
    EXPECT_EQ(answers.seen, Strings {"error: Damaged file. (Line:7)"});
    EXPECT_EQ(Frame().GetTitle(), "good.obj - Velmora");
    EXPECT_EQ(TreeTexts(), (Strings {"good", "g"}));
    EXPECT_EQ(Frame().Properties().ValueText("Facets"), "1");
}

TEST_F(ViewerGuiTest, PaneCommandsToggleThePanes)
{
    ASSERT_TRUE(Start({}));
    for (int id : {ID_VIEW_GROUPS_PANE, ID_VIEW_PROPERTIES_PANE}) {
        SCOPED_TRACE(id);
        wxWindow* pane = id == ID_VIEW_GROUPS_PANE ? static_cast<wxWindow*>(&Frame().Groups())
                                                   : static_cast<wxWindow*>(&Frame().Properties());
        // Reads the check state the frame's update handler gives the pane command.
        auto checked = [&] {
            wxUpdateUIEvent event(id);
            Frame().ProcessWindowEvent(event);
            return event.GetChecked();
        };
        // Each pane starts shown and checked. One command hides it and unchecks it, and a second
        // shows it again.
        EXPECT_TRUE(Frame().PaneManager().GetPane(pane).IsShown());
        EXPECT_TRUE(checked());
        Command(id);
        EXPECT_FALSE(Frame().PaneManager().GetPane(pane).IsShown());
        EXPECT_FALSE(checked());
        Command(id);
        EXPECT_TRUE(Frame().PaneManager().GetPane(pane).IsShown());
    }
}

// The profile of one "user", shared by several runs of the program.
class SharedProfile : public IOvProfileStore
{
public:
    // Forwards to a MemoryProfile that outlives each run, so the values survive the app discarding
    // its services. Each run gets its own forwarder.
    explicit SharedProfile(MemoryProfile& profile) : target(profile) {}
    bool ReadString(const std::string& path, std::string& out) override { return target.ReadString(path, out); }
    bool WriteString(const std::string& path, const std::string& value) override
    {
        return target.WriteString(path, value);
    }

private:
    MemoryProfile& target;
};

TEST_F(ViewerGuiTest, WindowAndPaneLayoutOutliveTheProgram)
{
    MemoryProfile user;
    // Each run installs new services, starts, runs the body, then closes the frame and pumps. The
    // layout is checked only after the close.
    auto run = [&](std::function<void()> body) {
        OvProgramServices services;
        auto source = std::make_unique<FakeFilerSource>();
        source->Add("Alias Wavefront Object", {"obj"}, true, true, true);
        // These dialogs get no profile, so the layout is the only thing this test stores.
        services.dialogs = std::make_unique<ScriptedDialogFactory>(*source, nullptr);
        services.filers = std::move(source);
        services.profile = std::make_unique<SharedProfile>(user);
        App().SetServices(std::move(services));
        ASSERT_TRUE(Start({}));
        body();
        Frame().Close(true);
        Pump();
    };
    run([&] {
        // Position 40,30 and size 900 by 640; only the size is compared in the second run.
        Frame().SetSize(40, 30, 900, 640);
        // Hiding the Groups pane in the first run should be undone by nothing; the second run
        // finds it hidden and Properties still shown.
        Command(ID_VIEW_GROUPS_PANE);
    });
    EXPECT_TRUE(user.values.count("Software\\Telvora\\Velmora\\Workspace\\Panes"));
    run([&] {
        EXPECT_FALSE(Frame().PaneManager().GetPane(&Frame().Groups()).IsShown());
        EXPECT_TRUE(Frame().PaneManager().GetPane(&Frame().Properties()).IsShown());
        EXPECT_EQ(Frame().GetSize(), wxSize(900, 640));
    });
}

TEST_F(ViewerGuiTest, AboutShowsTheVersion)
{
    ASSERT_TRUE(Start({}));
    wxString versionText;
    // Finds the about box's child with id 1000 and, if it is a static text, keeps its label.
    answers.inspect = [&](wxDialog* dialog) {
        if (auto* text = dynamic_cast<wxStaticText*>(dialog->FindWindow(1000)))
            versionText = text->GetLabel();
    };
    Command(ID_APP_ABOUT);
    EXPECT_EQ(answers.seen, Strings {"About Velmora"});
    EXPECT_EQ(versionText, "Velmora, Version 1.0.1");
    if (std::getenv("VELMORA_SCREENSHOTS")) {
        // Screenshots only: the box is shown modeless here, so it stays on screen while the
        // picture is taken.
        CAboutDlg about(&Frame());
        about.Show();
        Screenshot("about");
    }
}

TEST_F(ViewerGuiTest, PrintPreviewShowsTheViewsPicture)
{
    obj->groupNames = {"a"};
    ASSERT_TRUE(Start({Existing("m.obj")}));
    Command(ID_FILE_PRINT_PREVIEW);
    wxWindow* preview = nullptr;
    // The preview window is found by its label; the last match wins.
    for (wxWindow* window : wxTopLevelWindows)
        if (window->GetLabel() == "Print Preview")
            preview = window;
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->IsShown());
    // Closing and pumping removes the preview before TearDown closes the frame.
    preview->Close(true);
    Pump();
}

TEST_F(ViewerGuiTest, PrintSetupShowsThePageSetupAndExitClosesTheWindow)
{
    ASSERT_TRUE(Start({}));
    Command(ID_FILE_PRINT_SETUP);
    // The page setup dialog is answered by the hook, so exactly one dialog is recorded.
    EXPECT_EQ(answers.seen.size(), 1u);
    Command(ID_APP_EXIT);
    // Exit closes the frame, and with it every top-level window.
    EXPECT_TRUE(wxTopLevelWindows.IsEmpty());
}

TEST_F(ViewerGuiTest, ViewCommandsReachTheView)
{
    obj->groupNames = {"a", "b"};
    ASSERT_TRUE(Start({Existing("m.obj")}));
    struct Case
    {
        int id;
        OvRenderMode renderMode;
    };
    // Each command id paired with the render mode the view should report after it runs.
    const Case cases[] = {
        {ID_RENDER_WIREFRAME, OvRenderMode::Wireframe},      {ID_RENDER_POINTS, OvRenderMode::Points},
        {ID_RENDER_BOUNDING_BOX, OvRenderMode::BoundingBox}, {ID_RENDER_HIDDEN_LINES, OvRenderMode::HiddenLines},
        {ID_RENDER_FLAT_LINES, OvRenderMode::FlatLines},     {ID_RENDER_FLAT, OvRenderMode::Flat}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(Enabled(c.id));
        Command(c.id);
        EXPECT_EQ(Frame().View().RenderModeId(), c.renderMode);
    }
    // Each switch is compared with its own state before the command, so the check holds whatever
    // the default is.
    const bool culling = Frame().View().IsBackfaceCulling();
    Command(ID_RENDER_BACKFACE_CULLING);
    EXPECT_NE(Frame().View().IsBackfaceCulling(), culling);
    const bool compass = Frame().View().IsCompassShown();
    Command(ID_RENDER_COMPASS_ICON);
    EXPECT_NE(Frame().View().IsCompassShown(), compass);
    for (int id : {int(ID_VIEW_TOP), int(ID_VIEW_PERSPECTIVE), int(ID_FILE_PRINT), int(ID_FILE_SAVE_AS)})
        EXPECT_TRUE(Enabled(id)) << id;
    // The classic menu's View "Properties" has no handler.
    EXPECT_FALSE(Enabled(ID_VIEW_PROPERTIES));
}

TEST_F(ViewerGuiTest, TheViewHearsTheDocumentsHints)
{
    obj->groupNames = {"a", "b"};
    ASSERT_TRUE(Start({Existing("m.obj")}));
    CVelmoraView& view = Frame().View();
    // The first snapshot sets the baseline counts of model and selection records.
    ASSERT_TRUE(view.Snapshot().IsOk());
    const size_t models = view.ModelRecordCount();
    const size_t selections = view.SelectionRecordCount();
    // A selection change records the selection again, not the model.
    Tree().SelectItem(Child("a"));
    // After a selection change only the selection list is marked invalid. The next snapshot
    // records the selection again, and the model count stays the same.
    Pump();
    EXPECT_FALSE(view.IsSelectionListValid());
    view.Snapshot();
    EXPECT_EQ(view.ModelRecordCount(), models);
    EXPECT_GT(view.SelectionRecordCount(), selections);
    // A model change records both.
    Command(ID_EDIT_INVERT_FACETS);
    // Inverting facets changes the model, so the model list is invalid and the next snapshot
    // records it again.
    EXPECT_FALSE(view.IsModelListValid());
    view.Snapshot();
    EXPECT_GT(view.ModelRecordCount(), models);
}

// Lets the toolkit map, lay out and paint what changed.
void Settle()
{
    // Thirty rounds of idle, yield and a 10 ms sleep, at least 300 ms, so GTK can map, lay out and
    // paint.
    for (int i = 0; i < 30; ++i) {
        wxTheApp->ProcessIdle();
        wxYield();
        wxMilliSleep(10);
    }
}

TEST_F(ViewerGuiTest, RenderModeAndSwitchButtonsShowTheirState)
{
    obj->groupNames = {"a"};
    ASSERT_TRUE(Start({Existing("m.obj")}));
    const int modes[] = {ID_RENDER_BOUNDING_BOX, ID_RENDER_POINTS,     ID_RENDER_WIREFRAME,
                         ID_RENDER_HIDDEN_LINES, ID_RENDER_FLAT_LINES, ID_RENDER_FLAT};
    const int switches[] = {ID_RENDER_BACKFACE_CULLING, ID_RENDER_COMPASS_ICON};
    // Looks up the ribbon bar holding the button. A missing bar fails the EXPECT and counts as
    // unchecked.
    auto checked = [&](int id) {
        const OvRibbonButtonBar* bar = Frame().RibbonButtonsOf(id);
        EXPECT_NE(bar, nullptr) << id;
        return bar && bar->ShowsChecked(id);
    };
    // The ribbon takes the state from the update handlers when the program is idle.
    Settle();
    // At the start only FLAT_LINES is checked among the modes; culling is off and the compass is
    // on.
    for (int id : modes)
        EXPECT_EQ(checked(id), id == ID_RENDER_FLAT_LINES) << id;
    EXPECT_FALSE(checked(ID_RENDER_BACKFACE_CULLING));
    EXPECT_TRUE(checked(ID_RENDER_COMPASS_ICON));
    // Choosing each mode in turn leaves exactly that one checked, so the modes behave as one radio
    // group.
    for (int chosen : modes) {
        SCOPED_TRACE(chosen);
        Command(chosen);
        Settle();
        for (int id : modes)
            EXPECT_EQ(checked(id), id == chosen) << id;
    }
    // Each switch is toggled once, turning culling on and the compass off.
    for (int id : switches)
        Command(id);
    Settle();
    EXPECT_TRUE(checked(ID_RENDER_BACKFACE_CULLING));
    EXPECT_FALSE(checked(ID_RENDER_COMPASS_ICON));
    // A disabled command shows so: one group cannot be merged.
    EXPECT_FALSE(Frame().RibbonButtonsOf(ID_EDIT_MERGE_SHELLS)->ShowsEnabled(ID_EDIT_MERGE_SHELLS));
    EXPECT_TRUE(Frame().RibbonButtonsOf(ID_EDIT_SPLIT_SHELLS)->ShowsEnabled(ID_EDIT_SPLIT_SHELLS));
}

TEST_F(ViewerGuiTest, DisabledButtonsDrawTheirLabelGrey)
{
    ASSERT_TRUE(Start({}));
    // The darkest pixel of a label drawn by the ribbon's art as the buttons are.
    auto darkest = [&](long state) {
        wxBitmap canvas(120, 60);
        wxBitmap icon(32, 32), small(16, 16);
        for (wxBitmap* b : {&icon, &small}) {
            wxMemoryDC dc(*b);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
        }
        {
            wxMemoryDC dc(canvas);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            Frame().Ribbon().GetArtProvider()->DrawButtonBarButton(
                dc, &Frame().Ribbon(), wxRect(0, 0, 120, 60), wxRIBBON_BUTTON_NORMAL,
                state | wxRIBBON_BUTTONBAR_BUTTON_MEDIUM, "Merge Shells", icon, small);
        }
        const wxImage image = canvas.ConvertToImage();
        int low = 255;
        for (long i = 0; i < long(image.GetWidth()) * image.GetHeight(); ++i)
            low = std::min(low, int(image.GetData()[i * 3 + 1]));
        return low;
    };
    // An enabled label reaches below 60; a disabled one stays above 90, so it is drawn grey.
    EXPECT_LT(darkest(0), 60);
    EXPECT_GT(darkest(wxRIBBON_BUTTONBAR_BUTTON_DISABLED), 90);
}

TEST_F(ViewerGuiTest, ShortcutsReachTheirCommandsFromTheViewAndThePanes)
{
    ASSERT_TRUE(Start({}));
    std::vector<int> heard;
    // Heard before the frame's own handlers, and kept from them: Print and the
    // key-tip menus would wait for a person.
    auto listen = [&heard](wxCommandEvent& event) { heard.push_back(event.GetId()); };
    // The shortcuts under test and the key-tip ids the Alt keys should reach.
    const int ids[] = {ID_FILE_NEW,
                       ID_FILE_OPEN,
                       ID_FILE_SAVE_AS,
                       ID_FILE_PRINT,
                       ID_APP_ABOUT,
                       CMainFrame::FileKeyTip(),
                       CMainFrame::ProgramKeyTip()};
    for (int id : ids)
        Frame().Bind(wxEVT_MENU, listen, id);
    struct Key
    {
        int key;
        int modifiers;
        int id;
    };
    const Key keys[] = {
        {'N', wxMOD_CONTROL, ID_FILE_NEW},
        {'O', wxMOD_CONTROL, ID_FILE_OPEN},
        {'S', wxMOD_CONTROL, ID_FILE_SAVE_AS},
        {'P', wxMOD_CONTROL, ID_FILE_PRINT},
        {'A', wxMOD_ALT, ID_APP_ABOUT},
        {'F', wxMOD_ALT, CMainFrame::FileKeyTip()},
        {'V', wxMOD_ALT, CMainFrame::ProgramKeyTip()},
    };
    wxUIActionSimulator simulator;
    for (wxWindow* focus : {static_cast<wxWindow*>(&Frame().View()), static_cast<wxWindow*>(&Tree())}) {
        SCOPED_TRACE(focus == &Tree() ? "tree" : "view");
        // Keys go to the window under the pointer while no window manager runs.
        simulator.MouseMove(focus->GetScreenRect().GetPosition() + wxPoint(20, 20));
        // Focus is set after the pointer moves, and Settle gives the toolkit time to apply both
        // before the keys are sent.
        focus->SetFocus();
        Settle();
        for (const Key& k : keys) {
            heard.clear();
            // Each key is sent with its modifiers, and Settle lets the accelerator turn it into a
            // menu event.
            simulator.Char(k.key, k.modifiers);
            Settle();
            // Exactly one event with that command id, and no other, must arrive for each key.
            EXPECT_EQ(heard, std::vector<int> {k.id}) << char(k.key);
        }
    }
    for (int id : ids)
        Frame().Unbind(wxEVT_MENU, listen, id);
}

// Items of a menu and its submenus.
void CollectItems(const wxMenu& menu, std::vector<const wxMenuItem*>& items)
{
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        // Depth first: each item comes before the items of its submenu.
        items.push_back(item);
        if (item->GetSubMenu())
            CollectItems(*item->GetSubMenu(), items);
    }
}

TEST_F(ViewerGuiTest, KeyTipMenusReachEveryCommandWithALetterOfItsOwn)
{
    ASSERT_TRUE(Start({}));
    // An opened file gives the recent-files list an entry, so ID_FILE_MRU_FILE1 has an item to
    // reach.
    ASSERT_TRUE(App().Controller()->OpenDocumentFile(Existing("a.obj")));
    Pump();
    std::vector<const wxMenuItem*> items;
    std::set<int> reached;
    for (int keyTip : {CMainFrame::FileKeyTip(), CMainFrame::ProgramKeyTip()}) {
        const std::unique_ptr<OvCommandMenu> menu = Frame().CreateKeyTipMenu(keyTip);
        // Within one menu every letter leads to one item.
        std::function<void(const wxMenu&)> checkLetters = [&](const wxMenu& level) {
            // Per menu level, the letter after the first '&' must be present and unique, compared
            // in lower case. Separators are skipped, and submenus are checked as levels of their
            // own.
            std::set<wxChar> letters;
            for (const wxMenuItem* item : level.GetMenuItems()) {
                if (item->IsSeparator())
                    continue;
                const wxString label = item->GetItemLabel();
                const int amp = label.Find('&');
                ASSERT_NE(amp, wxNOT_FOUND) << label;
                EXPECT_TRUE(letters.insert(wxTolower(label[amp + 1])).second) << label;
                if (item->GetSubMenu())
                    checkLetters(*item->GetSubMenu());
            }
        };
        checkLetters(menu->Root());
        items.clear();
        CollectItems(menu->Root(), items);
        // CommandOf maps a key-tip item's own id to the command it runs, which is what the
        // required list below is checked against.
        for (const wxMenuItem* item : items)
            reached.insert(menu->CommandOf(item->GetId()));
    }
    const int commands[] = {ID_FILE_NEW,
                            ID_FILE_OPEN,
                            ID_FILE_SAVE_AS,
                            ID_FILE_PRINT,
                            ID_FILE_PRINT_DIRECT,
                            ID_FILE_PRINT_PREVIEW,
                            ID_FILE_PRINT_SETUP,
                            ID_FILE_CLOSE,
                            ID_FILE_MRU_FILE1,
                            ID_APP_EXIT,
                            ID_EDIT_UNIFY_NORMALS,
                            ID_EDIT_INVERT_FACETS,
                            ID_EDIT_MERGE_SHELLS,
                            ID_EDIT_SPLIT_SHELLS,
                            ID_EDIT_FILL_HOLES,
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
                            ID_VIEW_FRONT,
                            ID_VIEW_RIGHT,
                            ID_VIEW_BACK,
                            ID_VIEW_PERSPECTIVE,
                            ID_VIEW_PROPERTIES_PANE,
                            ID_VIEW_GROUPS_PANE};
    for (int id : commands)
        EXPECT_TRUE(reached.count(id)) << id;
}

TEST_F(ViewerGuiTest, TheStatusBarSaysWhatTheMouseDoesOverTheView)
{
    ASSERT_TRUE(Start({}));
    // The enter event is delivered straight to the view. The status text must name both mouse
    // modifiers, and the leave event must clear it.
    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    enter.SetEventObject(&Frame().View());
    Frame().View().ProcessWindowEvent(enter);
    const wxString text = Frame().GetStatusBar()->GetStatusText();
    EXPECT_NE(text.Find("Ctrl+Shift+drag"), wxNOT_FOUND) << text;
    EXPECT_NE(text.Find("Alt+drag"), wxNOT_FOUND) << text;
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    leave.SetEventObject(&Frame().View());
    Frame().View().ProcessWindowEvent(leave);
    EXPECT_EQ(Frame().GetStatusBar()->GetStatusText(), "");
}

// A filer that looks at the window while it reads.
struct WatchingFiler : FakeFiler
{
    using FakeFiler::FakeFiler;
    bool shownOnScreen = false;
    size_t framesPainted = 0;
    bool busy = false;
    // Records, at the moment of the read, whether the frame was on screen, how many frames the
    // view had painted, and whether the busy state was on. It then reads like any fake.
    bool ReadGroups(const std::string& path, OvMeshModel& model) override
    {
        if (CMainFrame* frame = CMainFrame::Get()) {
            shownOnScreen = frame->IsShownOnScreen();
            framesPainted = frame->View().FrameCount();
        }
        busy = wxIsBusy();
        return FakeFiler::ReadGroups(path, model);
    }
};

TEST_F(ViewerGuiTest, AFileOnTheCommandLineIsReadInTheShownWindowUnderTheWaitCursor)
{
    // A tool's file is read when it is opened, on the UI thread (its progress
    // dialog needs it); every other file is read ahead (the next test).
    auto& watching = static_cast<WatchingFiler&>(*filers->owned.emplace_back(
        std::make_unique<WatchingFiler>("Watched", std::vector<std::string> {"wat"}, true, false, true)));
    // cancellable marks this filer as a tool's, whose files are read on the UI thread.
    watching.cancellable = true;
    watching.groupNames = {"g"};
    ASSERT_TRUE(Start({Existing("big.wat")}));
    EXPECT_TRUE(watching.shownOnScreen);
    EXPECT_GT(watching.framesPainted, 0u);
    EXPECT_TRUE(watching.busy);
    EXPECT_EQ(Frame().GetTitle(), "big.wat - Velmora");
    EXPECT_EQ(TreeTexts(), (Strings {"big", "g"}));
}

// Sees every event of the program for as long as it lives.
class ViewPaintFilter : public wxEventFilter
{
public:
    // The constructor adds the filter for every event in the program and the destructor removes
    // it. Copying is deleted so the removal happens exactly once.
    ViewPaintFilter() { wxEvtHandler::AddFilter(this); }
    ~ViewPaintFilter() override { wxEvtHandler::RemoveFilter(this); }
    ViewPaintFilter(const ViewPaintFilter&) = delete;
    ViewPaintFilter& operator=(const ViewPaintFilter&) = delete;

protected:
    static bool IsViewPaint(const wxEvent& event)
    {
        // A paint counts only when its event object is the view.
        return event.GetEventType() == wxEVT_PAINT && dynamic_cast<CVelmoraView*>(event.GetEventObject());
    }
};

// Notes the view's first paint, on the UI thread, for a reader on another.
class ViewPaintWatch : public ViewPaintFilter
{
public:
    int FilterEvent(wxEvent& event) override
    {
        // Runs on the UI thread. The flag is set under the mutex before notifying, so a reader
        // that starts waiting later still sees it.
        if (IsViewPaint(event)) {
            std::lock_guard<std::mutex> lock(mutex);
            painted = true;
            changed.notify_all();
        }
        return Event_Skip;
    }
    // Waits until the view has painted, a minute at the most.
    bool WaitForPaint()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate form returns at once if the paint already happened and ignores spurious
        // wakeups. It gives false after a minute.
        return changed.wait_for(lock, std::chrono::minutes(1), [this] { return painted; });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool painted = false;
};

// A filer whose read lasts until the window's view has painted.
struct WaitingFiler : FakeFiler
{
    WaitingFiler(ViewPaintWatch& paintWatch, const std::string& text, std::vector<std::string> exts)
        : FakeFiler(text, std::move(exts), true, false, true), watch(paintWatch)
    {}
    ViewPaintWatch& watch;
    bool paintedDuringRead = false;
    bool ReadGroups(const std::string& path, OvMeshModel& model) override
    {
        // The reader blocks here until the view paints. Were the read on the UI thread, no paint
        // could run, the wait would time out, and paintedDuringRead would be false.
        paintedDuringRead = watch.WaitForPaint();
        return FakeFiler::ReadGroups(path, model);
    }
};

TEST_F(ViewerGuiTest, AFileOnTheCommandLineIsReadWhileTheWindowComesUp)
{
    ViewPaintWatch watch;
    auto& waiting = static_cast<WaitingFiler&>(
        *filers->owned.emplace_back(std::make_unique<WaitingFiler>(watch, "Waited", std::vector<std::string> {"wai"})));
    waiting.groupNames = {"g"};
    ASSERT_TRUE(Start({Existing("big.wai")}));
    // The read ran on a thread of its own and was still running when the
    // window was shown and painted; the document then took its model.
    ASSERT_EQ(waiting.readThreads.size(), 1u);
    // The single read ran on a thread other than the test's UI thread.
    EXPECT_NE(waiting.readThreads[0], std::this_thread::get_id());
    EXPECT_TRUE(waiting.paintedDuringRead);
    EXPECT_EQ(Frame().GetTitle(), "big.wai - Velmora");
    EXPECT_EQ(TreeTexts(), (Strings {"big", "g"}));
}

TEST_F(ViewerGuiTest, QuickPrintWithoutAPrinterSaysSo)
{
    // Only the file backend: "Print to File" is no printer.
    g_object_set(gtk_settings_get_default(), "gtk-print-backends", "file", nullptr);
    ASSERT_TRUE(Start({}));
    Command(ID_FILE_PRINT_DIRECT);
    EXPECT_EQ(answers.seen, Strings {"exclamation: No printer is available."});
}

TEST_F(ViewerGuiTest, PropertiesShowEveryRowAtTheDefaultSize)
{
    obj->groupNames = {"a", "b"};
    ASSERT_TRUE(Start({Existing("m.obj")}));
    Settle();
    // At the default size every property row fits without scrolling.
    EXPECT_LE(Frame().Properties().ContentHeight(), Frame().Properties().GetClientSize().y);
    EXPECT_EQ(Frame().Properties().ValueText("Color").empty(), false);
    Screenshot("properties");
}

// The chooser's name entry: the one entry that completes names.
GtkEntry* NameEntry(GtkWidget* widget)
{
    // Searches depth first through every child, internal ones included, for the first entry that
    // has a completion.
    if (GTK_IS_ENTRY(widget) && gtk_entry_get_completion(GTK_ENTRY(widget)))
        return GTK_ENTRY(widget);
    GtkEntry* found = nullptr;
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer result) {
                // Once one child has yielded an entry, the remaining children are not searched.
                auto* entry = static_cast<GtkEntry**>(result);
                if (!*entry)
                    *entry = NameEntry(child);
            },
            &found);
    return found;
}

// Fills in the save chooser as a user does, who types the name into a folder
// the chooser has finished reading. The chooser reads a folder in the
// background, twice: to list it and, in the name entry, to complete names.
// When that second read ends while the entry has the focus, the entry adds
// what the folder's names share to the typed text ("part" becomes "part.stl"
// beside an earlier part.stl), and accepting then raises the chooser's own
// question about replacing the file, which no hook sees. So the folder and
// the name are set before the chooser is shown, and the chooser is shown only
// once both reads have ended.
class ChooserFilling
{
public:
    ChooserFilling(GtkFileChooser* chooser, const std::string& folder, int type, const std::string& name)
        : completion(gtk_entry_get_completion(NameEntry(GTK_WIDGET(chooser))))
    {
        // The entry reads a folder into a new completion model each time its
        // folder changes; a model is watched from the moment it is set.
        modelHandler = g_signal_connect(completion, "notify::model", G_CALLBACK(OnModel), this);
        // The signal is already connected, so the model the entry makes for this new folder is
        // watched from the moment it is set.
        gtk_file_chooser_set_current_folder(chooser, folder.c_str());
        GSList* types = gtk_file_chooser_list_filters(chooser);
        // type picks the nth filter in the chooser's list, counting from zero.
        gtk_file_chooser_set_filter(chooser, GTK_FILE_FILTER(g_slist_nth_data(types, static_cast<guint>(type))));
        g_slist_free(types);
        // The name is set last, after the folder and the type it should follow.
        gtk_file_chooser_set_current_name(chooser, name.c_str());
        // The chooser reports the folder as its own once it has read it; the
        // entry's model of it is set by then, and says when it is read (the
        // toolkit's "finished-loading", which the entry itself waits on).
        auto inFolder = [&] {
            // Compares the chooser's reported folder with the requested one; a null answer counts
            // as not there yet.
            gchar* current = gtk_file_chooser_get_current_folder(chooser);
            const bool same = current && folder == current;
            g_free(current);
            return same;
        };
        // Runs the main loop one blocking iteration at a time until the chooser reports the folder
        // and the latest completion model has finished loading.
        while (!inFolder() || reading)
            g_main_context_iteration(nullptr, TRUE);
    }
    ~ChooserFilling()
    {
        // Undoes what OnModel set up: each watched model's handler is disconnected and the
        // reference it took is dropped.
        g_signal_handler_disconnect(completion, modelHandler);
        for (const auto& [model, handler] : models) {
            g_signal_handler_disconnect(model, handler);
            g_object_unref(model);
        }
    }
    ChooserFilling(const ChooserFilling&) = delete;
    ChooserFilling& operator=(const ChooserFilling&) = delete;

private:
    static void OnModel(GObject*, GParamSpec*, gpointer self)
    {
        auto* filling = static_cast<ChooserFilling*>(self);
        GtkTreeModel* model = gtk_entry_completion_get_model(filling->completion);
        if (!model)
            return;
        // Every new model is referenced and watched, and reading is set to true until this latest
        // model reports that it has loaded.
        filling->latest = model;
        filling->reading = true;
        filling->models.emplace_back(G_OBJECT(g_object_ref(model)),
                                     g_signal_connect(model, "finished-loading", G_CALLBACK(OnRead), self));
    }
    static void OnRead(GObject* model, GError*, gpointer self)
    {
        auto* filling = static_cast<ChooserFilling*>(self);
        // Only the latest model's end of loading clears reading. Ends from models the folder
        // change replaced are ignored.
        if (model == G_OBJECT(filling->latest))
            filling->reading = false;
    }

    GtkEntryCompletion* completion;
    gulong modelHandler = 0;
    std::vector<std::pair<GObject*, gulong>> models;
    GtkTreeModel* latest = nullptr;
    bool reading = false;
};

// The program's own dialogs, answered through the hook: the chooser is filled
// in as a user would fill it, then accepted.
class FileDialogGuiTest : public ViewerGuiTest
{
protected:
    std::unique_ptr<OvBaseFileDialog> Make(bool open)
    {
        // Uses the real wx factory with the fixture's own profile rather than the app's, so stored
        // folders can be read from profile.values.
        OvWxFileDialogFactory factory(*filers, &profile);
        return factory.CreateFileDialog(open);
    }
    MemoryProfile profile;
};

TEST_F(FileDialogGuiTest, DialogsAreTitledOpenAndSaveAs)
{
    ASSERT_TRUE(Start({}));
    answers.answers = {wxID_CANCEL, wxID_CANCEL};
    // Both choosers are cancelled through the hook. Their titles are recorded from GTK as "Open"
    // and "Save As".
    EXPECT_FALSE(Make(true)->DoModal());
    EXPECT_FALSE(Make(false)->DoModal());
    EXPECT_EQ(answers.seen, (Strings {"Open", "Save As"}));
}

TEST_F(FileDialogGuiTest, ATypedNameGetsTheTypesExtensionAndTheFolderIsRemembered)
{
    ASSERT_TRUE(Start({}));
    const std::string folder = (temp / "out");
    std::filesystem::create_directory(folder);
    std::string typed;
    // The chooser is shown, filled in as a user fills it, and accepted.
    answers.inspect = [&](wxDialog* dialog) {
        auto* chooser = GTK_FILE_CHOOSER(dialog->GetHandle());
        // Lithography is the third type: after "All known formats" and OBJ.
        const ChooserFilling filling(chooser, folder, 2, typed);
        // The accept is posted with CallAfter, so it runs from the chooser's own modal loop after
        // the dialog is shown.
        wxTheApp->CallAfter([chooser] { gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT); });
    };
    struct Case
    {
        const char* typed;
        const char* chosen;
    };
    // "part" gains the chosen type's ".stl". "part.obj" and "a.b.c" are kept exactly as typed.
    const Case cases[] = {{"part", "part.stl"}, {"part.obj", "part.obj"}, {"a.b.c", "a.b.c"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typed = c.typed;
        answers.answers = {wxID_NONE};
        const std::unique_ptr<OvBaseFileDialog> dialog = Make(false);
        ASSERT_TRUE(dialog->DoModal());
        EXPECT_EQ(dialog->GetPathName(), folder + "/" + c.chosen);
    }
    // The export dialog stores the folder it accepted in, under its ExportFileDialog path.
    EXPECT_EQ(profile.values.at(DialogRegistryPath({"ExportFileDialog"})), folder);

    // A name that gains its extension and then names a file asks before it replaces it.
    WriteFileBytes(folder + "/part.stl", "earlier");
    // seen is cleared so only this replacing run's dialogs are compared.
    answers.seen.clear();
    typed = "part";
    // The chooser runs, the replace question is answered No, the chooser runs again, and the
    // question is answered Yes. That gives four entries in seen.
    answers.answers = {wxID_NONE, wxID_NO, wxID_NONE, wxID_YES};
    const std::unique_ptr<OvBaseFileDialog> replacing = Make(false);
    ASSERT_TRUE(replacing->DoModal());
    EXPECT_EQ(replacing->GetPathName(), folder + "/part.stl");
    const std::string question = "question: A file named \"part.stl\" already exists. Do you want to replace it?";
    EXPECT_EQ(answers.seen, (Strings {"Save As", question, "Save As", question}));
}

TEST(ExportDialogTest, ChoosingATypeChangesTheTypedExtension)
{
    // The filter is in "text|patterns" pairs ending in "||": all known formats at index 0, then
    // ACIS, VRML and STL at 1, 2 and 3.
    const std::string filter = "All known formats (*.sat;*.wrl;*.vrml;*.stl)|*.sat;*.wrl;*.vrml;*.stl|"
                               "Standard ACIS Text (*.sat)|*.sat|Virtual Reality (*.wrl;*.vrml)|*.wrl;*.vrml|"
                               "Lithography (*.stl)|*.stl||";
    wxFileDialog dialog(nullptr, "Save", "", "", PlatformWildcard(filter), wxFD_SAVE);
    // The follower watches the chooser and rewrites the typed name's extension when the type
    // changes.
    OvExtensionFollower follower(dialog, filter);
    auto* chooser = GTK_FILE_CHOOSER(dialog.GetHandle());
    auto currentName = [&] {
        gchar* name = gtk_file_chooser_get_current_name(chooser);
        std::string text = name ? name : "";
        g_free(name);
        return text;
    };
    auto chooseType = [&](int index) {
        GSList* filters = gtk_file_chooser_list_filters(chooser);
        gtk_file_chooser_set_filter(chooser, GTK_FILE_FILTER(g_slist_nth_data(filters, index)));
        g_slist_free(filters);
    };
    struct Case
    {
        const char* typed;
        int type;
        const char* shown;
    };
    // Worked cases: part.obj under type 3 becomes part.stl; part under type 1 becomes part.sat;
    // a.b.c under type 2 becomes a.b.wrl; an empty name stays empty; " part.obj " under type 0
    // becomes part.sat, trimmed and given that type's first extension.
    const Case cases[] = {
        {"part.obj", 3, "part.stl"},   {"part", 1, "part.sat"}, {"a.b.c", 2, "a.b.wrl"}, {"", 3, ""},
        {" part.obj ", 0, "part.sat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A different type is chosen first, so choosing c.type afterwards is always a real change.
        chooseType(c.type == 0 ? 1 : 0);
        gtk_file_chooser_set_current_name(chooser, c.typed);
        chooseType(c.type);
        EXPECT_EQ(currentName(), c.shown);
    }
}

// The program's OBJ filer behind the windows, on a real file with groups.
class RealFiler : public IOvFilerSource
{
public:
    OvMeshObjFiler obj;
    std::vector<OvMeshFiler*> Filers() override { return {&obj}; }
    OvMeshFiler* FindByExtension(const std::string& extension) override
    {
        // Only "obj" and "OBJ" match; any other spelling finds no filer.
        return extension == "obj" || extension == "OBJ" ? &obj : nullptr;
    }
};

class RealFileGuiTest : public ViewerGuiTest
{
protected:
    void SetUp() override
    {
        // The base SetUp registers the hook and makes the config folder. Its services are then
        // replaced by the program's OBJ filer with scripted dialogs.
        ViewerGuiTest::SetUp();
        OvProgramServices services;
        services.filers = std::make_unique<RealFiler>();
        // The factory takes services.filers before it is moved into the app.
        auto factory = std::make_unique<ScriptedDialogFactory>(*services.filers, nullptr);
        dialogs = factory.get();
        services.dialogs = std::move(factory);
        App().SetServices(std::move(services));
    }
};

const char* const kSpider = "/usr/share/assimp/models/OBJ/spider.obj";

TEST_F(RealFileGuiTest, OpensSpiderAndWorksOnItsGroups)
{
    ASSERT_TRUE(Start({}));
    dialogs->script = DialogScript {{kSpider}};
    Command(ID_FILE_OPEN);
    // Opening the real file must raise no message box; if one appears, the first is printed.
    ASSERT_TRUE(answers.seen.empty()) << answers.seen.front();
    EXPECT_EQ(Frame().GetTitle(), "spider.obj - Velmora");
    // The spider's groups as the tree lists them under the root, in sorted order.
    const Strings groups = {"Auge",    "Bein1Li", "Bein1Re", "Bein2Li",     "Bein2Re", "Bein3Li", "Bein3Re",
                            "Bein4Li", "Bein4Re", "Brust",   "Duplicate05", "HLeib01", "klZahn",  "klZahn2",
                            "Kopf",    "Kopf2",   "OK",      "Zahn",        "Zahn2"};
    Strings expected = {"spider"};
    expected.insert(expected.end(), groups.begin(), groups.end());
    EXPECT_EQ(TreeTexts(), expected);
    Screenshot("spider");
    const std::string wholeFacets = std::to_string(Doc().m_model.mesh.FacetCount());
    EXPECT_EQ(Frame().Properties().ValueText("Facets"), wholeFacets);

    // Choosing a group shows that group's figures.
    Tree().SelectItem(Child("Kopf"));
    Pump();
    // GroupMesh gives null when no group has that name, so the ASSERT stops the test before any
    // use.
    const OvSubmesh3d* head = Doc().m_model.GroupMesh("Kopf");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(Doc().GetSelectedGroupName(), "Kopf");
    EXPECT_EQ(Frame().Properties().ValueText("Facets"), std::to_string(head->FacetCount()));
    EXPECT_NE(Frame().Properties().ValueText("Facets"), wholeFacets);
    // The properties pane shows the group's largest y through FormatCoordinate, so the same
    // formatting is used for the expected text.
    EXPECT_EQ(Frame().Properties().ValueText("BBox Max.y"),
              wxString::FromUTF8(FormatCoordinate(head->BoundingBox().max.y)));
    const size_t headFacets = head->FacetCount();

    // Delete asks the question and takes the group and its facets out of the
    // tree and the model.
    answers.answers = {wxID_YES};
    // Yes answers the question, so the group goes: the tree loses one row, the model loses the
    // group, and the whole model is shown again.
    PressDelete();
    EXPECT_EQ(answers.seen, Strings {"question: Do you really want to delete 'Kopf' group?"});
    EXPECT_EQ(TreeTexts().size(), expected.size() - 1);
    EXPECT_EQ(Doc().m_model.GroupMesh("Kopf"), nullptr);
    EXPECT_TRUE(Doc().m_bWholeModel);

    EXPECT_EQ(Frame().Properties().ValueText("Facets"), std::to_string(1312 - headFacets));

    // Merge Shells leaves the root alone.
    Command(ID_EDIT_MERGE_SHELLS);
    // Merging leaves the root and no groups, and the facet count stays the same.
    EXPECT_EQ(TreeTexts(), Strings {"spider"});
    EXPECT_EQ(Frame().Properties().ValueText("Facets"), std::to_string(1312 - headFacets));
    EXPECT_FALSE(Enabled(ID_EDIT_MERGE_SHELLS));
    EXPECT_TRUE(Enabled(ID_EDIT_SPLIT_SHELLS));

    // Split Shells gives one group per shell, named after the model.
    Command(ID_EDIT_SPLIT_SHELLS);
    // After Split Shells the tree has the root plus one row per group, and the first group is
    // named after the model with ".001".
    const Strings split = TreeTexts();
    ASSERT_GT(split.size(), 2u);
    EXPECT_EQ(split.size() - 1, Doc().m_model.groups.size());
    EXPECT_EQ(split[1], "spider.001");
    EXPECT_EQ(Tree().GetSelection(), Tree().GetRootItem());
    EXPECT_TRUE(Enabled(ID_EDIT_MERGE_SHELLS));
    EXPECT_FALSE(Enabled(ID_EDIT_SPLIT_SHELLS));
    Screenshot("spider-split");

    // Repairs report their counts; the figures follow the model at once.
    answers.seen.clear();
    // Each repair shows one info box with its count. The facet count shown follows the model as
    // soon as Fill Holes returns.
    Command(ID_EDIT_UNIFY_NORMALS);
    ASSERT_EQ(answers.seen.size(), 1u);
    // rfind with position 0 returns 0 only when the text starts with "info: ".
    EXPECT_EQ(answers.seen[0].rfind("info: ", 0), 0u);
    EXPECT_NE(answers.seen[0].find(" face(s) successfully flipped."), std::string::npos);
    Command(ID_EDIT_FILL_HOLES);
    ASSERT_EQ(answers.seen.size(), 2u);
    EXPECT_NE(answers.seen[1].find(" hole(s) successfully filled up."), std::string::npos);
    EXPECT_EQ(Frame().Properties().ValueText("Facets"), std::to_string(Doc().m_model.mesh.FacetCount()));
}

TEST_F(ViewerGuiTest, TheProgramsFilersOpenAndSaveThroughTheWindows)
{
    // The program's own registry behind the windows; dialogs and profile stay the test's.
    OvProgramServices services = CreateProgramServices();
    // The factory uses the program's real filers and no profile. The test's memory profile
    // replaces the program's one.
    auto factory = std::make_unique<ScriptedDialogFactory>(*services.filers, nullptr);
    dialogs = factory.get();
    services.dialogs = std::move(factory);
    services.profile = std::make_unique<MemoryProfile>();
    App().SetServices(std::move(services));

    // A binary STL of two facets: an 80-byte header, the count, 50 bytes per facet.
    const std::string input = temp / "plate.stl";
    // The STL has an 80-byte header of spaces, a 4-byte count of 2, and per facet 12 floats
    // (normal then three vertices) plus 2 zero bytes, 50 bytes each, so 184 bytes in all.
    std::string bytes(80, ' ');
    auto put = [&bytes](const void* data, size_t size) { bytes.append(static_cast<const char*>(data), size); };
    const uint32_t count = 2;
    put(&count, 4);
    // Both facets have normal (0,0,1). The first runs through (0,0,0), (1,0,0), (0,1,0), the
    // second through (1,0,0), (1,1,0), (0,1,0).
    const float facets[2][12] = {{0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 0}};
    for (const auto& facet : facets) {
        put(facet, sizeof facet);
        bytes.append(2, '\0');
    }
    WriteFileBytes(input, bytes);
    ASSERT_TRUE(Start({input})) << (answers.seen.empty() ? "" : answers.seen.front());
    EXPECT_EQ(Frame().GetTitle(), "plate.stl - Velmora");
    EXPECT_EQ(Frame().Properties().ValueText("Facets"), "2");

    // The STL writer asks which layout to write, in a plain Yes/No box; Yes is
    // binary: 84 bytes and 50 per facet.
    const std::string output = temp / "copy.stl";
    dialogs->script = DialogScript {{output}};
    // Yes answers the writer's layout question, choosing binary.
    answers.answers = {wxID_YES};
    Command(ID_FILE_SAVE_AS);
    EXPECT_EQ(answers.seen, Strings {"none: Create a binary STL file?"});
    // A binary file of two facets is 84 + 2 × 50 = 184 bytes.
    EXPECT_EQ(ReadFileBytes(output).size(), 84u + 2 * 50u);
    // Only the input and the copy remain in the folder, so the save leaves no other file behind.
    EXPECT_EQ(temp.Entries(), (Strings {"copy.stl", "plate.stl"}));
}

TEST_F(ViewerGuiTest, PropertiesFollowAnEditThatAddsFacets)
{
    // A tetrahedron without its last face: one triangular hole.
    struct OpenTetrahedron : FakeFiler
    {
        using FakeFiler::FakeFiler;
        bool ReadMesh(const std::string&, OvMesh3d& mesh) override
        {
            // Three faces of the tetrahedron abcd: the fourth, across b, c and d, is missing.
            // Filling the one hole brings the facet count from 3 to 4.
            const OvPoint3d a {0, 0, 0}, b {1, 0, 0}, c {0, 1, 0}, d {0, 0, 1};
            for (const OvTriangle3d& t : {OvTriangle3d {{a, c, b}}, OvTriangle3d {{a, b, d}}, OvTriangle3d {{b, c, d}}})
                mesh.AddTriangle(t);
            return true;
        }
    };
    filers->owned.push_back(
        std::make_unique<OpenTetrahedron>("Open", std::vector<std::string> {"tet"}, true, false, false));
    ASSERT_TRUE(Start({Existing("t.tet")}));
    EXPECT_EQ(Frame().Properties().ValueText("Facets"), "3");
    Command(ID_EDIT_FILL_HOLES);
    EXPECT_EQ(answers.seen, Strings {"info: 1 hole(s) successfully filled up."});
    EXPECT_EQ(Frame().Properties().ValueText("Facets"), "4");
    EXPECT_TRUE(Doc().m_bWholeModel);
}

// The print preview, found among the top-level windows; null when none shows.
wxWindow* PrintPreview()
{
    // Only a preview that is still shown counts, so a closed one waiting for deletion is not
    // returned.
    for (wxWindow* window : wxTopLevelWindows)
        if (window->GetLabel() == "Print Preview" && window->IsShown())
            return window;
    return nullptr;
}

TEST_F(ViewerGuiTest, FocusAndShortcutsComeBackWhenThePreviewOrADialogCloses)
{
    ASSERT_TRUE(Start({}));
    std::vector<int> heard;
    // Heard before the program's own handler, which would wait for a person.
    auto listen = [&heard](wxCommandEvent& event) { heard.push_back(event.GetId()); };
    // Only Ctrl+O is listened to here. Not calling Skip keeps the open dialog from running.
    Frame().Bind(wxEVT_MENU, listen, ID_FILE_OPEN);
    // The About box shows for real and closes itself once it runs.
    answers.inspect = [](wxDialog* dialog) { dialog->CallAfter([dialog] { dialog->EndModal(wxID_OK); }); };
    const std::function<void()> closers[] = {
        [this] {
            // The first closer opens the preview and closes it again through its own window.
            Command(ID_FILE_PRINT_PREVIEW);
            Settle();
            wxWindow* preview = PrintPreview();
            ASSERT_NE(preview, nullptr);
            preview->Close();
        },
        [this] {
            // wxID_NONE lets the About box really show; inspect then ends it from its own loop.
            answers.answers = {wxID_NONE};
            Command(ID_APP_ABOUT);
        },
    };
    wxUIActionSimulator simulator;
    for (wxWindow* focus : {static_cast<wxWindow*>(&Frame().View()), static_cast<wxWindow*>(&Tree())}) {
        for (size_t i = 0; i < std::size(closers); ++i) {
            SCOPED_TRACE(std::string(focus == &Tree() ? "tree, " : "view, ") + (i == 0 ? "preview" : "dialog"));
            // Keys go to the window under the pointer while no window manager runs.
            simulator.MouseMove(focus->GetScreenRect().GetPosition() + wxPoint(20, 20));
            // Focus is set after the pointer moves there, and the ASSERT checks it took before
            // anything is opened.
            focus->SetFocus();
            Settle();
            ASSERT_EQ(wxWindow::FindFocus(), focus);
            closers[i]();
            Settle();
            EXPECT_EQ(PrintPreview(), nullptr);
            EXPECT_EQ(wxWindow::FindFocus(), focus);
            heard.clear();
            // The pointer goes back over the focused window before the key is sent, since keys go
            // to the window under the pointer.
            simulator.MouseMove(focus->GetScreenRect().GetPosition() + wxPoint(20, 20));
            simulator.Char('O', wxMOD_CONTROL);
            Settle();
            EXPECT_EQ(heard, std::vector<int> {ID_FILE_OPEN});
        }
    }
    Frame().Unbind(wxEVT_MENU, listen, ID_FILE_OPEN);
}

TEST_F(ViewerGuiTest, PrintPreviewWritesNothingOnStandardError)
{
    obj->groupNames = {"a"};
    ASSERT_TRUE(Start({Existing("m.obj")}));
    // Standard error is captured only around the preview. It is taken back before the ASSERT, so a
    // missing preview cannot leave it captured.
    testing::internal::CaptureStderr();
    Command(ID_FILE_PRINT_PREVIEW);
    Settle();
    wxWindow* preview = PrintPreview();
    if (preview) {
        Screenshot("print-preview");
        preview->Close();
        Settle();
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(errors, "");
}

// What the window showed at each of the view's paints while a file named on
// the command line opened.
struct StartPaint
{
    // The facet count of the document's model at the moment of the paint; 0 until the file's model
    // arrives.
    size_t facets; // the document's model
    // wxIsBusy at the moment of the paint.
    bool busy;
    bool waitCursor; // the wait cursor set on the window
    // The status bar text and the frame title at that paint.
    std::string status;
    std::string title;
};

// Records a StartPaint for each paint of the view from the moment it is built.
class StartPaintLog : public ViewPaintFilter
{
public:
    std::vector<StartPaint> paints;

    int FilterEvent(wxEvent& event) override
    {
        if (!IsViewPaint(event))
            return Event_Skip;
        // Paints before the frame or its status bar exist are skipped.
        CMainFrame* frame = App().Frame();
        if (!frame || !frame->GetStatusBar())
            return Event_Skip;
        // The pointer comes over the view while the file opens.
        if (paints.empty()) {
            // Sent only once, at the first recorded paint: the pointer comes over the view while
            // the file opens.
            wxMouseEvent enter(wxEVT_ENTER_WINDOW);
            enter.SetEventObject(&frame->View());
            frame->View().ProcessWindowEvent(enter);
        }
        // The watch cursor must be set on the frame's own GDK window, not only in the busy state.
        GdkWindow* window = gtk_widget_get_window(frame->GetHandle());
        GdkCursor* cursor = window ? gdk_window_get_cursor(window) : nullptr;
        paints.push_back({App().Document()->m_model.mesh.FacetCount(), wxIsBusy(),
                          cursor && gdk_cursor_get_cursor_type(cursor) == GDK_WATCH,
                          frame->GetStatusBar()->GetStatusText().utf8_string(), frame->GetTitle().utf8_string()});
        return Event_Skip;
    }
};

TEST_F(ViewerGuiTest, AStartWithAFileShowsThatWorkGoesOnUntilTheModelIsDrawn)
{
    // Read ahead on a thread of its own, and on the UI thread (a tool's file).
    ViewPaintWatch watch;
    // Two starts: big.wai is read on a thread of its own that waits for the first paint, while the
    // cancellable big.too is read on the UI thread.
    auto& waiting = static_cast<WaitingFiler&>(
        *filers->owned.emplace_back(std::make_unique<WaitingFiler>(watch, "Waited", std::vector<std::string> {"wai"})));
    waiting.groupNames = {"g"};
    FakeFiler& tool = filers->Add("Tool", {"too"}, true, false, true);
    tool.cancellable = true;
    tool.groupNames = {"g"};
    for (const char* name : {"big.wai", "big.too"}) {
        SCOPED_TRACE(name);
        StartPaintLog log;
        ASSERT_TRUE(Start({Existing(name)}));
        // The model's first frame is drawn by the loop.
        for (int i = 0; i < 500 && wxIsBusy(); ++i) {
            // Yields up to 500 times with a 10 ms sleep, about 5 s at most, until the busy state
            // ends.
            wxYield();
            wxMilliSleep(10);
        }
        const std::string title = std::string(name) + " - Velmora";
        const std::string opening = std::string("Opening ") + name + "...";
        // Every paint until the model's first frame, that one included, shows
        // the wait cursor and the status text; the title names the file once
        // the model is there.
        const auto modelFrame = std::find_if(log.paints.begin(), log.paints.end(),
                                             [](const StartPaint& paint) { return paint.facets > 0; });
        // The first paint whose model has facets is the model's first frame.
        ASSERT_NE(modelFrame, log.paints.end());
        // At least one paint must come before the model, which shows the window was drawn while
        // the file was read.
        EXPECT_NE(modelFrame, log.paints.begin()) << "no frame while the file was read";
        for (auto paint = log.paints.begin(); paint <= modelFrame; ++paint) {
            SCOPED_TRACE(paint - log.paints.begin());
            EXPECT_TRUE(paint->busy);
            EXPECT_TRUE(paint->waitCursor);
            EXPECT_EQ(paint->status, opening);
        }
        EXPECT_EQ(modelFrame->title, title);
        // Then the window is the user's again, and the status bar says what
        // the mouse does over the view.
        EXPECT_FALSE(wxIsBusy());
        // After the busy state ends, the status bar shows the view's mouse hint again.
        EXPECT_NE(Frame().GetStatusBar()->GetStatusText().Find("Alt+drag"), wxNOT_FOUND);
        EXPECT_EQ(Frame().GetTitle(), title);
        // Closing at the end of each pass makes the next Start build a new frame.
        Frame().Close(true);
        Pump();
    }
}

} // namespace
