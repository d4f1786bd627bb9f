// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "CVelmoraDoc.h"
#include "OvInChild.h"
#include "OvParallel.h"
#include "OvReadAhead.h"
#include "OvTestFolder.h"
#include "OvViewerFakes.h"

namespace {

using Events = std::vector<std::string>;

// Each test gets a document over fake filers that report to a recording host, plus its own
// temporary folder. Members initialise in declaration order, so the three Add calls run after doc
// has been constructed over filers. The sat filer's first flag is false, and the WriteOnlyFormat
// case expects "Invalid file format." when opening a.sat. The obj filer's third flag is true and
// the stl filer's is false, and only obj receives WriteGroups in the save test.
class DocumentTest : public testing::Test
{
protected:
    FakeFilerSource filers;
    RecordingHost host;
    OvTestFolder temp;
    CVelmoraDoc doc {filers, &host};
    FakeFiler& obj = filers.Add("Alias Wavefront Object", {"obj"}, true, true, true);
    FakeFiler& stl = filers.Add("Lithography", {"stl"}, true, true, false);
    FakeFiler& sat = filers.Add("Standard ACIS Text", {"sat"}, false, true, false);

    // Writes the single byte "x" to name inside the temporary folder and returns the full path, so
    // each open is given a file that exists.
    std::string Existing(const std::string& name)
    {
        std::string path = temp / name;
        WriteFileBytes(path, "x");
        return path;
    }
};

// Accepts a colour only when each of the three low bytes is at most 254 and the top byte is zero.
// For example, 0x00FEFEFE passes, 0x00FF0000 fails on bits 16 to 23, and 0x01000000 fails on the
// top byte.
bool ChannelsBelow255(OvColour c)
{
    return (c & 0xFF) <= 254 && ((c >> 8) & 0xFF) <= 254 && ((c >> 16) & 0xFF) <= 254 && (c >> 24) == 0;
}

// Draws 2000 colours so that a single 255 channel or a set top byte has many chances to show up.
TEST(RandomColourTest, EveryChannelAtMost254AndTopByteZero)
{
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(ChannelsBelow255(RandomColour()));
}

// The groups come back sorted without regard to case: wheel, Body, axle becomes axle, Body, wheel.
// The first of them, axle, takes the model's own colour. Only the last extension is stripped from
// the name, so car.final.obj gives car.final.
TEST_F(DocumentTest, OpenWithGroupsNamesAndColoursTheModel)
{
    obj.groupNames = {"wheel", "Body", "axle"};
    ASSERT_TRUE(doc.OnOpenDocument(Existing("car.final.obj")));

    EXPECT_EQ(obj.calls, Events {"ReadGroups"});
    EXPECT_EQ(doc.m_model.Name(), "car.final");
    EXPECT_EQ(doc.m_model.GroupNames(), (Events {"axle", "Body", "wheel"}));
    EXPECT_TRUE(ChannelsBelow255(doc.m_model.colour));
    EXPECT_EQ(doc.m_model.GroupColour("axle"), doc.m_model.colour);
    for (const char* other : {"Body", "wheel"})
        EXPECT_TRUE(ChannelsBelow255(doc.m_model.GroupColour(other))) << other;
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(host.messages.empty());
    // The pane is rebuilt once, with the groups, under the wait cursor.
    EXPECT_EQ(host.events, (Events {"wait", "rebuild", "endwait"}));
}

// The extension is matched with its case ignored, so part.STL finds the stl filer. That filer
// reads the whole mesh, and the fake yields one facet and no groups.
TEST_F(DocumentTest, OpenWithoutGroupsReadsTheWholeMesh)
{
    ASSERT_TRUE(doc.OnOpenDocument(Existing("part.STL")));
    EXPECT_EQ(stl.calls, Events {"ReadMesh"});
    EXPECT_EQ(doc.m_model.mesh.FacetCount(), 1u);
    EXPECT_TRUE(doc.m_model.groups.empty());
    EXPECT_EQ(doc.m_model.Name(), "part");
}

// One failing open: the case name used for test naming, what the obj fake does, the file opened,
// and the host messages expected.
struct FailedOpenCase
{
    const char* name;
    FakeOutcome outcome;
    const char* fileName;
    std::vector<std::string> messages;
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const FailedOpenCase& c, std::ostream* out)
{
    *out << c.name;
}

class FailedOpenTest : public DocumentTest, public testing::WithParamInterface<FailedOpenCase>
{};

// The earlier model has two groups of one facet each, 2 facets in all. It has its own colours and
// a selected group, and every one of these is checked again after the failed open.
TEST_P(FailedOpenTest, KeepsTheDocumentAsItWas)
{
    const FailedOpenCase& c = GetParam();
    // A model from an earlier open is on show, one group of it selected.
    obj.groupNames = {"old", "other"};
    ASSERT_TRUE(doc.OnOpenDocument(Existing("old.obj")));
    doc.m_bWholeModel = false;
    doc.m_strSelectedGroup = "old";
    const OvColour colour = doc.m_model.colour;
    const OvColour otherColour = doc.m_model.GroupColour("other");
    host.Clear();

    obj.outcome = c.outcome;
    obj.groupNames = {"new"};
    // For notes.txt, README and a.sat no filer can read the file, so these cases fail before the
    // obj fake's outcome matters.
    EXPECT_FALSE(doc.OnOpenDocument(Existing(c.fileName)));

    EXPECT_EQ(host.messages, c.messages);
    EXPECT_EQ(doc.m_model.mesh.FacetCount(), 2u);
    EXPECT_EQ(doc.m_model.GroupNames(), (Events {"old", "other"}));
    EXPECT_EQ(doc.m_model.GroupMesh("other")->FacetCount(), 1u);
    EXPECT_EQ(doc.m_model.Name(), "old");
    EXPECT_EQ(doc.m_model.colour, colour);
    EXPECT_EQ(doc.m_model.GroupColour("other"), otherColour);
    EXPECT_FALSE(doc.m_bWholeModel);
    EXPECT_EQ(doc.GetSelectedGroupName(), "old");
    // Neither the views nor the pane have anything new to show; the box comes
    // after the wait cursor has gone.
    const Events shown = c.messages.empty() ? Events {"wait", "endwait"} : Events {"wait", "endwait", "message"};
    EXPECT_EQ(host.events, shown);
}

// The generator uses each case's name as the test suffix. gtest needs these suffixes to be unique
// and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, FailedOpenTest,
    testing::Values(FailedOpenCase {"Throws", FakeOutcome::Throw, "a.obj", {"error: Damaged file. (Line:7)"}},
                    // A cancelled tool: no message.
                    FailedOpenCase {"ReturnsFalse", FakeOutcome::ReturnFalse, "a.obj", {}},
                    FailedOpenCase {"OutOfMemory", FakeOutcome::OutOfMemory, "a.obj", {"error: Out of memory."}},
                    FailedOpenCase {"InvalidArgument", FakeOutcome::InvalidArgument, "a.obj", {"error: bad argument"}},
                    FailedOpenCase {
                        "UnknownExtension", FakeOutcome::Succeed, "notes.txt", {"error: Invalid file format."}},
                    FailedOpenCase {"NoExtension", FakeOutcome::Succeed, "README", {"error: Invalid file format."}},
                    FailedOpenCase {"WriteOnlyFormat", FakeOutcome::Succeed, "a.sat", {"error: Invalid file format."}}),
    [](const testing::TestParamInfo<FailedOpenCase>& info) { return std::string(info.param.name); });

