// SPDX-License-Identifier: MIT
// Hostile files (tests/data/hostile/brenthal_*, mutated from sound ones) given
// to the program as the viewer gives them: every run ends by itself, never by
// a signal, and a file that cannot be converted leaves no output.
#include "OvBrenthalTestSupport.h"
#include "OvMeshObjFiler.h"

#include <gtest/gtest.h>

namespace {

// Runs Brenthal on one conversion; a run still going after a generous
// deadline is killed. Leak reports of sanitizer builds are off: a memory fault
// inside the library unwinds without destructors.
OvProgramRun RunBrenthal(const std::string& input, const std::string& output, const std::string& mode)
{
    OvProgramOptions options;
    options.timeoutSeconds = 60;
    options.environment = {"ASAN_OPTIONS=detect_leaks=0"};
    return OvRunProgram({OV_TEST_BRENTHAL, "/ovi:" + input, "/ovo:" + output, "/ovx:" + mode}, options);
}

TEST(OvHostileInput, EveryRunEndsCleanly)
{
    const std::string data = OV_TEST_DATA "/hostile/";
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
        const OvProgramRun run = RunBrenthal(data + c.file, output, c.mode);
        ASSERT_FALSE(run.timedOut);
        // Not ended by a signal, and silent.
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.Printed(), "");
        if (c.facets == 0) {
            EXPECT_TRUE(work.Entries().empty());
            continue;
        }
        ASSERT_EQ(work.Entries(), std::vector<std::string> {std::string("out.") + c.outputExtension});
        std::string obj = output;
        if (std::string(c.outputExtension) != "obj") {
            obj = work / "back.obj";
            ASSERT_EQ(RunBrenthal(output, obj, "xyz").exitCode, 0);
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
