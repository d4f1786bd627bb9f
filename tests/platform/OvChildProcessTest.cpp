// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "OvChildProcess.h"
#include "OvInChild.h"
#include "OvRunProgram.h"
#include "OvTestFolder.h"

namespace {

namespace fs = std::filesystem;

// The state letter of a process in /proc ('Z' for a zombie), or 0 when it is gone.
char ProcessState(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The state letter sits two characters after the last ')', since the command name in
    // parentheses may itself hold ')' or spaces: in "123 (sh) Z 1 ..." the last ')' is at index 7
    // and index 9 holds 'Z'. When the process is gone the file does not open, the text is empty,
    // rfind gives npos and 0 comes back.
    const auto close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() ? 0 : text[close + 2];
}

TEST(OvChildProcessTest, WaitLeavesTheEndedChildUnreapedUntilReap)
{
    OvTestFolder folder;
    const std::string script = WriteScript(folder, "tool", "echo done > \"$1\"\nexit 3\n");
    OvChildProcess process;
    // Start returns 0 on success and an errno value on failure, as the failed-start cases below
    // expect; the first argument vector entry is the program itself and the third argument is the
    // working folder.
    ASSERT_EQ(process.Start(script, {script, folder / "out.txt"}, folder.path), 0);
    ASSERT_TRUE(process.Started());
    // WaitForEnd only waits; the checks below expect the child to stay a zombie, so its status is
    // still uncollected.
    process.WaitForEnd();
    EXPECT_EQ(ReadFileBytes(folder / "out.txt"), "done\n");
    // Ended but not collected: the id still names this child.
    EXPECT_EQ(ProcessState(process.Id()), 'Z');
    EXPECT_FALSE(process.Reaped());
    // The exit code 3 and the missing term signal checked after Reap show that this Kill changed
    // nothing.
    process.Kill(); // harmless on a zombie
    // Reap collects the status, so ExitCode is filled, TermSignal stays -1 for a normal exit and
    // the /proc entry disappears.
    process.Reap();
    EXPECT_TRUE(process.Reaped());
    EXPECT_EQ(process.ExitCode(), 3);
    EXPECT_EQ(process.TermSignal(), -1);
    EXPECT_EQ(ProcessState(process.Id()), 0);
    ExpectNoChildLeft();
}

TEST(OvChildProcessTest, ChildRunsInItsFolderWithNullInputAndNoInheritedDescriptors)
{
    OvTestFolder folder;
    fs::create_directory(folder / "tools");
    // Descriptors opened without close-on-exec, as careless code elsewhere might.
    const int file = open((folder / "held.txt").c_str(), O_CREAT | O_WRONLY, 0600);
    int pipeEnds[2];
    ASSERT_GE(file, 0);
    ASSERT_EQ(pipe(pipeEnds), 0);
    // The descriptor numbers are written into the script so it can look for each one under
    // /proc/$$/fd.
    const std::string fds =
        std::to_string(file) + " " + std::to_string(pipeEnds[0]) + " " + std::to_string(pipeEnds[1]);
    const std::string script =
        WriteScript(folder, "tools/tool",
                    "out=\"$1\"\n"
                    "pwd > \"$out\"\n"
                    "readlink /proc/$$/fd/0 >> \"$out\"\n"
                    "for fd in " +
                        fds +
                        "; do\n"
                        "  if [ -e /proc/$$/fd/$fd ]; then echo open >> \"$out\"; else echo closed >> \"$out\"; fi\n"
                        "done\n");
    OvChildProcess process;
    ASSERT_EQ(process.Start(script, {script, folder / "out.txt"}, folder / "tools"), 0);
    // No WaitForEnd here: the output file is read right after, so the test relies on Reap itself
    // waiting for the child to end.
    process.Reap();
    // The parent's copies stay open until the child has ended, otherwise "closed" would prove
    // nothing.
    close(file);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    // Expected lines: the canonical tools folder from pwd, /dev/null as standard input, then
    // "closed" for each of the three descriptors.
    const std::string expected = fs::canonical(folder / "tools").string() + "\n/dev/null\nclosed\nclosed\nclosed\n";
    EXPECT_EQ(ReadFileBytes(folder / "out.txt"), expected);
}

TEST(OvChildProcessTest, ArgumentsReachTheChildUnchanged)
{
    OvTestFolder folder;
    // The script drops the output path and prints each remaining argument in brackets, so empty
    // arguments and inner spaces show exactly.
    const std::string script = WriteScript(folder, "tool", "out=\"$1\"; shift\nprintf '[%s]\\n' \"$@\" > \"$out\"\n");
    // Spaces, quotes, shell syntax, an empty string, non-ASCII text and a backslash would each be
    // changed if any shell parsed the arguments.
    const std::vector<std::string> arguments = {"a b  c", "\"quoted\"", "$HOME `id` $(id)", "-leading",
                                                "",       "Grüße ☃",    "back\\slash",      "semi;colon|pipe&"};
    std::vector<std::string> argv = {script, folder / "out.txt"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    OvChildProcess process;
    ASSERT_EQ(process.Start(script, argv, folder.path), 0);
    process.Reap();
    std::string expected;
    for (const std::string& argument : arguments)
        expected += "[" + argument + "]\n";
    EXPECT_EQ(ReadFileBytes(folder / "out.txt"), expected);
}

TEST(OvChildProcessTest, KillEndsARunningChildAndTheDestructorReapsIt)
{
    OvTestFolder folder;
    // exec makes sleep replace the shell, so the process that gets SIGKILL is the one whose status
    // is checked.
    const std::string script = WriteScript(folder, "tool", "exec sleep 30\n");
    pid_t pid;
    {
        OvChildProcess process;
        ASSERT_EQ(process.Start(script, {script}, folder.path), 0);
        pid = process.Id();
        process.Kill();
        process.WaitForEnd();
        process.Reap();
        EXPECT_EQ(process.TermSignal(), SIGKILL);
    }
    {
        // Left running: the destructor kills and collects it.
        OvChildProcess process;
        ASSERT_EQ(process.Start(script, {script}, folder.path), 0);
        // The id is saved before the scope ends so it can still be looked up after the destructor
        // ran.
        pid = process.Id();
    }
    // 0 means neither running nor a zombie: the destructor both killed and collected the child.
    EXPECT_EQ(ProcessState(pid), 0);
    ExpectNoChildLeft();
}

// Terminate lets a child that handles SIGTERM clean up and end by itself, and
// kills one that ignores it once the grace time is over.
TEST(OvChildProcessTest, TerminateAsksFirstAndKillsAfterTheGraceTime)
{
    OvTestFolder folder;
    struct Case
    {
        const char* what;
        const char* body;
        int signal; // what ended the child
        bool cleanedUp; // the child's TERM handler ran
    };
    // The first body exits 5 from its trap, a normal exit, so TermSignal is -1; the second ignores
    // TERM and only SIGKILL ends it.
    const Case cases[] = {
        {"handles TERM", "trap 'echo cleaned > \"$1\"; exit 5' TERM\nwhile :; do sleep 0.05; done\n", -1, true},
        {"ignores TERM", "trap '' TERM\nwhile :; do sleep 0.05; done\n", SIGKILL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string marker = folder / "marker";
        // Removes the marker an earlier case may have left.
        std::filesystem::remove(marker);
        const std::string script = WriteScript(folder, "tool", c.body);
        OvChildProcess process;
        ASSERT_EQ(process.Start(script, {script, marker}, folder.path), 0);
        // Without the trap in place, TERM would end the shell by its default action and TermSignal
        // would be SIGTERM in either case.
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // let the shell set its trap
        process.Terminate(500);
        process.WaitForEnd();
        process.Reap();
        EXPECT_EQ(process.TermSignal(), c.signal);
        EXPECT_EQ(std::filesystem::exists(marker), c.cleanedUp);
    }
    ExpectNoChildLeft();
}

TEST(OvChildProcessTest, AFailedStartReportsTheErrorAndLeavesNoProcess)
{
    OvTestFolder folder;
    const std::string runnable = WriteScript(folder, "tool", "exit 0\n");
    // A script with a shebang but no execute permission.
    WriteFileBytes(folder / "plain", "#!/bin/sh\nexit 0\n");
    fs::permissions(folder / "plain", fs::perms::owner_read | fs::perms::owner_write);
    const struct
    {
        std::string program, workingFolder;
        int error;
    } cases[] = {
        {folder / "missing", folder.path, ENOENT},
        {folder / "plain", folder.path, EACCES},
        {runnable, folder / "no-such-folder", ENOENT},
        {folder.path, folder.path, EACCES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program + " in " + c.workingFolder);
        OvChildProcess process;
        EXPECT_EQ(process.Start(c.program, {c.program}, c.workingFolder), c.error);
        EXPECT_FALSE(process.Started());
        // Kill and Reap on a process that never started must do nothing harmful.
        process.Kill();
        process.Reap();
        ExpectNoChildLeft();
    }
}

} // namespace

namespace {

// A tool outlives no program: when the program that started it ends, even by
// SIGKILL (no handler of its own runs), the tool is sent SIGTERM.
TEST(OvChildProcessTest, ChildEndsWhenItsProgramEnds)
{
    // Orphans of the program below come to this process, which can then reap them.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    // The lambda runs in the separate program process, reports the tool's id or -1 when Start
    // failed, then pause keeps that program alive until it is killed.
    const OvRunningProgram running = StartProgram([](const std::function<void(pid_t)>& report) {
        OvChildProcess tool;
        report(tool.Start("/bin/sleep", {"sleep", "30"}, "") == 0 ? tool.Id() : -1);
        pause();
    });
    const pid_t program = running.program, tool = running.tool;
    ASSERT_GT(program, 0);
    ASSERT_GT(tool, 0);
    kill(program, SIGKILL);
    int status = 0;
    // The program is collected first; its orphaned tool then belongs to this subreaper and can be
    // waited for here.
    ASSERT_EQ(waitpid(program, &status, 0), program);
    ASSERT_EQ(waitpid(tool, &status, 0), tool);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    // Turns subreaping off again so later tests collect only their own children.
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    ExpectNoChildLeft();
}

} // namespace