// Three cases are checked. A grouped model saved as obj goes through WriteGroups. An ungrouped
// model saved as obj goes through WriteMesh. A grouped model saved as stl also goes through
// WriteMesh, because that filer does not write groups. The fake's file content records which call
// ran and what it counted.
TEST_F(DocumentTest, SaveWritesGroupsOnlyWhenTheModelHasThemAndTheFormatKnowsThem)
{
    struct Case
    {
        std::vector<std::string> groups;
        const char* target;
        FakeFiler* filer;
        const char* call;
        const char* content;
    };
    const Case cases[] = {
        {{"a", "b"}, "out.obj", &obj, "WriteGroups", "groups 2"},
        {{}, "out2.obj", &obj, "WriteMesh", "facets 1"},
        {{"a", "b"}, "out.stl", &stl, "WriteMesh", "facets 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        obj.groupNames = c.groups;
        // Opening in.stl yields a model without groups. Opening in.obj yields one group per entry
        // in groupNames, one facet each, hence "facets 2".
        ASSERT_TRUE(doc.OnOpenDocument(Existing(c.groups.empty() ? "in.stl" : "in.obj")));
        // Clearing the calls leaves only the save's own call to compare.
        c.filer->calls.clear();
        const std::string target = temp / c.target;
        EXPECT_TRUE(doc.OnSaveDocument(target));
        EXPECT_EQ(c.filer->calls, Events {c.call});
        EXPECT_EQ(ReadFileBytes(target), c.content);
    }
}

TEST_F(DocumentTest, FailedSaveKeepsTheEarlierFileAndLeavesNoTemporaryFile)
{
    struct Case
    {
        FakeOutcome outcome;
        const char* message;
    };
    const Case cases[] = {
        {FakeOutcome::Throw, "error: Damaged file. (Line:7)"},
        // A library that refused to write, unlike a cancelled tool, is an error.
        {FakeOutcome::ReturnFalse, "error: Can not write to file."},
        {FakeOutcome::OutOfMemory, "error: Out of memory."},
    };
    ASSERT_TRUE(doc.OnOpenDocument(Existing("in.stl")));
    const std::string target = temp / "keep.stl";
    WriteFileBytes(target, "the user's earlier file");
    // A listing that stays equal to this one shows that no temporary file or partial copy was left
    // next to the target.
    const std::vector<std::string> before = temp.Entries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        host.Clear();
        stl.outcome = c.outcome;
        EXPECT_FALSE(doc.OnSaveDocument(target));
        EXPECT_EQ(host.messages, Events {c.message});
        EXPECT_EQ(ReadFileBytes(target), "the user's earlier file");
        EXPECT_EQ(temp.Entries(), before);
    }
    // A new target that fails leaves nothing behind either.
    EXPECT_FALSE(doc.OnSaveDocument(temp / "new.stl"));
    // stl.outcome is still OutOfMemory from the loop's last case, so the save to new.stl also
    // failed. The unchanged listing shows it created nothing.
    EXPECT_EQ(temp.Entries(), before);
}

