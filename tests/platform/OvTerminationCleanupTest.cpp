// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "OvAtomicFile.h"
#include "OvChildProcess.h"
#include "OvTerminationCleanup.h"
#include "OvInChild.h"
#include "OvTestFolder.h"

namespace {

namespace fs = std::filesystem;

// What a program stopped by the user leaves: nothing running, no staged file,
// no private temporary folder, and the user's earlier file as it was.
TEST(OvTerminationCleanupTest, StopBySignalRemovesWhatTheProgramWasWriting)
{
    for (const int stopSignal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(stopSignal);
        OvTestFolder folder;
        const std::string target = folder / "model.stl";
        WriteFileBytes(target, "earlier\n");
        const std::string privateFolder = folder / "velmora-private";
        const OvRunningProgram running = StartProgram([&](const std::function<void(pid_t)>& report) {
            OvTerminationCleanup::Install();
            fs::create_directories(privateFolder + "/inner");
            WriteFileBytes(privateFolder + "/ov001234.obj", "v 0 0 0\n");
            WriteFileBytes(privateFolder + "/inner/.ov00aa.part", "partial\n");
            OvTerminationCleanup::SetPrivateFolder(privateFolder);
            // A file filled by name, as Brenthal's writers fill theirs.
            OvAtomicFile save;
            OvChildProcess tool;
            const bool started = save.Stage(target, "part") && (std::ofstream(save.StagedPath()) << "half").good() &&
                tool.Start("/bin/sleep", {"sleep", "30"}, "") == 0;
            report(started ? tool.Id() : -1);
            for (;;)
                pause();
        });
        const pid_t program = running.program, tool = running.tool;
        ASSERT_GT(program, 0);
        ASSERT_GT(tool, 0);
        EXPECT_EQ(folder.Entries().size(), 3u); // target, staged file, private folder

        kill(program, stopSignal);
        int status = 0;
        ASSERT_EQ(waitpid(program, &status, 0), program);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == stopSignal) << status;
        EXPECT_FALSE(fs::exists("/proc/" + std::to_string(tool))) << "the tool still runs";
        EXPECT_EQ(folder.Entries(), std::vector<std::string> {"model.stl"});
        EXPECT_EQ(ReadFileBytes(target), "earlier\n");
    }
}

// SIGKILL cannot be caught: what our own writers write has no name until the
// rename, so even then the folder keeps only the earlier file, whole.
TEST(OvTerminationCleanupTest, KillDuringSaveLeavesOnlyTheEarlierFile)
{
    OvTestFolder folder;
    const int probe = open(folder.path.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe < 0)
        GTEST_SKIP() << "the temporary folder's file system has no unnamed files: " << std::strerror(errno);
    close(probe);
    const std::string target = folder / "model.stl";
    std::string earlier(64 * 1024, '\0');
    for (size_t i = 0; i < earlier.size(); ++i)
        earlier[i] = static_cast<char>(i * 7 + i / 251);
    WriteFileBytes(target, earlier);

    const std::string outcome = RunInChild({}, [&] {
        OvTerminationCleanup::Install();
        OvAtomicFile save;
        if (!save.Create(target))
            return std::string("not started");
        const std::string block(1 << 20, 'k');
        for (int i = 0; i < 8; ++i)
            if (!save.Write(block.data(), block.size()))
                return std::string("not written");
        raise(SIGKILL);
        return std::string("not killed");
    });
    EXPECT_EQ(outcome, "");
    EXPECT_EQ(folder.Entries(), std::vector<std::string> {"model.stl"});
    EXPECT_EQ(ReadFileBytes(target), earlier);
}

} // namespace
