// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>

#include "OvMeshFilerRegistry.h"
#include "OvMeshFilerWithTool.h"
#include "OvMeshObjFiler.h"
#include "OvInChild.h"
#include "OvToolTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Four vertices and four faces with 1-based indices, split into groups "left" and "right". When a
// tool passes this through unchanged, a read must yield exactly those groups and 4 facets.
const char* const kTwoGroupsObj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n"
                                  "g left\nf 1 3 2\nf 1 2 4\n"
                                  "g right\nf 1 4 3\nf 2 3 4\n";

// The fake tools: each reads its three switches (in, out, mode) first.
const struct
{
    const char* name;
    // Each body is shell text that SetUp writes as tools/<name>. FakeCopyExit1 copies and then
    // fails, and FakeNothing makes no output. FakeFolder makes a directory where the output file
    // belongs, and FakeGarbage writes a face that points at missing vertices. FakeSlow writes
    // partial output, leaves a marker and then execs a 30-second sleep, so it runs until
    // cancelled. FakeMark only leaves a marker showing that it ran.
    const char* body;
} kTools[] = {
    {"FakeCopy", "cat \"$in\" > \"$out\"\n"},
    {"FakeCopyExit1", "cat \"$in\" > \"$out\"\nexit 1\n"},
    {"FakeNothing", "exit 0\n"},
    {"FakeFolder", "mkdir \"$out\"\n"},
    {"FakeGarbage", "echo 'f 1 2 3' > \"$out\"\n"},
    {"FakeSlow", "echo partial > \"$out\"\ntouch \"$out.started\"\nexec sleep 30\n"},
    {"FakeMark", "touch \"$out.ran\"\n"},
};

class OvMeshFilerWithToolTest : public OvToolTreeTest
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first, because folder and WriteTool come from the base class.
        OvToolTreeTest::SetUp();
        for (const auto& tool : kTools)
            WriteTool(std::string("tools/") + tool.name, tool.body);
        // User files live in work, so WorkFiles can spot anything a run leaves beside them.
        fs::create_directories(folder / "work");
    }

    std::vector<std::string> WorkFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder / "work"))
            names.push_back(entry.path().filename().string());
        // Directory iteration order is unspecified; sorting makes the vector comparisons
        // deterministic.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Every OvMeshFilerWithTool in these fixture tests is given this OBJ filer.
    OvMeshObjFiler objFiler;
};

// The result of one operation: its return value or the message it threw.
struct Outcome
{
    std::optional<bool> result;
    std::string message;
};

template <typename Fn> Outcome Capture(Fn&& operation)
{
    Outcome outcome;
    try {
        // Success fills result and leaves message empty; an OvMeshFilerException fills message and
        // leaves result empty. Any other exception type escapes and fails the test.
        outcome.result = operation();
    } catch (const OvMeshFilerException& error) {
        outcome.message = error.ErrorMessage();
    }
    return outcome;
}

// One run of a fake tool: what the filer returns (nothing when it throws), the
// message it throws, and whether the user cancels the run.
struct ToolCase
{
    std::string tool;
    std::optional<bool> result;
    std::string message;
    bool cancel = false;
};