TEST_F(DocumentTest, CancelledToolSaveShowsNoMessageAndKeepsTheEarlierFile)
{
    ASSERT_TRUE(doc.OnOpenDocument(Existing("in.stl")));
    const std::string target = temp / "keep.stl";
    WriteFileBytes(target, "the user's earlier file");
    const std::vector<std::string> before = temp.Entries();
    host.Clear();
    // With the filer marked cancellable, ReturnFalse counts as a cancel and shows no message. In
    // the previous test, the same outcome without this flag gave "Can not write to file."
    stl.cancellable = true;
    stl.outcome = FakeOutcome::ReturnFalse;
    EXPECT_FALSE(doc.OnSaveDocument(target));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(ReadFileBytes(target), "the user's earlier file");
    EXPECT_EQ(temp.Entries(), before);
    // A new target is not made either.
    EXPECT_FALSE(doc.OnSaveDocument(temp / "new.stl"));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(temp.Entries(), before);
}

TEST_F(DocumentTest, SaveReplacesAnEarlierFileAndKeepsItsMode)
{
    ASSERT_TRUE(doc.OnOpenDocument(Existing("in.stl")));
    const std::string target = temp / "out.stl";
    // The old content is longer than "facets 1". If the write left the file's tail in place, the
    // content check below would catch it.
    WriteFileBytes(target, "old content that is longer");
    std::filesystem::permissions(target, std::filesystem::perms(0640));
    ASSERT_TRUE(doc.OnSaveDocument(target));
    EXPECT_EQ(ReadFileBytes(target), "facets 1");
    EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0640));
    // Only the two files remain, so whatever the save used to replace out.stl is gone.
    EXPECT_EQ(temp.Entries(), (Events {"in.stl", "out.stl"}));
}

