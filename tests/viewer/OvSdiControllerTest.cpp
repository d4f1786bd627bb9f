// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "CKestranoDocManager.h"
#include "CVelmoraDoc.h"
#include "OvSdiController.h"
#include "OvViewerFakes.h"
#include "OvTestFolder.h"

namespace {

using Strings = std::vector<std::string>;

// controller is declared last, so doc, prompt and profile already exist when it takes them. The
// profile is shared, so any other controller built on it sees the same recent-files list.
class ControllerTest : public testing::Test
{
protected:
    FakeFilerSource filers;
    FakeFiler& obj = filers.Add("Alias Wavefront Object", {"obj"}, true, true, true);
    RecordingHost host;
    MemoryProfile profile;
    ScriptedDialogFactory dialogs {filers, &profile};
    CKestranoDocManager prompt {filers, dialogs, &host};
    CVelmoraDoc doc {filers, &host};
    OvTestFolder temp;
    OvSdiController controller {doc, prompt, &profile};

    std::string Existing(const std::string& name)
    {
        std::string path = temp / name;
        WriteFileBytes(path, "x");
        return path;
    }
};

TEST_F(ControllerTest, OpenTitlesTheDocumentByItsFile)
{
    obj.groupNames = {"g"};
    const std::string path = Existing("spider.obj");
    dialogs.script = DialogScript {{path}};
    ASSERT_TRUE(controller.OnFileOpen());
    EXPECT_EQ(doc.GetPathName(), path);
    EXPECT_EQ(doc.GetTitle(), "spider.obj");
    EXPECT_EQ(host.title, "spider.obj");
    // The views' initial update comes last, under the wait cursor.
    ASSERT_GE(host.events.size(), 3u);
    // Of the host's events, the last three must be the views' initial update inside the wait
    // cursor.
    EXPECT_EQ(Strings(host.events.end() - 3, host.events.end()), (Strings {"wait", "initial", "endwait"}));
    EXPECT_EQ(controller.RecentFiles().Entries(), Strings {path});
}

TEST_F(ControllerTest, OpeningTheDocumentsOwnPathReadsNothing)
{
    obj.groupNames = {"a", "b"};
    const std::string path = Existing("m.obj");
    ASSERT_TRUE(controller.OpenDocumentFile(path));
    doc.OnEditMergeShells();
    obj.calls.clear();
    // The "/./" spelling names the same file, so the open succeeds without reading. The empty
    // group list left by merging shells stays, which shows the model was not read again.
    EXPECT_TRUE(controller.OpenDocumentFile(temp.path + "/./m.obj"));
    EXPECT_TRUE(obj.calls.empty());
    EXPECT_TRUE(doc.m_model.groups.empty()); // the edit stays
}

TEST_F(ControllerTest, FailedOpenKeepsTheDocumentItsPathAndTitle)
{
    for (FakeOutcome outcome : {FakeOutcome::Throw, FakeOutcome::ReturnFalse}) {
        SCOPED_TRACE(static_cast<int>(outcome));
        obj.outcome = FakeOutcome::Succeed;
        obj.groupNames = {"g", "h"};
        // Each round uses a different good file. The document still holds the first round's path
        // after the failed open, and opening that own path again would read nothing.
        const std::string good = Existing(outcome == FakeOutcome::Throw ? "good.obj" : "fine.obj");
        ASSERT_TRUE(controller.OpenDocumentFile(good));
        host.Clear();
        obj.outcome = outcome;
        EXPECT_FALSE(controller.OpenDocumentFile(Existing("bad.obj")));
        EXPECT_EQ(doc.GetTitle(), std::filesystem::path(good).filename().string());
        EXPECT_EQ(host.title, doc.GetTitle());
        EXPECT_EQ(doc.GetPathName(), good);
        EXPECT_EQ(doc.m_model.Name(), std::filesystem::path(good).stem().string());
        EXPECT_EQ(doc.m_model.mesh.FacetCount(), 2u);
        // The views keep what they show: no hint, no initial update, no rebuild.
        EXPECT_EQ(std::count_if(host.events.begin(), host.events.end(),
                                [](const std::string& event) { return event != "wait" && event != "endwait"; }),
                  outcome == FakeOutcome::Throw ? 1 : 0); // the error box
        EXPECT_EQ(controller.RecentFiles().Entries().front(), good);
    }
}

TEST_F(ControllerTest, RecentFilesKeepFourNewestFirstAndDropFailures)
{
    Strings paths;
    for (const char* name : {"1.obj", "2.obj", "3.obj", "4.obj", "5.obj"}) {
        paths.push_back(Existing(name));
        ASSERT_TRUE(controller.OpenDocumentFile(paths.back()));
    }
    ASSERT_TRUE(controller.OpenDocumentFile(paths[2]));
    // Reopening the third file moves it to the front. The list keeps four, so the first file, the
    // oldest, is dropped: 3, 5, 4, 2.
    EXPECT_EQ(controller.RecentFiles().Entries(), (Strings {paths[2], paths[4], paths[3], paths[1]}));

    // The list outlives the program.
    OvSdiController later(doc, prompt, &profile);
    EXPECT_EQ(later.RecentFiles().Entries(), controller.RecentFiles().Entries());

    obj.outcome = FakeOutcome::Throw;
    // Index 1 is the second entry, the fifth file. Its failed open removes it from the list, and
    // the profile keeps that removal for a later controller.
    EXPECT_FALSE(controller.OpenRecentFile(1));
    EXPECT_EQ(controller.RecentFiles().Entries(), (Strings {paths[2], paths[3], paths[1]}));
    OvSdiController afterFailure(doc, prompt, &profile);
    EXPECT_EQ(afterFailure.RecentFiles().Entries(), (Strings {paths[2], paths[3], paths[1]}));
}

TEST_F(ControllerTest, SaveCopyPromptsWithoutProposalAndKeepsTheTitle)
{
    obj.groupNames = {"g"};
    ASSERT_TRUE(controller.OpenDocumentFile(Existing("in.obj")));
    const std::string target = temp / "copy.obj";
    // The first answer cancels the dialog, so nothing is written. The fake writer puts "groups 1"
    // in the file for the single group.
    dialogs.script = DialogScript {{"", target}};
    EXPECT_FALSE(controller.SaveCopy()); // cancelled: nothing written
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(controller.SaveCopy());
    EXPECT_EQ(ReadFileBytes(target), "groups 1");
    // The copy changes neither the document's title nor its path.
    EXPECT_EQ(doc.GetTitle(), "in.obj");
    EXPECT_EQ(doc.GetPathName(), temp / "in.obj");
}

TEST_F(ControllerTest, NewEmptiesTheDocument)
{
    obj.groupNames = {"g"};
    ASSERT_TRUE(controller.OpenDocumentFile(Existing("in.obj")));
    host.Clear();
    controller.OnFileNew();
    EXPECT_EQ(doc.GetTitle(), "Untitled");
    EXPECT_EQ(doc.GetPathName(), "");
    EXPECT_TRUE(doc.m_model.groups.empty());
    // A new document is rebuilt and then given the initial update, with no wait cursor.
    EXPECT_EQ(host.events, (Strings {"rebuild", "initial"}));
}

TEST_F(ControllerTest, FailedStartUpOpenReportsFailure)
{
    obj.outcome = FakeOutcome::Throw;
    EXPECT_FALSE(controller.OpenAtStartUp(Existing("bad.obj")));
    // The error box carries the fake reader's message, and the failed file does not enter the
    // recent list.
    EXPECT_EQ(host.messages, Strings {"error: Damaged file. (Line:7)"});
    EXPECT_TRUE(controller.RecentFiles().Entries().empty());
}

} // namespace