TEST_F(OvMeshFilerWithToolTest, ReadingConvertsThroughATemporaryObjThatIsAlwaysRemoved)
{
    const std::string userFile = folder / "work/part.stp";
    WriteFileBytes(userFile, kTwoGroupsObj);
    // Failures show as a thrown message with no result, while a cancelled run returns false with
    // no message. FakeCopyExit1 still succeeds because only the output file is judged, and
    // FakeMissing names a tool file that SetUp never writes.
    const ToolCase cases[] = {
        {"FakeCopy", true, ""},
        {"FakeCopyExit1", true, ""}, // the exit code is never judged
        {"FakeNothing", std::nullopt, "Can not open file."},
        {"FakeFolder", std::nullopt, "Can not open file."},
        {"FakeGarbage", std::nullopt, "Vertex index is out of range. (Line:1)"},
        {"FakeMissing", std::nullopt, "Can't find \"FakeMissing\" external tool."},
        {"FakeSlow", false, "", true},
    };
    // Each tool runs twice, once through ReadGroups into a model and once through ReadMesh into a
    // bare mesh.
    for (const auto& c : cases)
        for (bool intoModel : {true, false}) {
            SCOPED_TRACE(c.tool + (intoModel ? " groups" : " mesh"));
            // The slow tool marks "<temporary obj>.started" once it runs.
            OvTestProgressView view(c.cancel ? OvTestProgressView::Action::CancelWhenMarked
                                             : OvTestProgressView::Action::LetEnd,
                                    GetTempFolder());
            // The reactor reports to the view; with CancelWhenMarked the view cancels once the
            // marker appears in the temporary folder.
            auto reactor = MakeReactor(view);
            OvMeshFilerWithTool filer(modulePath, &objFiler, c.tool, reactor.get());
            OvMeshModel model;
            OvMesh3d mesh;
            const Outcome outcome =
                Capture([&] { return intoModel ? filer.ReadGroups(userFile, model) : filer.ReadMesh(userFile, mesh); });
            // Waiting for cancelled runs keeps a killed tool from still writing while the cleanup
            // checks run.
            reactor->WaitForCancelledRuns();
            EXPECT_EQ(outcome.result, c.result);
            EXPECT_EQ(outcome.message, c.message);
            if (outcome.result == true) {
                // A bare mesh read carries no group names, so both sides are empty in the mesh
                // case.
                const std::vector<std::string> groups = intoModel ? model.GroupNames() : std::vector<std::string> {};
                const std::vector<std::string> expectedGroups =
                    intoModel ? std::vector<std::string> {"left", "right"} : std::vector<std::string> {};
                EXPECT_EQ(groups, expectedGroups);
                EXPECT_EQ(intoModel ? model.mesh.FacetCount() : mesh.FacetCount(), 4u);
            }
            // The marker of the cancelled tool is its own leftover; the OBJ is gone.
            view.RemoveMarkers();
            ExpectCleanAfterRun();
            // The user's file must be the only entry in work afterwards.
            EXPECT_EQ(WorkFiles(), std::vector<std::string> {"part.stp"});
        }
}

// A FIFO, a device or a folder given as the user's file is refused with the
// message of a file that cannot be opened, before any tool starts (a tool that
// starts leaves its mark in the temporary folder); a link to a regular file is
// read as the file.
TEST_F(OvMeshFilerWithToolTest, OnlyRegularFilesGoToTheTool)
{
    const std::string pipe = folder / "work/pipe.stp";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string device = folder / "work/zero.brep";
    fs::create_symlink("/dev/zero", device);
    const std::string directory = folder / "work/folder.igs";
    fs::create_directory(directory);
    const std::string missing = folder / "work/missing.skp";
    OvMeshExternalToolAsyncReactor reactor;
    // FakeMark would leave a marker if it ever started, so ExpectCleanAfterRun after each path
    // proves the refusal came first.
    OvMeshFilerWithTool marking(modulePath, &objFiler, "FakeMark", &reactor);
    for (const std::string& path : {pipe, device, directory, missing}) {
        SCOPED_TRACE(path);
        OvMeshModel model;
        OvMesh3d mesh;
        EXPECT_EQ(Capture([&] { return marking.ReadGroups(path, model); }).message, "Can not open file.");
        EXPECT_EQ(Capture([&] { return marking.ReadMesh(path, mesh); }).message, "Can not open file.");
        ExpectCleanAfterRun();
    }

    WriteFileBytes(folder / "work/part.stp", kTwoGroupsObj);
    // The link target is relative and resolves against the link's own folder.
    fs::create_symlink("part.stp", folder / "work/link.step");
    OvMeshFilerWithTool copying(modulePath, &objFiler, "FakeCopy", &reactor);
    OvMeshModel model;
    EXPECT_EQ(Capture([&] { return copying.ReadGroups(folder / "work/link.step", model); }).result, true);
    EXPECT_EQ(model.GroupNames(), (std::vector<std::string> {"left", "right"}));
    ExpectCleanAfterRun();
}

