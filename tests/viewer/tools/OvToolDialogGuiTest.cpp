// SPDX-License-Identifier: MIT
// The "Processing file" dialog over real processes, and opening and saving
// STEP, IGES, BREP and SketchUp files in the program through the real tools.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <functional>

#include <gtk/gtk.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/eventfilter.h>
#include <wx/gauge.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include "CMainFrame.h"
#include "CVelmoraApp.h"
#include "CVelmoraDoc.h"
#include "OvChildProcess.h"
#include "OvExternalToolDialog.h"
#include "OvMeshFilerWithTool.h"
#include "OvMeshObjFiler.h"
#include "OvPath.h"
#include "OvRunProgram.h"
#include "OvTestFolder.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Lets the "Processing file" dialog show (and can act on it once it runs);
// answers every message box with OK and records it as "<icon>: <message>".
class ToolDialogHook : public wxModalDialogHook
{
public:
    int shown = 0;
    int dismissed = 0;
    Strings boxes;
    std::function<void(OvExternalToolDialog*)> whileShown;
    std::function<void(OvExternalToolDialog*)> beforeShown;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            const long style = box->GetMessageDialogStyle();
            boxes.push_back(std::string((style & wxICON_ERROR) ? "error" : "other") + ": " +
                            box->GetMessage().utf8_string());
            return wxID_OK;
        }
        auto* progress = dynamic_cast<OvExternalToolDialog*>(dialog);
        if (progress == nullptr)
            return wxID_CANCEL;
        ++shown;
        EXPECT_EQ(progress->GetTitle(), "Processing file");
        EXPECT_EQ(progress->FindWindow(1001), progress->Gauge());
        auto* cancel = dynamic_cast<wxButton*>(progress->FindWindow(wxID_CANCEL));
        EXPECT_TRUE(cancel != nullptr && cancel->GetLabel() == "Cancel");
        if (beforeShown)
            beforeShown(progress);
        if (whileShown)
            progress->CallAfter([this, progress] { whileShown(progress); });
        return wxID_NONE; // show it for real
    }
    void Exit(wxDialog* dialog) override
    {
        if (dynamic_cast<OvExternalToolDialog*>(dialog))
            ++dismissed;
    }
};

class ToolDialogGuiTest : public testing::Test
{
protected:
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1);
        hook.Register();
        tempBefore = TempFolderEntries();
    }
    void TearDown() override
    {
        if (CMainFrame* frame = CMainFrame::Get()) {
            frame->Close(true);
            for (int i = 0; i < 3; ++i) {
                wxTheApp->ProcessPendingEvents();
                wxTheApp->ProcessIdle();
            }
        }
        hook.Unregister();
    }

    OvTestFolder temp;
    ToolDialogHook hook;
    std::set<std::string> tempBefore;
};

