// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <thread>

#include "CVelmoraDoc.h"
#include "OvReadAhead.h"
#include "OvTestFolder.h"
#include "OvViewerFakes.h"

namespace {

using Events = std::vector<std::string>;

// The three formats differ in their flags. The step filer is the one a case marks cancellable.
// Existing writes a one-byte file, so each path really exists before it is read or opened.
class ReadAheadTest : public testing::Test
{
protected:
    FakeFilerSource filers;
    RecordingHost host;
    OvTestFolder temp;
    CVelmoraDoc doc {filers, &host};
    FakeFiler& obj = filers.Add("Alias Wavefront Object", {"obj"}, true, true, true);
    FakeFiler& stl = filers.Add("Lithography", {"stl"}, true, true, false);
    FakeFiler& step = filers.Add("STEP (through a tool)", {"stp"}, true, false, false);

    std::string Existing(const std::string& name)
    {
        std::string path = temp / name;
        WriteFileBytes(path, "x");
        return path;
    }
};

// The read-ahead starts reading when it is built and holds the result only for its own path.
// Opening that path takes the result, so Holds turns false afterwards.
TEST_F(ReadAheadTest, TheDocumentShowsTheModelReadOnAnotherThread)
{
    obj.groupNames = {"wheel", "Body"};
    const std::string path = Existing("car.obj");
    OvReadAhead ahead(filers, path);
    EXPECT_TRUE(ahead.Holds(path));
    ASSERT_TRUE(doc.OnOpenDocument(path, &ahead));
    EXPECT_FALSE(ahead.Holds(path));

    // Read once, and not on the thread that opened the file.
    EXPECT_EQ(obj.calls, Events {"ReadGroups"});
    // Exactly one read happened, on a thread other than the test's, so the open used the
    // read-ahead result and did not read the file again.
    ASSERT_EQ(obj.readThreads.size(), 1u);
    EXPECT_NE(obj.readThreads[0], std::this_thread::get_id());
    // Shown as an open that reads the file itself shows it.
    EXPECT_EQ(doc.m_model.Name(), "car");
    EXPECT_EQ(doc.m_model.GroupNames(), (Events {"Body", "wheel"}));
    EXPECT_EQ(doc.m_model.GroupColour("Body"), doc.m_model.colour);
    EXPECT_EQ(doc.m_model.mesh.FacetCount(), 2u);
    EXPECT_TRUE(host.messages.empty());
    // The result looks like a direct open: name from the file stem, groups in the model's order,
    // group colours equal to the model colour, no message, and only the wait cursor around one
    // rebuild.
    EXPECT_EQ(host.events, (Events {"wait", "rebuild", "endwait"}));
}

// The name is used as the suffix of the parameterised test's name. The outcome is the way the fake
// obj read fails.
struct FailedReadCase
{
    const char* name;
    FakeOutcome outcome;
};

class FailedReadAheadTest : public ReadAheadTest, public testing::WithParamInterface<FailedReadCase>
{};

// A second document with its own host opens the same file directly. The read-ahead open must fail
// with the same messages and host events, and it must leave the earlier model, its name, facets
// and colour on show.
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

    OvReadAhead ahead(filers, path);
    EXPECT_FALSE(doc.OnOpenDocument(path, &ahead));
    EXPECT_EQ(host.messages, directHost.messages);
    EXPECT_EQ(host.events, directHost.events);
    EXPECT_EQ(doc.m_model.Name(), "old");
    EXPECT_EQ(doc.m_model.mesh.FacetCount(), 1u);
    EXPECT_EQ(doc.m_model.colour, colour);
}

// The same comparison runs for a throwing read, a false return, running out of memory and an
// invalid argument.
INSTANTIATE_TEST_SUITE_P(Outcomes, FailedReadAheadTest,
                         testing::Values(FailedReadCase {"Throws", FakeOutcome::Throw},
                                         FailedReadCase {"ReturnsFalse", FakeOutcome::ReturnFalse},
                                         FailedReadCase {"OutOfMemory", FakeOutcome::OutOfMemory},
                                         FailedReadCase {"InvalidArgument", FakeOutcome::InvalidArgument}),
                         [](const testing::TestParamInfo<FailedReadCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ReadAheadTest, ToolFilesAndOtherFilesAreReadWhenOpened)
{
    // A tool's read shows its progress dialog, which only the UI thread may.
    step.cancellable = true;
    struct Case
    {
        const char* name;
        std::string aheadPath;
        std::string openPath;
        FakeFiler* filer;
    };
    // The read-ahead result is not used for a cancellable tool filer, for an open of a different
    // file, or for a read-ahead path that no filer reads. In each case the filer reads on the
    // test's own thread.
    const Case cases[] = {
        {"tool filer", Existing("part.stp"), Existing("part.stp"), &step},
        {"another file", Existing("ahead.obj"), Existing("other.stl"), &stl},
        {"no filer", Existing("notes.txt"), Existing("part.stl"), &stl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OvReadAhead ahead(filers, c.aheadPath);
        EXPECT_FALSE(ahead.Holds(c.openPath));
        // stl serves two cases, so its recorded threads are cleared and each case checks only its
        // own read.
        c.filer->readThreads.clear();
        ASSERT_TRUE(doc.OnOpenDocument(c.openPath, &ahead));
        ASSERT_EQ(c.filer->readThreads.size(), 1u);
        EXPECT_EQ(c.filer->readThreads[0], std::this_thread::get_id());
    }
}

} // namespace