TEST_F(OvMeshFilerWithToolTest, WritingReplacesTheTargetOnlyWhenTheRunCounts)
{
    OvMeshModel model;
    const std::string source = folder / "source.obj";
    WriteFileBytes(source, kTwoGroupsObj);
    ASSERT_TRUE(objFiler.ReadGroups(source, model));
    const std::string expectedGroups = folder / "expected-groups.obj";
    const std::string expectedMesh = folder / "expected-mesh.obj";
    // The expected files come straight from the OBJ filer, so a successful FakeCopy run must
    // reproduce them byte for byte.
    ASSERT_TRUE(objFiler.WriteGroups(model, expectedGroups));
    ASSERT_TRUE(objFiler.WriteMesh(model.mesh, expectedMesh));

    const ToolCase cases[] = {
        {"FakeCopy", true, ""},
        {"FakeCopyExit1", true, ""},
        {"FakeNothing", std::nullopt, "Can not write to file."},
        {"FakeFolder", std::nullopt, "Can not write to file."},
        {"FakeMissing", std::nullopt, "Can't find \"FakeMissing\" external tool."},
        {"FakeSlow", false, "", true},
    };
    for (const auto& c : cases)
        for (bool earlierFile : {true, false})
            for (bool fromModel : {true, false}) {
                SCOPED_TRACE(c.tool + (earlierFile ? " over an earlier file" : " new file") +
                             (fromModel ? " groups" : " mesh"));
                const std::string target = folder / "work/part.igs";
                std::error_code ignored;
                fs::remove(target, ignored);
                if (earlierFile) {
                    WriteFileBytes(target, "earlier");
                    // This distinct 0640 mode lets a successful replacement be checked for keeping
                    // the earlier file's permissions.
                    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
                }
                OvTestProgressView view(c.cancel ? OvTestProgressView::Action::CancelWhenMarked
                                                 : OvTestProgressView::Action::LetEnd,
                                        folder / "work");
                auto reactor = MakeReactor(view);
                OvMeshFilerWithTool filer(modulePath, &objFiler, c.tool, reactor.get());
                const Outcome outcome = Capture(
                    [&] { return fromModel ? filer.WriteGroups(model, target) : filer.WriteMesh(model.mesh, target); });
                reactor->WaitForCancelledRuns();
                EXPECT_EQ(outcome.result, c.result);
                EXPECT_EQ(outcome.message, c.message);
                view.RemoveMarkers();
                if (outcome.result == true) {
                    EXPECT_EQ(ReadFileBytes(target), ReadFileBytes(fromModel ? expectedGroups : expectedMesh));
                    if (earlierFile) {
                        EXPECT_EQ(fs::status(target).permissions(),
                                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
                    }
                } else if (earlierFile) {
                    EXPECT_EQ(ReadFileBytes(target), "earlier");
                }
                // Nothing beside the target: the tool's file was renamed or removed.
                EXPECT_EQ(WorkFiles(),
                          earlierFile || outcome.result == true ? std::vector<std::string> {"part.igs"}
                                                                : std::vector<std::string> {});
                ExpectCleanAfterRun();
            }
}

TEST_F(OvMeshFilerWithToolTest, WritingThroughALinkReplacesTheFileItPointsAt)
{
    WriteFileBytes(folder / "work/real.brep", "earlier");
    fs::create_symlink("real.brep", folder / "work/link.brep");
    OvMeshExternalToolAsyncReactor reactor;
    OvMeshFilerWithTool filer(modulePath, &objFiler, "FakeCopy", &reactor);
    OvMesh3d mesh;
    AddTetrahedron(mesh);
    ASSERT_TRUE(filer.WriteMesh(mesh, folder / "work/link.brep"));
    // The link itself must stay a link; only the file it points at gets new content.
    EXPECT_TRUE(fs::is_symlink(folder / "work/link.brep"));
    EXPECT_NE(ReadFileBytes(folder / "work/real.brep"), "earlier");
    EXPECT_EQ(WorkFiles(), (std::vector<std::string> {"link.brep", "real.brep"}));
}

// As an ordinary user, a read-only target is refused before the OBJ file is
// written or the tool runs, whatever the folder allows.
TEST_F(OvMeshFilerWithToolTest, ReadOnlyTargetIsRefusedBeforeTheToolRuns)
{
    // The folder allows everything, so the refusal can only come from the file's own read-only
    // mode.
    fs::permissions(folder / "work", fs::perms::all);
    const std::string target = folder / "work/part.step";
    WriteFileBytes(target, "earlier");
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    OvChildConditions nobody;
    nobody.asNobody = true;
    // The lambda runs in a child process as an unprivileged user, and only its returned message
    // comes back to compare.
    const std::string outcome = RunInChild(nobody, [&] {
        OvMeshExternalToolAsyncReactor reactor;
        OvMeshFilerWithTool filer(modulePath, &objFiler, "FakeCopy", &reactor);
        OvMesh3d mesh;
        AddTetrahedron(mesh);
        return Capture([&] { return filer.WriteMesh(mesh, target); }).message;
    });
    EXPECT_EQ(outcome, "Can not write to file.");
    EXPECT_EQ(ReadFileBytes(target), "earlier");
    EXPECT_EQ(WorkFiles(), std::vector<std::string> {"part.step"});
}

// Each constructor takes the module path, the OBJ filer and the reactor. The test checks that all
// three are stored and that each filer has a fixed description, extension list and tool name.
TEST(OvToolFilersTest, TheFourFilersDescribeThemselves)
{
    OvMeshObjFiler objFiler;
    OvMeshExternalToolAsyncReactor reactor;
    const OvMeshSkpFiler skp("/p/Velmora", &objFiler, &reactor);
    const OvMeshStepFiler step("/p/Velmora", &objFiler, &reactor);
    const OvMeshBrepFiler brep("/p/Velmora", &objFiler, &reactor);
    const OvMeshIgesFiler iges("/p/Velmora", &objFiler, &reactor);
    const struct
    {
        const OvMeshFilerWithTool* filer;
        std::string description;
        std::vector<std::string> extensions;
        std::string tool;
    } cases[] = {
        {&skp, "Google SketchUp", {"skp"}, "Quillet"},
        {&step, "STandardized Exchange of Product", {"stp", "step"}, "Brenthal"},
        {&brep, "Boundary Representation", {"brep"}, "Brenthal"},
        {&iges, "Initial Graphics Exchange Specification", {"igs", "iges"}, "Brenthal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(c.filer->description, c.description);
        EXPECT_EQ(c.filer->extensions, c.extensions);
        EXPECT_EQ(c.filer->toolFileName, c.tool);
        EXPECT_TRUE(c.filer->canRead && c.filer->canWrite && c.filer->supportsGroups);
        EXPECT_EQ(c.filer->objFiler, &objFiler);
        EXPECT_EQ(c.filer->reactor, &reactor);
        EXPECT_EQ(c.filer->modulePath, "/p/Velmora");
    }
}

TEST(OvToolFilersTest, TheRegistryLendsTheToolFilersItsObjFilerAndReactor)
{
    const OvMeshFilerRegistry registry;
    const OvMeshFiler* obj = registry.FindByExtension("obj");
    ASSERT_NE(obj, nullptr);
    ASSERT_FALSE(registry.filers.empty());
    // The OBJ filer is the registry's last entry and is the one lent to the tool filers.
    EXPECT_EQ(registry.filers.back().get(), obj);
    const struct
    {
        const char* extension;
        const char* description;
        const char* tool;
    } cases[] = {
        {"skp", "Google SketchUp", "Quillet"},
        {"STP", "STandardized Exchange of Product", "Brenthal"},
        {"step", "STandardized Exchange of Product", "Brenthal"},
        {"brep", "Boundary Representation", "Brenthal"},
        {"Igs", "Initial Graphics Exchange Specification", "Brenthal"},
        {"iges", "Initial Graphics Exchange Specification", "Brenthal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        // dynamic_cast yields null for an entry of another type, so the ASSERT also checks the
        // filer's type; the extensions are given in mixed case on purpose.
        const auto* filer = dynamic_cast<const OvMeshFilerWithTool*>(registry.FindByExtension(c.extension));
        ASSERT_NE(filer, nullptr);
        EXPECT_EQ(filer->description, c.description);
        EXPECT_EQ(filer->toolFileName, c.tool);
        EXPECT_EQ(filer->objFiler, obj);
        EXPECT_EQ(filer->reactor, registry.toolReactor.get());
        EXPECT_EQ(filer->modulePath, GetModulePath());
    }
    // The four stand together, in this order, right before the OBJ filer.
    std::vector<std::string> lastFive;
    // This collects the descriptions of the registry's final five entries.
    for (size_t i = registry.filers.size() - 5; i < registry.filers.size(); ++i)
        lastFive.push_back(registry.filers[i]->description);
    EXPECT_EQ(
        lastFive,
        (std::vector<std::string> {"Google SketchUp", "STandardized Exchange of Product", "Boundary Representation",
                                   "Initial Graphics Exchange Specification", "Alias Wavefront Object"}));
}

} // namespace
