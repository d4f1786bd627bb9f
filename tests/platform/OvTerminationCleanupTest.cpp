// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
            OvAtomicFile save;
            OvChildProcess tool;
            const bool started =
                save.Create(target) && save.Write("half", 4) && tool.Start("/bin/sleep", {"sleep", "30"}, "") == 0;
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

} // namespace
