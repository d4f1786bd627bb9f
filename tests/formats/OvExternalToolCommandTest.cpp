// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include "OvExternalToolCommand.h"
#include "OvMeshFiler.h"
#include "OvToolCommandLine.h"
#include "OvToolTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Builds a command whose input and output lie in the test's folder, found from the fixture's
// module path, so a tool placed under "tools" is located from there.
class OvExternalToolCommandTest : public OvToolTreeTest
{
protected:
    OvExternalToolCommand MakeCommand(const std::string& toolName, OvToolDirection direction = OvToolDirection::Import)
    {
        OvExternalToolCommand command;
        command.direction = direction;
        command.modulePath = modulePath;
        command.inputPath = folder / "in.stp";
        command.outputPath = folder / "out.obj";
        command.toolFileName = toolName;
        return command;
    }
};

// Paths with spaces, quotes, shell syntax, leading dashes and non-ASCII text each travel as one
// argument behind its switch prefix, without quoting. Parsing them back with the tools' own parser
// must give the same strings.
TEST_F(OvExternalToolCommandTest, PathsTravelAsTheirOwnArgumentsAndParseBackUnchanged)
{
    const std::string paths[] = {
        "/data/my model.stp",  "/data/\"quoted\" name.stp", "/data/$HOME and `id`.step",
        "/-leading/-dash.igs", "/données/Grüße ☃.brep",     "/data/semi;colon & pipe|.skp",
    };
    for (const std::string& path : paths)
        for (const OvToolDirection direction : {OvToolDirection::Import, OvToolDirection::Export}) {
            SCOPED_TRACE(path + " direction " + std::to_string(static_cast<int>(direction)));
            OvExternalToolCommand command;
            command.direction = direction;
            command.inputPath = path;
            command.outputPath = path + ".obj";
            const std::vector<std::string> arguments = command.Arguments("/opt/velmora/Brenthal");
            // Import is sent as "xyz" and export as "zyx".
            const std::string mode = direction == OvToolDirection::Import ? "xyz" : "zyx";
            EXPECT_EQ(arguments,
                      (std::vector<std::string> {"/opt/velmora/Brenthal", "/ovi:" + path, "/ovo:" + path + ".obj",
                                                 "/ovx:" + mode}));
            // The tools' own parser reads back exactly what was meant.
            std::vector<const char*> argv;
            // These pointers borrow from the argument strings, which outlive the parse.
            for (const std::string& argument : arguments)
                argv.push_back(argument.c_str());
            OvCommandLineInfo info;
            ParseToolCommandLine(static_cast<int>(argv.size()), argv.data(), info);
            EXPECT_EQ(info.inputPath, path);
            EXPECT_EQ(info.outputPath, path + ".obj");
            EXPECT_EQ(info.modeWord, mode);
        }
}

// Relative paths are prefixed with the current working directory. The tool runs in its own folder,
// where they would name other files.
TEST_F(OvExternalToolCommandTest, RelativePathsAreMadeAbsoluteForTheToolsFolder)
{
    // With no direction set, the command is an import, hence "/ovx:xyz".
    OvExternalToolCommand command;
    command.inputPath = "model.stp";
    command.outputPath = "sub/out.obj";
    const std::string cwd = fs::current_path().string();
    EXPECT_EQ(command.Arguments("/t/Brenthal"),
              (std::vector<std::string> {"/t/Brenthal", "/ovi:" + cwd + "/model.stp", "/ovo:" + cwd + "/sub/out.obj",
                                         "/ovx:xyz"}));
}

TEST_F(OvExternalToolCommandTest, TheToolRunsInItsFolderWithTheThreeSwitches)
{
    // The fake tool writes its own path, then each argument on a line of its own, then its working
    // directory, into the file named by $out.
    const std::string tool = WriteTool("tools/FakeEcho", "{ printf '%s\\n' \"$0\" \"$@\"; pwd; } > \"$out\"\n");
    OvExternalToolCommand command = MakeCommand("FakeEcho", OvToolDirection::Export);
    command.inputPath = folder / "a \"b\" $c.obj";
    command.outputPath = folder / "-out ☃.igs";
    OvMeshExternalToolAsyncReactor waitingReactor; // no view: it simply waits
    EXPECT_TRUE(command.Execute(waitingReactor));
    EXPECT_EQ(ReadFileBytes(command.outputPath),
              tool + "\n/ovi:" + command.inputPath + "\n/ovo:" + command.outputPath + "\n/ovx:zyx\n" +
                  fs::canonical(folder / "tools").string() + "\n");
    ExpectCleanAfterRun();
}