// As an ordinary user, a read-only file is refused before the filer writes
// anything (whatever the folder allows); a link stays a link.
TEST_F(DocumentTest, SaveRefusesAReadOnlyFileAndKeepsLinks)
{
    ASSERT_TRUE(doc.OnOpenDocument(Existing("in.stl")));
    // The folder is opened to everyone, so the refusal below can only come from the file's own
    // 0444 mode.
    std::filesystem::permissions(temp.path, std::filesystem::perms(0777));
    const std::string readOnly = temp / "read-only.stl";
    WriteFileBytes(readOnly, "the user's earlier file");
    std::filesystem::permissions(readOnly, std::filesystem::perms(0444));
    OvChildConditions nobody;
    nobody.asNobody = true;
    // The save runs in a child process as nobody. The child reports the result, the number of stl
    // calls and the last message as one string. "failed 0" means the filer was never called.
    const std::string outcome = RunInChild(nobody, [&] {
        host.Clear();
        stl.calls.clear();
        const bool saved = doc.OnSaveDocument(readOnly);
        return std::string(saved ? "saved" : "failed") + " " + std::to_string(stl.calls.size()) + " " +
            (host.messages.empty() ? std::string() : host.messages.back());
    });
    EXPECT_EQ(outcome, "failed 0 error: Can not write to file.");
    EXPECT_EQ(ReadFileBytes(readOnly), "the user's earlier file");

    const std::string real = Existing("real.stl");
    const std::string link = temp / "link.stl";
    // The link's target is relative. Saving through the link must write into real.stl and leave
    // the link itself in place.
    std::filesystem::create_symlink("real.stl", link);
    ASSERT_TRUE(doc.OnSaveDocument(link));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(real), "facets 1");
    EXPECT_EQ(temp.Entries(), (Events {"in.stl", "link.stl", "read-only.stl", "real.stl"}));
}

TEST_F(DocumentTest, SaveToAFolderThatCannotTakeFilesFails)
{
    // No model has been opened here. A folder that does not exist gives the write error, and an
    // unknown extension gives the format error.
    EXPECT_FALSE(doc.OnSaveDocument(temp / "missing/out.stl"));
    EXPECT_EQ(host.messages, Events {"error: Can not write to file."});
    EXPECT_FALSE(doc.OnSaveDocument(temp / "out.txt"));
    EXPECT_EQ(host.messages.back(), "error: Invalid file format.");
}

