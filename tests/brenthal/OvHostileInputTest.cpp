// SPDX-License-Identifier: MIT
// Hostile files (tests/data/hostile/brenthal_*, mutated from sound ones) given
// to the program as the viewer gives them: every run ends by itself, never by
// a signal, and a file that cannot be converted leaves no output.
#include "OvBrenthalTestSupport.h"
#include "OvMeshObjFiler.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace {

struct HostileRun
{
    bool ended = false; // by itself, within the deadline
    bool signalled = false;
    int exitCode = -1;
};

// Runs Brenthal on one conversion; a run still going after a generous
// deadline is killed and counts as not ended. Leak reports of sanitizer builds
// are off: a memory fault inside the library unwinds without destructors.
HostileRun RunBrenthal(const std::string& input, const std::string& output, const std::string& mode)
{
    const std::string program = BRENTHAL_PROGRAM;
    const std::string in = "/ovi:" + input, out = "/ovo:" + output, word = "/ovx:" + mode;
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(in.c_str()), const_cast<char*>(out.c_str()),
                    const_cast<char*>(word.c_str()), nullptr};
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0)
            envp.push_back(*e);
    char noLeakReports[] = "ASAN_OPTIONS=detect_leaks=0";
    envp.push_back(noLeakReports);
    envp.push_back(nullptr);

    HostileRun run;
    const pid_t pid = fork();
    if (pid < 0)
        return run;
    if (pid == 0) {
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return run;
    }
    run.ended = done == pid;
    run.signalled = WIFSIGNALED(status);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(OvHostileInput, EveryRunEndsCleanly)
{
    const std::string data = VELMORA_TEST_DATA "/hostile/";
    const struct
    {
        const char* file;
        const char* outputExtension;
        const char* mode;
        size_t facets; // 0: no output
    } cases[] = {
        {"brenthal_segv_tet_flip0.step", "obj", "xyz", 0},
        {"brenthal_segv_tet_flip0.step", "obj", "abc", 0},
        {"brenthal_segv_screw_flip6.step", "obj", "xyz", 0},
        {"brenthal_segv_screw_flip6.step", "obj", "abc", 0},
        // The face without a surface has no triangles; the other three do.
        {"brenthal_abc_segv_tet_num10.brep", "obj", "xyz", 3},
        // Repairing that face is a memory fault inside the library: a failure.
        {"brenthal_abc_segv_tet_num10.brep", "obj", "abc", 0},
        {"brenthal_hang_wedge_truncated.brep", "obj", "xyz", 0},
        {"brenthal_hang_wedge_truncated.brep", "obj", "abc", 0},
        // Sixteen copies of each facet are one tetrahedron.
        {"brenthal_hang_tet_faces_x16.obj", "obj", "xyz", 4},
        {"brenthal_hang_tet_faces_x16.obj", "step", "xyz", 4},
        {"brenthal_hang_tet_faces_x16.obj", "igs", "abc", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " -> " + c.outputExtension + " " + c.mode);
        OvTestFolder work;
        const std::string output = work / (std::string("out.") + c.outputExtension);
        const HostileRun run = RunBrenthal(data + c.file, output, c.mode);
        ASSERT_TRUE(run.ended);
        EXPECT_FALSE(run.signalled);
        EXPECT_EQ(run.exitCode, 0);
        if (c.facets == 0) {
            EXPECT_TRUE(work.Entries().empty());
            continue;
        }
        ASSERT_EQ(work.Entries(), std::vector<std::string> {std::string("out.") + c.outputExtension});
        std::string obj = output;
        if (std::string(c.outputExtension) != "obj") {
            obj = work / "back.obj";
            ASSERT_TRUE(RunBrenthal(output, obj, "xyz").ended);
        }
        OvMeshModel model;
        OvMeshObjFiler().ReadGroups(obj, model);
        EXPECT_EQ(model.mesh.FacetCount(), c.facets);
        if (c.facets == 4) {
            EXPECT_NEAR(SignedVolume(model.mesh), 1.0 / 6.0, 1e-6);
        }
    }
}

} // namespace