TEST_F(ToolDialogGuiTest, TheDialogEndsWithTheToolOrCancelsIt)
{
    const std::string quick = WriteScript(temp, "quick", "exit 0\n");
    const std::string sleeper = WriteScript(temp, "sleeper", "exec sleep 30\n");
    const struct
    {
        const char* name;
        std::string tool;
        std::function<void(OvExternalToolDialog*)> action;
        bool counts;
    } cases[] = {
        {"ends by itself", quick, nullptr, true},
        // With VELMORA_SCREENSHOTS naming a folder, a picture of the dialog is kept there.
        {"Cancel after a look", sleeper,
         [](OvExternalToolDialog* dialog) {
             if (const char* folder = std::getenv("VELMORA_SCREENSHOTS")) {
                 for (int i = 0; i < 20; ++i) {
                     wxYield();
                     wxMilliSleep(10);
                 }
                 const std::string command = std::string("import -window root '") + folder + "/processing-file.png'";
                 EXPECT_EQ(std::system(command.c_str()), 0) << command;
             }
             dialog->Close();
         },
         false},
        {"Cancel button", sleeper,
         [](OvExternalToolDialog* dialog) {
             wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
             click.SetEventObject(dialog->FindWindow(wxID_CANCEL));
             dialog->FindWindow(wxID_CANCEL)->ProcessWindowEvent(click);
         },
         false},
        {"Escape", sleeper,
         [](OvExternalToolDialog* dialog) {
             wxKeyEvent escape(wxEVT_CHAR_HOOK);
             escape.m_keyCode = WXK_ESCAPE;
             escape.SetEventObject(dialog);
             dialog->ProcessWindowEvent(escape);
         },
         false},
        {"close box", sleeper, [](OvExternalToolDialog* dialog) { dialog->Close(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hook.shown = hook.dismissed = 0;
        hook.whileShown = c.action;
        OvChildProcess process;
        ASSERT_EQ(process.Start(c.tool, {c.tool}, temp.path), 0);
        OvMeshExternalToolAsyncReactor reactor;
        reactor.SetProgressView(ShowToolProgress);
        int termSignal = -1;
        EXPECT_EQ(reactor.Run(std::move(process), true,
                              [&termSignal](const OvChildProcess& ended) { termSignal = ended.TermSignal(); }),
                  c.counts);
        reactor.WaitForCancelledRuns();
        // Cancel asks first: the sleeping tool ends on SIGTERM.
        EXPECT_EQ(termSignal, c.counts ? -1 : SIGTERM);
        EXPECT_EQ(hook.shown, 1);
        EXPECT_EQ(hook.dismissed, 1);
        ExpectNoChildLeft();
    }
}

TEST_F(ToolDialogGuiTest, CancelledExportKeepsTheEarlierFile)
{
    // A pretend program with a slow tool beside it.
    fs::create_directories(temp / "app");
    WriteScript(temp, "app/FakeSlow", "out=\"${2#/ovo:}\"\necho partial > \"$out\"\nexec sleep 30\n");
    const std::string target = temp / "part.igs";
    WriteFileBytes(target, "earlier");
    hook.whileShown = [](OvExternalToolDialog* dialog) { dialog->Close(); };
    OvMeshObjFiler objFiler;
    OvMeshExternalToolAsyncReactor reactor;
    reactor.SetProgressView(ShowToolProgress);
    OvMeshFilerWithTool filer(temp / "app/Velmora", &objFiler, "FakeSlow", &reactor);
    OvMesh3d mesh;
    mesh.AddTriangle({{OvPoint3d {0, 0, 0}, OvPoint3d {1, 0, 0}, OvPoint3d {0, 1, 0}}});
    EXPECT_FALSE(filer.WriteMesh(mesh, target));
    reactor.WaitForCancelledRuns();
    EXPECT_EQ(ReadFileBytes(target), "earlier");
    EXPECT_EQ(temp.Entries(), (Strings {"app", "part.igs"}));
    EXPECT_EQ(TempFolderEntries(), tempBefore);
    ExpectNoChildLeft();
}

TEST_F(ToolDialogGuiTest, TheProgramOpensAndSavesThroughTheRealTools)
{
    // A STEP file made by Brenthal itself from two tetrahedra in two groups.
    const std::string source = temp / "source.obj";
    WriteFileBytes(source,
                   "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nv 3 0 0\nv 4 0 0\nv 3 1 0\nv 3 0 1\n"
                   "g first\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n"
                   "g second\nf 5 7 6\nf 5 6 8\nf 5 8 7\nf 6 7 8\n");
    const std::string step = temp / "part.stp";
    {
        OvChildProcess brenthal;
        ASSERT_EQ(brenthal.Start(OV_TEST_BRENTHAL, {OV_TEST_BRENTHAL, "/ovi:" + source, "/ovo:" + step, "/ovx:xyz"},
                                 temp.path),
                  0);
        brenthal.Reap();
        ASSERT_TRUE(fs::exists(step));
    }

    auto& app = *static_cast<CVelmoraApp*>(wxTheApp);
    app.SetServices(CreateProgramServices());
    ASSERT_TRUE(app.InitInstance({"Velmora", step}));
    CVelmoraDoc& doc = *app.Document();
    EXPECT_EQ(hook.shown, 1);
    EXPECT_EQ(hook.dismissed, 1);
    EXPECT_EQ(doc.m_model.mesh.FacetCount(), 8u);
    EXPECT_FALSE(doc.m_model.GroupNames().empty());

    const struct
    {
        std::string name, header;
    } saves[] = {{"copy.igs", ""}, {"copy.brep", "DBRep_DrawableShape"}};
    for (const auto& save : saves) {
        SCOPED_TRACE(save.name);
        hook.shown = hook.dismissed = 0;
        EXPECT_TRUE(doc.OnSaveDocument(temp / save.name));
        EXPECT_EQ(hook.shown, 1);
        EXPECT_EQ(hook.dismissed, 1);
        const std::string text = ReadFileBytes(temp / save.name);
        if (save.header.empty())
            EXPECT_EQ(text.substr(72, 1), "S"); // IGES: 80-column records, the first a start record
        else
            EXPECT_EQ(text.find(save.header), 0u);
    }
    // The saved IGES file opens again with every triangle.
    hook.shown = 0;
    EXPECT_TRUE(doc.OnOpenDocument(temp / "copy.igs"));
    EXPECT_EQ(hook.shown, 1);
    EXPECT_EQ(doc.m_model.mesh.FacetCount(), 8u);

    // Quillet has no SketchUp backend here: the save and the open fail with a
    // message that says so, the earlier file stays and so does the model.
    const std::string sketch = temp / "model.skp";
    WriteFileBytes(sketch, "earlier");
    EXPECT_FALSE(doc.OnSaveDocument(sketch));
    EXPECT_FALSE(doc.OnOpenDocument(sketch));
    EXPECT_EQ(hook.boxes,
              (Strings {"error: SketchUp files can't be saved on this system.",
                        "error: SketchUp files can't be opened on this system."}));
    EXPECT_EQ(ReadFileBytes(sketch), "earlier");
    EXPECT_EQ(doc.m_model.mesh.FacetCount(), 8u);

    EXPECT_EQ(temp.Entries(), (Strings {"config", "copy.brep", "copy.igs", "model.skp", "part.stp", "source.obj"}));
    EXPECT_EQ(TempFolderEntries(), tempBefore);
    ExpectNoChildLeft();
}

// A loaded machine as the dialog's loop sees it: each step of the bar comes
// late, when its timer is already due again. The load lasts for a number of
// steps.
class SlowPulses : public wxEventFilter
{
public:
    explicit SlowPulses(int loadedSteps) : loaded(loadedSteps) { wxEvtHandler::AddFilter(this); }
    ~SlowPulses() override { wxEvtHandler::RemoveFilter(this); }
    SlowPulses(const SlowPulses&) = delete;
    SlowPulses& operator=(const SlowPulses&) = delete;

    int steps = 0;
    // Made once five steps have followed the slow ones, for a tool that waits
    // for it: how long the steps take depends on the machine's load.
    std::string enoughMark;
    bool Loaded() const { return steps > 0 && steps <= loaded; }

    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_TIMER && dynamic_cast<OvExternalToolDialog*>(event.GetEventObject())) {
            if (++steps <= loaded)
                wxMilliSleep(30);
            else if (steps == loaded + 5 && !enoughMark.empty())
                WriteFileBytes(enoughMark, "");
        }
        return Event_Skip;
    }

private:
    const int loaded;
};

// When the toolkit draws a widget: the first time, and how often while the
// machine is loaded.
struct DrawCount
{
    const SlowPulses* pulses = nullptr;
    int stepsBeforeFirst = -1;
    int whileLoaded = 0;

    static gboolean OnDraw(GtkWidget*, cairo_t*, gpointer data)
    {
        auto* self = static_cast<DrawCount*>(data);
        if (self->stepsBeforeFirst < 0)
            self->stepsBeforeFirst = self->pulses->steps;
        if (self->pulses->Loaded())
            ++self->whileLoaded;
        return FALSE;
    }
};

TEST_F(ToolDialogGuiTest, TheDialogIsDrawnAllAlongOnALoadedMachine)
{
    // The tool runs until the dialog has taken its thirty late steps and five
    // more (30 s at most).
    const std::string tool =
        WriteScript(temp, "slow", "for i in $(seq 600); do [ -e enough ] && exit 0; sleep 0.05; done\n");
    SlowPulses pulses(30);
    pulses.enoughMark = temp / "enough";
    DrawCount bar {&pulses}, button {&pulses};
    hook.beforeShown = [&](OvExternalToolDialog* dialog) {
        g_signal_connect(dialog->Gauge()->GetHandle(), "draw", G_CALLBACK(DrawCount::OnDraw), &bar);
        g_signal_connect(dialog->FindWindow(wxID_CANCEL)->GetHandle(), "draw", G_CALLBACK(DrawCount::OnDraw), &button);
    };
    OvChildProcess process;
    ASSERT_EQ(process.Start(tool, {tool}, temp.path), 0);
    OvMeshExternalToolAsyncReactor reactor;
    reactor.SetProgressView(ShowToolProgress);
    EXPECT_TRUE(reactor.Run(std::move(process), true, nullptr));
    EXPECT_EQ(hook.shown, 1);
    // The bar and the button are drawn within the first steps, and the bar's
    // steps show while the load lasts: the steps never crowd out drawing.
    EXPECT_GE(bar.stepsBeforeFirst, 0);
    EXPECT_LE(bar.stepsBeforeFirst, 3);
    EXPECT_GE(button.stepsBeforeFirst, 0);
    EXPECT_LE(button.stepsBeforeFirst, 3);
    EXPECT_GE(bar.whileLoaded, 10);
    EXPECT_GT(pulses.steps, 30);
    ExpectNoChildLeft();
}

} // namespace