// Each case reopens the three groups. It sets Body as the current group and a selection, deletes
// one group, and checks the remaining groups and the selection. When no group is selected, the
// string car is set but never checked.
TEST_F(DocumentTest, DeleteGroupFollowsTheCaseRules)
{
    struct Case
    {
        const char* selected; // nullptr: the whole model
        const char* deleted;
        std::vector<std::string> groupsAfter;
        bool wholeModelAfter;
    };
    const Case cases[] = {
        {"Wheel", "Wheel", {"Axle", "Body"}, true}, // the selected group: back to the whole model
        {"Wheel", "Body", {"Axle", "Wheel"}, false}, // another group: selection kept
        {"Wheel", "WHEEL", {"Axle", "Body"}, false}, // removed by case-insensitive look-up, selection kept
        {"Wheel", "Door", {"Axle", "Body", "Wheel"}, false}, // no such group: nothing removed
        {nullptr, "Axle", {"Body", "Wheel"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted);
        obj.groupNames = {"Wheel", "Body", "Axle"};
        // The file is named after the deleted group only so that each case opens a different path.
        ASSERT_TRUE(doc.OnOpenDocument(Existing(std::string(c.deleted) + ".obj")));
        doc.m_model.currentGroup = doc.m_model.GroupMesh("Body");
        doc.m_bWholeModel = c.selected == nullptr;
        doc.m_strSelectedGroup = c.selected ? c.selected : "car";
        host.Clear();
        doc.DeleteGroup(c.deleted);
        EXPECT_EQ(doc.m_model.GroupNames(), c.groupsAfter);
        EXPECT_EQ(doc.m_bWholeModel, c.wholeModelAfter);
        if (!c.wholeModelAfter) {
            EXPECT_EQ(doc.GetSelectedGroupName(), c.selected);
        }
        // Once Body is gone, currentGroup must not still point at its old submesh.
        if (!doc.m_model.GroupMesh("Body")) {
            EXPECT_EQ(doc.m_model.currentGroup, nullptr);
        }
        // The pane removes its own item; the document only tells the views.
        EXPECT_EQ(host.events, (Events {"wait", "hint1", "endwait"}));
    }
}

// From the table, merging is enabled only with two or more groups. Splitting is enabled only when
// the mesh has facets and there are fewer than two groups.
TEST_F(DocumentTest, MergeAndSplitEnabling)
{
    struct Case
    {
        std::vector<std::string> groups;
        bool meshHasFacets;
        bool merge, split;
    };
    const Case cases[] = {
        {{}, false, false, false},
        {{}, true, false, true},
        {{"a"}, true, false, true},
        {{"a", "b"}, true, true, false},
        {{"a", "b", "c"}, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.groups.size() << " groups, facets " << c.meshHasFacets);
        // Empties the model between cases. Group then adds each name as an empty group.
        doc.DeleteContents();
        if (c.meshHasFacets)
            doc.m_model.mesh.AddTriangle({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
        for (const std::string& g : c.groups)
            doc.m_model.Group(g);
        EXPECT_EQ(doc.CanMergeShells(), c.merge);
        EXPECT_EQ(doc.CanSplitShells(), c.split);
    }
}

// Merging keeps both facets but drops the groups, the current group and the selection. The pane is
// rebuilt and the views get hint 1.
TEST_F(DocumentTest, MergeShellsDropsTheGroupsAndSelectsTheWholeModel)
{
    obj.groupNames = {"a", "b"};
    ASSERT_TRUE(doc.OnOpenDocument(Existing("m.obj")));
    doc.m_model.currentGroup = doc.m_model.GroupMesh("a");
    doc.m_bWholeModel = false;
    doc.m_strSelectedGroup = "a";
    host.Clear();
    doc.OnEditMergeShells();
    EXPECT_TRUE(doc.m_model.groups.empty());
    EXPECT_EQ(doc.m_model.currentGroup, nullptr);
    EXPECT_EQ(doc.m_model.mesh.FacetCount(), 2u);
    EXPECT_TRUE(doc.m_bWholeModel);
    EXPECT_EQ(doc.GetSelectedGroupName(), "");
    EXPECT_EQ(host.events, (Events {"wait", "rebuild", "hint1", "endwait"}));
}

// a is added last but sorts first without regard to case, so it alone takes the model colour
// 0x123456.
TEST_F(DocumentTest, RecolourGivesTheFirstGroupTheModelColour)
{
    doc.m_model.colour = 0x123456;
    for (const char* name : {"c", "B", "a"})
        doc.m_model.Group(name);
    doc.RecolourGroups();
    EXPECT_EQ(doc.m_model.GroupColour("a"), 0x123456u);
    EXPECT_TRUE(ChannelsBelow255(doc.m_model.GroupColour("B")));
    EXPECT_TRUE(ChannelsBelow255(doc.m_model.GroupColour("c")));
}

// Reading ahead

TEST_F(DocumentTest, TheDocumentShowsTheModelReadOnAnotherThread)
{
    obj.groupNames = {"wheel", "Body"};
    const std::string path = Existing("car.obj");
    // The read-ahead object starts reading path on another thread. Holds is true until the open
    // takes the model over, and false afterwards.
    OvReadAhead ahead(filers, path);
    EXPECT_TRUE(ahead.Holds(path));
    ASSERT_TRUE(doc.OnOpenDocument(path, &ahead));
    EXPECT_FALSE(ahead.Holds(path));

    // Read once, and not on the thread that opened the file.
    EXPECT_EQ(obj.calls, Events {"ReadGroups"});
    // The fake records the thread of each read. Exactly one read is recorded, and it ran off the
    // test's thread.
    ASSERT_EQ(obj.readThreads.size(), 1u);
    EXPECT_NE(obj.readThreads[0], std::this_thread::get_id());
    // Shown as an open that reads the file itself shows it.
    EXPECT_EQ(doc.m_model.Name(), "car");
    EXPECT_EQ(doc.m_model.GroupNames(), (Events {"Body", "wheel"}));
    EXPECT_EQ(doc.m_model.GroupColour("Body"), doc.m_model.colour);
    EXPECT_EQ(doc.m_model.mesh.FacetCount(), 2u);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.events, (Events {"wait", "rebuild", "endwait"}));
}

struct FailedReadCase
{
    const char* name;
    FakeOutcome outcome;
};

class FailedReadAheadTest : public DocumentTest, public testing::WithParamInterface<FailedReadCase>
{};

// A second document opens the same file directly. The read-ahead open must produce the same
// messages and host events and keep the old stl model.
TEST_P(FailedReadAheadTest, FailsAsAReadAtTheOpenFails)
{
    // A model from an earlier open is on show.
    stl.outcome = FakeOutcome::Succeed;
    ASSERT_TRUE(doc.OnOpenDocument(Existing("old.stl")));
    const OvColour colour = doc.m_model.colour;
    host.Clear();

    obj.outcome = GetParam().outcome;
    const std::string path = Existing("new.obj");
    RecordingHost directHost;
    CVelmoraDoc direct {filers, &directHost};
    EXPECT_FALSE(direct.OnOpenDocument(path));

    // This read-ahead is built after the outcome has been set, so its read on the other thread
    // fails the same way.
    OvReadAhead ahead(filers, path);
    EXPECT_FALSE(doc.OnOpenDocument(path, &ahead));
    EXPECT_EQ(host.messages, directHost.messages);
    EXPECT_EQ(host.events, directHost.events);
    EXPECT_EQ(doc.m_model.Name(), "old");
    EXPECT_EQ(doc.m_model.mesh.FacetCount(), 1u);
    EXPECT_EQ(doc.m_model.colour, colour);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, FailedReadAheadTest,
                         testing::Values(FailedReadCase {"Throws", FakeOutcome::Throw},
                                         FailedReadCase {"ReturnsFalse", FakeOutcome::ReturnFalse},
                                         FailedReadCase {"OutOfMemory", FakeOutcome::OutOfMemory},
                                         FailedReadCase {"InvalidArgument", FakeOutcome::InvalidArgument}),
                         [](const testing::TestParamInfo<FailedReadCase>& info) {
                             return std::string(info.param.name);
                         });

// In none of these cases does the read-ahead hold the opened path. The causes are a cancellable
// tool filer, a different file, a file with no filer, and a thread budget of zero. The open then
// reads on the calling thread itself.
TEST_F(DocumentTest, ToolFilesAndOtherFilesAreReadWhenOpened)
{
    // A tool's read shows its progress dialog, which only the UI thread may.
    FakeFiler& step = filers.Add("STEP (through a tool)", {"stp"}, true, false, false);
    step.cancellable = true;
    struct Case
    {
        const char* name;
        std::string aheadPath;
        std::string openPath;
        FakeFiler* filer;
        // The default is the current limit, so setting it in the first three cases changes
        // nothing.
        size_t threadBudget = OvThreadBudgetLimit();
    };
    const Case cases[] = {
        {"tool filer", Existing("part.stp"), Existing("part.stp"), &step},
        {"another file", Existing("ahead.obj"), Existing("other.stl"), &stl},
        {"no filer", Existing("notes.txt"), Existing("part.stl"), &stl},
        {"no thread free in the process's budget", Existing("part.stl"), Existing("part.stl"), &stl, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The limit is changed only while the read-ahead is constructed and is restored straight
        // away, so the open and later tests see the earlier budget.
        const size_t earlier = OvSetThreadBudgetLimit(c.threadBudget);
        OvReadAhead ahead(filers, c.aheadPath);
        OvSetThreadBudgetLimit(earlier);
        // Holds is checked against openPath, which differs from aheadPath in the second and third
        // cases.
        EXPECT_FALSE(ahead.Holds(c.openPath));
        c.filer->readThreads.clear();
        ASSERT_TRUE(doc.OnOpenDocument(c.openPath, &ahead));
        ASSERT_EQ(c.filer->readThreads.size(), 1u);
        // Exactly one read is recorded, on the test's own thread, so the read-ahead did not read
        // this file.
        EXPECT_EQ(c.filer->readThreads[0], std::this_thread::get_id());
    }
}

} // namespace