TEST_F(OvExternalToolCommandTest, TheRunCountsOnlyWhenItEndedByItself)
{
    // The tool marks that it runs, leaves half an output and exits with 5 after a while.
    WriteTool("tools/FakeSlow", "echo partial > \"$out\"\ntouch \"$in.started\"\nsleep 1\nexit 5\n");
    using Action = OvTestProgressView::Action;
    // For each view action, the test checks whether Execute reports success, how many posts the
    // view got, and whether the tool had to be stopped early.
    const struct
    {
        Action action;
        bool counts;
        int posts;
        bool killed;
    } cases[] = {
        {Action::LetEnd, true, 1, false},
        {Action::CancelWhenMarked, false, 0, true},
        {Action::CancelAfterEnd, false, 1, false},
        {Action::ReturnAtOnce, false, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.action));
        OvTestProgressView view(c.action, folder.path);
        view.RemoveMarkers();
        auto reactor = MakeReactor(view);
        OvExternalToolCommand command = MakeCommand("FakeSlow");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(command.Execute(*reactor), c.counts);
        EXPECT_EQ(view.Posts(), c.posts);
        // A run that does not count leaves no output; the exit code changes nothing.
        EXPECT_EQ(fs::exists(command.outputPath), c.counts);
        if (c.killed) {
            // A stopped run must end in under 900 ms, before the tool's one-second sleep would
            // finish.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
        }
        ExpectCleanAfterRun();
    }
}

TEST_F(OvExternalToolCommandTest, AViewThatThrowsLeavesNoProcess)
{
    WriteTool("tools/FakeSleeper", "exec sleep 30\n");
    OvTestProgressView view(OvTestProgressView::Action::ThrowAfterStart);
    auto reactor = MakeReactor(view);
    OvExternalToolCommand command = MakeCommand("FakeSleeper");
    const auto start = std::chrono::steady_clock::now();
    // The view's exception must reach the caller. Finishing well within 10 s shows the 30 s
    // sleeper was stopped rather than waited for.
    EXPECT_THROW(command.Execute(*reactor), std::runtime_error);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    ExpectCleanAfterRun();
}

TEST_F(OvExternalToolCommandTest, AToolThatCannotStartOrBeFoundIsAnError)
{
    const std::string tool = WriteTool("tools/FakeLocked", "exit 0\n");
    // Removing every execute bit lets the locator find the tool but makes starting it fail.
    fs::permissions(tool, fs::perms::owner_read | fs::perms::owner_write);
    WriteFileBytes(folder / "out.obj", "earlier");
    OvMeshExternalToolAsyncReactor reactor;
    const struct
    {
        std::string tool, message;
    } cases[] = {
        {"FakeLocked", "Can't start \"FakeLocked\" external tool: Permission denied."},
        {"FakeMissing", "Can't find \"FakeMissing\" external tool."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        OvExternalToolCommand command = MakeCommand(c.tool);
        try {
            command.Execute(reactor);
            ADD_FAILURE() << "no exception";
        } catch (const OvMeshFilerException& error) {
            EXPECT_EQ(error.ErrorMessage(), c.message);
        }
        // A tool that never ran must leave the earlier output file as it was.
        EXPECT_EQ(ReadFileBytes(folder / "out.obj"), "earlier");
        ExpectCleanAfterRun();
    }
}

TEST(OvToolModeWordTest, ImportAndExportWords)
{
    EXPECT_EQ(ToolModeWord(OvToolDirection::Import), "xyz");
    EXPECT_EQ(ToolModeWord(OvToolDirection::Export), "zyx");
}

} // namespace
