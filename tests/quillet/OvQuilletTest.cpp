// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "OvMeshObjFiler.h"
#include "OvQuilletMain.h"
#include "OvSkpMemory.h"
#include "OvTestFolder.h"

namespace {

// A unit cube's eight corners with only its bottom and top, two triangles each, in groups Bottom
// and Top; it is the OBJ input, and it is also written under a .skp name so that the reader
// refuses it.
const char kCube[] = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
                     "g Bottom\nf 1 3 2\nf 1 4 3\ng Top\nf 5 6 7\nf 5 7 8\n";

// Puts the tool's name in front as argv[0] and passes pointers into args, which lives until the
// call returns; the cases below expect a run that has no reader or writer to write nothing.
int RunTool(std::vector<std::string> args, std::shared_ptr<IOvSkpReaderApplication> reader = nullptr,
            std::shared_ptr<IOvSkpWriterApplication> writer = nullptr)
{
    args.insert(args.begin(), "Quillet");
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    return RunQuillet(static_cast<int>(argv.size()), argv.data(), std::move(reader), std::move(writer));
}

// Per this test, mode word xyz turns a .skp file into OBJ and zyx turns OBJ into .skp.
TEST(Quillet, ConvertsBothWaysThroughTheInterface)
{
    OvTestFolder folder;
    // SketchUp to OBJ.
    auto reader = std::make_shared<OvSkpMemoryReader>();
    auto scene = std::make_shared<OvSkpMemoryEntities>();
    OvSkpMemoryFace face;
    // One four-corner loop on layer Wall; it comes out as the two triangles of group Wall.
    face.loops = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
    face.layer = MakeOvSkpMemoryLayer("Wall");
    scene->faces.push_back(face);
    reader->AddFile(folder / "in.skp", scene);
    // The / operator binds before +, so each switch is followed by the whole path.
    EXPECT_EQ(RunTool({"/ovi:" + folder / "in.skp", "/ovo:" + folder / "out.obj", "/ovx:xyz"}, reader), 0);
    OvMeshModel read;
    ASSERT_TRUE(OvMeshObjFiler().ReadGroups(folder / "out.obj", read));
    ASSERT_NE(read.GroupMesh("Wall"), nullptr);
    EXPECT_EQ(read.GroupMesh("Wall")->FacetCount(), 2u);

    // OBJ to SketchUp.
    WriteFileBytes(folder / "cube.obj", kCube);
    auto writer = std::make_shared<OvSkpMemoryWriter>();
    EXPECT_EQ(RunTool({"/ovi:" + folder / "cube.obj", "/ovo:" + folder / "cube.skp", "/ovx:zyx"}, nullptr, writer), 0);
    // The memory writer keeps every document it made: one here, with one group for each OBJ group,
    // Bottom and Top.
    ASSERT_EQ(writer->documents.size(), 1u);
    EXPECT_EQ(writer->documents[0]->groups.size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(folder / "cube.skp"));
}

// Every run returns 0 whether it converts or not, so the only sign of a failure is that folder/out
// does not appear.
TEST(Quillet, RunsThatDoNothingOrFailLeaveNoOutput)
{
    OvTestFolder folder;
    WriteFileBytes(folder / "cube.obj", kCube);
    WriteFileBytes(folder / "named.skp", kCube); // an OBJ file named like a SketchUp file
    const std::string in = "/ovi:" + folder / "cube.obj", out = "/ovo:" + folder / "out";
    struct Case
    {
        const char* what;
        std::vector<std::string> args;
    };
    // Each case lacks one thing that conversion needs: a mode word in lower case that converts, an
    // input the reader takes, an input that exists, or a writer.
    const Case cases[] = {
        {"no switches", {}},
        {"two switches", {in, out}},
        {"capital mode word", {in, out, "/ovx:XYZ"}},
        {"repair mode word", {in, out, "/ovx:abc"}},
        {"SketchUp reader refuses the file", {"/ovi:" + folder / "named.skp", out, "/ovx:xyz"}},
        {"missing OBJ input", {"/ovi:" + folder / "missing.obj", out, "/ovx:zyx"}},
        {"no SketchUp writer here", {in, out, "/ovx:zyx"}},
        {"an empty mode word", {in, out, "/ovx:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RunTool(c.args), 0);
        // All cases share one output path, so a stray write in one case would also fail every
        // later case.
        EXPECT_FALSE(std::filesystem::exists(folder / "out"));
    }
    // A later switch overrides an earlier one.
    auto writer = std::make_shared<OvSkpMemoryWriter>();
    // The last /ovx counts, so zyx replaces abc, and with a writer given the file is written.
    EXPECT_EQ(RunTool({in, out, "/ovx:abc", "/ovx:zyx"}, nullptr, writer), 0);
    EXPECT_TRUE(std::filesystem::exists(folder / "out"));
}

// The program itself, with the backend it ships with: SketchUp files can't be
// read or written on this platform, so no output, exit code 0, nothing printed.
TEST(Quillet, ProgramWithThePlatformBackend)
{
    OvTestFolder folder;
    WriteFileBytes(folder / "cube.obj", kCube);
    for (const char* mode : {"xyz", "zyx"}) {
        SCOPED_TRACE(mode);
        // Single quotes keep each path one shell word even when it has blanks; stdout and stderr
        // both go to one file, which must stay empty.
        const std::string command = std::string("'") + OV_TEST_QUILLET + "' '/ovi:" + folder / "cube.obj" +
            "' '/ovo:" + folder / "out" + "' /ovx:" + mode + " > '" + folder / "stdout" + "' 2>&1";
        const int status = std::system(command.c_str());
        // std::system returns a wait status; a program ended by a signal fails here instead of
        // giving a false exit code.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_FALSE(std::filesystem::exists(folder / "out"));
        EXPECT_EQ(ReadFileBytes(folder / "stdout"), "");
    }
}

} // namespace
