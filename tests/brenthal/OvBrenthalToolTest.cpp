// SPDX-License-Identifier: MIT
// Brenthal run as the viewer runs it: one process per conversion, judged by
// its output file alone.
#include "OvBrenthalTestSupport.h"
#include "OvMeshObjFiler.h"
#include "OvRunProgram.h"
#include "OvStagedOutput.h"
#include "OvTestFolder.h"
#include "OvTestMeshes.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <IGESControl_Reader.hxx>
#include <Interface_Check.hxx>
#include <Interface_InterfaceModel.hxx>
#include <Poly_Triangulation.hxx>
#include <STEPControl_Reader.hxx>
#include <STEPControl_Writer.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <XSControl_WorkSession.hxx>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>

namespace {

struct ToolRun
{
    int exitCode = -1;
    std::string printed; // standard output and standard error together
};

class OvBrenthalToolTest : public ::testing::Test
{
protected:
    // A run still going after the deadline is killed (exit code -1).
    ToolRun Run(const std::vector<std::string>& switches, long fileSizeLimit = 0, int timeoutSeconds = 120)
    {
        std::vector<std::string> arguments {OV_TEST_BRENTHAL};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        OvProgramOptions options;
        options.fileSizeLimit = fileSizeLimit;
        options.timeoutSeconds = timeoutSeconds;
        const OvProgramRun run = OvRunProgram(arguments, options);
        return {run.exitCode, run.Printed()};
    }

    ToolRun Convert(const std::string& from, const std::string& to, const std::string& mode = "xyz",
                    int timeoutSeconds = 120)
    {
        return Run({"/ovi:" + from, "/ovo:" + to, "/ovx:" + mode}, 0, timeoutSeconds);
    }

    // Group name to (facets, signed volume) of an OBJ file.
    std::map<std::string, std::pair<size_t, double>> ReadGroups(const std::string& path)
    {
        OvMeshModel model;
        OvMeshObjFiler().ReadGroups(path, model);
        std::map<std::string, std::pair<size_t, double>> groups;
        for (const std::string& name : model.GroupNames()) {
            const OvSubmesh3d* group = model.GroupMesh(name);
            groups[name] = {group->FacetCount(), SignedVolume(*group)};
        }
        return groups;
    }

    // What WriteFixture's model reads back as: the cube whole, and the pair
    // with pairFacets facets (and its volume of 9 when it is whole).
    static void ExpectFixtureGroups(const std::map<std::string, std::pair<size_t, double>>& groups,
                                    size_t pairFacets = 24)
    {
        ASSERT_EQ(groups.size(), 2u);
        EXPECT_EQ(groups.at("cube").first, 12u);
        EXPECT_NEAR(groups.at("cube").second, 1000.0, 1e-3);
        EXPECT_EQ(groups.at("pair").first, pairFacets);
        if (pairFacets == 24) {
            EXPECT_NEAR(groups.at("pair").second, 9.0, 1e-3);
        }
    }

    // A cube of 1000 and, in a second group, two separate cubes of 1 and 8.
    std::string WriteFixture()
    {
        OvMeshModel model;
        AddCubeAndPairGroups(model);
        std::string path = work / "model.obj";
        EXPECT_TRUE(OvMeshObjFiler().WriteGroups(model, path));
        return path;
    }

    OvTestFolder work; // inputs and outputs only
};

TEST_F(OvBrenthalToolTest, MeshRoundTripsThroughEverySolidFormat)
{
    const std::string source = WriteFixture();
    const struct
    {
        const char* extension;
        // BREP keeps no names: everything comes back under the file's title.
        std::map<std::string, std::pair<size_t, double>> groups;
    } cases[] = {
        {"step", {{"cube", {12, 1000.0}}, {"pair", {24, 9.0}}}},
        {"STP", {{"cube", {12, 1000.0}}, {"pair", {24, 9.0}}}},
        {"igs", {{"cube", {12, 1000.0}}, {"pair", {24, 9.0}}}},
        {"iges", {{"cube", {12, 1000.0}}, {"pair", {24, 9.0}}}},
        {"brep", {{"solids", {36, 1009.0}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        const std::string solid = work / (std::string("solids.") + c.extension);
        const std::string back = work / "back.obj";
        const ToolRun there = Convert(source, solid);
        EXPECT_EQ(there.exitCode, 0);
        EXPECT_EQ(there.printed, "");
        ASSERT_TRUE(FileExists(solid));
        const ToolRun home = Convert(solid, back, "zyx");
        EXPECT_EQ(home.exitCode, 0);
        EXPECT_EQ(home.printed, "");
        const auto groups = ReadGroups(back);
        ASSERT_EQ(groups.size(), c.groups.size());
        for (const auto& [name, expected] : c.groups) {
            SCOPED_TRACE(name);
            ASSERT_EQ(groups.count(name), 1u);
            EXPECT_EQ(groups.at(name).first, expected.first);
            // Positive: every triangle still winds counter-clockwise seen from outside.
            EXPECT_NEAR(groups.at(name).second, expected.second, 1e-3);
        }
    }
    EXPECT_EQ(work.Entries(),
              (std::vector<std::string> {"back.obj", "model.obj", "solids.STP", "solids.brep", "solids.iges",
                                         "solids.igs", "solids.step"}));
}

TEST_F(OvBrenthalToolTest, RepairModeConvertsObjToObj)
{
    const std::string source = WriteFixture();
    const std::string repaired = work / "repaired.obj";
    const ToolRun run = Convert(source, repaired, "abc");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.printed, "");
    ExpectFixtureGroups(ReadGroups(repaired));
}

TEST_F(OvBrenthalToolTest, FailuresLeaveNoOutputAndExitZero)
{
    const std::string source = WriteFixture();
    WriteFileBytes(work / "broken.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n");
    WriteFileBytes(work / "empty.obj", "# nothing\n");
    WriteFileBytes(work / "garbage.step", "not a step file\n");
    WriteFileBytes(work / "model.stl", "solid x\nendsolid x\n");
    std::filesystem::create_directory(work / "taken.step");
    // A sound BREP file, then copies that OpenCASCADE's reader complains about
    // on the console (cut short) or would loop over for minutes (a table count
    // beyond the file).
    ASSERT_EQ(Convert(source, work / "sound.brep").exitCode, 0);
    const std::string brep = ReadFileBytes(work / "sound.brep");
    ASSERT_NE(brep.find("\nTShapes "), std::string::npos);
    WriteFileBytes(work / "cut.brep", brep.substr(0, brep.find("\nCurves ")));
    WriteFileBytes(work / "counts.brep",
                   std::regex_replace(brep, std::regex("\nCurve2ds \\d+"), "\nCurve2ds 2000000000"));
    // Shapes that give no triangle: an edge alone, in BREP and in STEP.
    const TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 2, 3)).Edge();
    ASSERT_TRUE(BRepTools::Write(edge, (work / "edge.brep").c_str()));
    STEPControl_Writer edgeWriter;
    ASSERT_EQ(edgeWriter.Transfer(edge, STEPControl_AsIs), IFSelect_RetDone);
    ASSERT_EQ(edgeWriter.Write((work / "edge.step").c_str()), IFSelect_RetDone);
    const std::vector<std::string> before = work.Entries();
    const std::string out = work / "out.step";
    const struct
    {
        const char* label;
        std::vector<std::string> switches;
    } cases[] = {
        {"no switches", {}},
        {"no mode word", {"/ovi:" + source, "/ovo:" + out}},
        {"empty mode word", {"/ovi:" + source, "/ovo:" + out, "/ovx:"}},
        {"mode word in capitals", {"/ovi:" + source, "/ovo:" + out, "/ovx:XYZ"}},
        {"unknown mode word", {"/ovi:" + source, "/ovo:" + out, "/ovx:xy"}},
        {"switch names in capitals", {"/OVI:" + source, "/ovo:" + out, "/ovx:xyz"}},
        {"input of no known format", {"/ovi:" + work / "model.stl", "/ovo:" + out, "/ovx:xyz"}},
        {"input without extension", {"/ovi:" + work / "model", "/ovo:" + out, "/ovx:xyz"}},
        {"output of no known format", {"/ovi:" + source, "/ovo:" + work / "out.stl", "/ovx:xyz"}},
        {"missing OBJ input", {"/ovi:" + work / "missing.obj", "/ovo:" + out, "/ovx:xyz"}},
        {"malformed OBJ input", {"/ovi:" + work / "broken.obj", "/ovo:" + out, "/ovx:xyz"}},
        {"OBJ without faces", {"/ovi:" + work / "empty.obj", "/ovo:" + out, "/ovx:xyz"}},
        {"unreadable STEP input", {"/ovi:" + work / "garbage.step", "/ovo:" + work / "out.obj", "/ovx:zyx"}},
        {"BREP input cut short", {"/ovi:" + work / "cut.brep", "/ovo:" + work / "out.obj", "/ovx:zyx"}},
        {"BREP table count beyond the file", {"/ovi:" + work / "counts.brep", "/ovo:" + work / "out.obj", "/ovx:zyx"}},
        {"BREP of an edge alone", {"/ovi:" + work / "edge.brep", "/ovo:" + work / "out.obj", "/ovx:zyx"}},
        {"STEP of an edge alone", {"/ovi:" + work / "edge.step", "/ovo:" + work / "out.obj", "/ovx:zyx"}},
        {"edge alone, repaired", {"/ovi:" + work / "edge.brep", "/ovo:" + work / "out.obj", "/ovx:abc"}},
        {"output folder missing", {"/ovi:" + source, "/ovo:" + work / "no/such/out.step", "/ovx:xyz"}},
        {"output name taken by a folder", {"/ovi:" + source, "/ovo:" + work / "taken.step", "/ovx:xyz"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ToolRun run = Run(c.switches);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.printed, "");
        EXPECT_EQ(work.Entries(), before);
    }
}

TEST_F(OvBrenthalToolTest, WriteThatFailsPartWayLeavesNoFile)
{
    const std::string source = WriteFixture();
    for (const char* extension : {"step", "igs", "brep", "obj"}) {
        SCOPED_TRACE(extension);
        // Every write beyond 200 bytes fails with "file too large".
        const ToolRun run =
            Run({"/ovi:" + source, "/ovo:" + work / (std::string("out.") + extension), "/ovx:abc"}, 200);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.printed, "");
        EXPECT_EQ(work.Entries(), std::vector<std::string> {"model.obj"});
    }
}

// The viewer's Cancel ends the tool with SIGTERM, possibly while it writes.
TEST_F(OvBrenthalToolTest, TerminationWhileWritingLeavesNoFile)
{
    OvMeshModel model;
    AddGroupTriangles(model, "torus", TestTorus(60, 30, 10, 3).Triangles());
    const std::string source = work / "torus.obj";
    ASSERT_TRUE(OvMeshObjFiler().WriteGroups(model, source));
    const std::string program = OV_TEST_BRENTHAL;
    const std::string in = "/ovi:" + source, out = "/ovo:" + work / "torus.step", mode = "/ovx:xyz";
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(in.c_str()), const_cast<char*>(out.c_str()),
                    const_cast<char*>(mode.c_str()), nullptr};
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execv(argv[0], argv);
        _exit(127);
    }
    // The staged file exists from just before the writer starts until the rename.
    bool staged = false;
    for (int wait = 0; wait < 120000 && !staged; ++wait) {
        for (const std::string& name : work.Entries())
            staged = staged || name.find(".part") != std::string::npos;
        if (!staged)
            usleep(500);
    }
    EXPECT_TRUE(staged);
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_EQ(work.Entries(), std::vector<std::string> {"torus.obj"});
}

TEST_F(OvBrenthalToolTest, ExistingTargetIsReplacedOnlyBySuccess)
{
    const std::string source = WriteFixture();
    const std::string target = work / "target.obj";
    WriteFileBytes(target, "earlier\n");
    Convert(work / "missing.step", target, "zyx");
    EXPECT_EQ(ReadFileBytes(target), "earlier\n");
    Convert(source, target, "xyz");
    EXPECT_EQ(ReadGroups(target).size(), 2u);
}

TEST_F(OvBrenthalToolTest, PathsAndNamesBeyondAsciiPassUnchanged)
{
    const std::string folder = work / "Bäume 3";
    std::filesystem::create_directory(folder);
    OvMeshModel model;
    AddGroupTriangles(model, "Würfel", CubeTriangles({0, 0, 0}, 1.0f));
    const std::string source = folder + "/ü cube.obj";
    ASSERT_TRUE(OvMeshObjFiler().WriteGroups(model, source));
    for (const char* extension : {"step", "igs"}) {
        SCOPED_TRACE(extension);
        const std::string solid = folder + "/ö out." + extension;
        const std::string back = folder + "/back.obj";
        Convert(source, solid);
        const ToolRun run = Convert(solid, back, "zyx");
        EXPECT_EQ(run.printed, "");
        const auto groups = ReadGroups(back);
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups.begin()->first, "würfel"); // the OBJ writer lower-cases ASCII letters only
        EXPECT_EQ(groups.begin()->second.first, 12u);
    }
}

// IGES keeps 8 characters of a name: names that agree in those still come back
// as different groups.
TEST_F(OvBrenthalToolTest, CutIgesNamesKeepGroupsApart)
{
    const std::string source = work / "names.obj";
    std::filesystem::copy_file(OV_TEST_DATA "/hostile/group_names_roundtrip.obj", source);
    const std::string solid = work / "names.igs", back = work / "back.obj";
    Convert(source, solid);
    const ToolRun run = Convert(solid, back, "zyx");
    EXPECT_EQ(run.printed, "");
    const auto groups = ReadGroups(back);
    // The OBJ writer lower-cases ASCII letters; "g with space" puts its facet
    // in two groups.
    EXPECT_EQ(groups.size(), 5u);
    for (const char* name : {"longgrou", "longgro1", "grüße", "with", "space"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(groups.count(name), 1u);
        EXPECT_EQ(groups.at(name).first, 1u);
    }
}

// A faceted STEP file from another writer goes down the sewing road.
TEST_F(OvBrenthalToolTest, ForeignFacetedStepIsSewnIntoOneShell)
{
    const std::string assimp = OV_TEST_ASSIMP;
    ASSERT_TRUE(!assimp.empty() && FileExists(assimp)) << "assimp is not installed (scripts/setup.sh installs it)";
    OvMeshModel model;
    AddGroupTriangles(model, "torus", TestTorus(12, 10, 10, 3).Triangles());
    const double volume = SignedVolume(model.mesh);
    const std::string source = work / "torus.obj";
    ASSERT_TRUE(OvMeshObjFiler().WriteGroups(model, source));
    const std::string foreign = work / "torus.stp";
    ASSERT_EQ(OvRunProgram({assimp, "export", source, foreign}).exitCode, 0);
    ASSERT_TRUE(FileExists(foreign));

    const std::string back = work / "back.obj";
    const ToolRun run = Convert(foreign, back, "xyz");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.printed, "");
    const auto groups = ReadGroups(back);
    ASSERT_EQ(groups.size(), 1u);
    // assimp names its one shape "Root".
    ASSERT_EQ(groups.count("root"), 1u);
    EXPECT_EQ(groups.at("root").first, 240u);
    // assimp writes its faces inside out; the conversion keeps the file's
    // orientation, consistently over the whole shell.
    EXPECT_NEAR(std::abs(groups.at("root").second), volume, 1e-3 * volume);
}

} // namespace

namespace {

// A target name that is not UTF-8 (a Latin-1 "café", and a folder of such a
// name): the geometry library is handed only ASCII names, so the real data
// lands under the target's name, and nothing else is left.
TEST_F(OvBrenthalToolTest, TargetNameThatIsNotUtf8GetsTheData)
{
    const std::string source = WriteFixture();
    const std::string latinFolder = work / "d\xe9p\xf4t";
    std::filesystem::create_directory(latinFolder);
    for (const char* extension : {"step", "igs", "brep"}) {
        for (const std::string& folder : {work.path + "/", latinFolder + "/"}) {
            SCOPED_TRACE(std::string(extension) + " in " + folder);
            const std::string target = folder + "caf\xe9." + extension;
            const ToolRun run = Convert(source, target);
            EXPECT_EQ(run.exitCode, 0);
            ASSERT_TRUE(FileExists(target));
            // Read back from an ASCII copy: this test is about the writing.
            const std::string copy = work / (std::string("copy.") + extension);
            std::filesystem::copy_file(target, copy, std::filesystem::copy_options::overwrite_existing);
            EXPECT_GT(std::filesystem::file_size(copy), 0u);
            const std::string back = work / "back.obj";
            Convert(copy, back, "zyx");
            size_t facets = 0;
            for (const auto& [name, group] : ReadGroups(back))
                facets += group.first;
            EXPECT_EQ(facets, 36u);
            std::filesystem::remove(target);
            std::filesystem::remove(copy);
            std::filesystem::remove(back);
            EXPECT_EQ(work.Entries(), (std::vector<std::string> {"d\xe9p\xf4t", "model.obj"}));
            EXPECT_TRUE(std::filesystem::is_empty(latinFolder));
        }
    }
}

// A writer that leaves its staged file empty (or removes it) has written
// nothing: the target is not replaced by an empty file.
TEST(OvStagedOutputTest, EmptyOrMissingStagedFileIsNeverCommitted)
{
    OvTestFolder folder;
    const std::string target = folder / "out.step";
    WriteFileBytes(target, "earlier\n");
    {
        OvStagedOutput output(target);
        ASSERT_FALSE(output.Path().empty());
        EXPECT_FALSE(output.Commit());
    }
    {
        OvStagedOutput output(target);
        ASSERT_EQ(std::remove(output.Path().c_str()), 0);
        EXPECT_FALSE(output.Commit());
    }
    EXPECT_EQ(ReadFileBytes(target), "earlier\n");
    EXPECT_EQ(folder.Entries(), std::vector<std::string> {"out.step"});
    {
        OvStagedOutput output(target);
        WriteFileBytes(output.Path(), "ISO-10303-21;\n");
        EXPECT_TRUE(output.Commit());
    }
    EXPECT_EQ(ReadFileBytes(target), "ISO-10303-21;\n");
    EXPECT_EQ(folder.Entries(), std::vector<std::string> {"out.step"});
}

} // namespace

namespace {

// Solid parts from OpenCASCADE's own samples (Debian's occt-misc).
class OvRealSolidsTest : public OvBrenthalToolTest
{
protected:
    // The part's mesh as Brenthal writes it, read back.
    void ConvertPart(const std::string& part, const std::string& mesh, OvMeshModel& model)
    {
        const std::string brep = "/usr/share/opencascade/data/occ/" + part + ".brep";
        ASSERT_TRUE(FileExists(brep)) << "occt-misc is not installed (scripts/setup.sh installs it)";
        ASSERT_EQ(Convert(brep, mesh).exitCode, 0);
        OvMeshObjFiler().ReadGroups(mesh, model);
    }
};

// No triangle comes out turned against its face: within every shell each edge
// is used at most once in each direction.
TEST_F(OvRealSolidsTest, TrianglesKeepTheirFacesOrientation)
{
    for (const char* part : {"MAT", "Motor-c", "bottle"}) {
        SCOPED_TRACE(part);
        OvMeshModel model;
        ConvertPart(part, work / "mesh.obj", model);
        const std::vector<OvShellFigures> shells = ShellFigures(model.mesh);
        ASSERT_FALSE(shells.empty());
        for (const OvShellFigures& shell : shells) {
            EXPECT_TRUE(shell.consistent);
            if (shell.closedBothWays) {
                EXPECT_GT(shell.volume, 0.0);
            }
        }
    }
}

// FreeCAD's SOT-23 package model is an IGES surface model: its 73 roots are the
// part's trimmed surfaces, each labelled by the exporter ("SOT23000" to
// "SOT23072"). It is one part, named after the file, meshed as OpenCASCADE
// meshes the whole part at 0.1 % of its size.
TEST_F(OvRealSolidsTest, IgesSurfaceModelIsOnePart)
{
    const std::string part = "/usr/share/freecad/Mod/Idf/Idflibs/SOT23.igs";
    ASSERT_TRUE(FileExists(part)) << "freecad-common is not installed (scripts/setup.sh installs it)";
    const std::string mesh = work / "sot23.obj";
    ASSERT_EQ(Convert(part, mesh).exitCode, 0);
    const auto groups = ReadGroups(mesh);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups.begin()->first, "sot23");

    IGESControl_Reader reader;
    ASSERT_EQ(reader.ReadFile(part.c_str()), IFSelect_RetDone);
    reader.TransferRoots();
    const TopoDS_Shape whole = reader.OneShape();
    Bnd_Box box;
    BRepBndLib::Add(whole, box);
    const gp_XYZ size = box.CornerMax().XYZ() - box.CornerMin().XYZ();
    const BRepMesh_IncrementalMesh meshing(whole, 0.001 * std::max({size.X(), size.Y(), size.Z()}), Standard_False,
                                           0.5);
    size_t triangles = 0;
    for (TopExp_Explorer face(whole, TopAbs_FACE); face.More(); face.Next()) {
        TopLoc_Location location;
        const Handle(Poly_Triangulation) faceMesh = BRep_Tool::Triangulation(TopoDS::Face(face.Current()), location);
        triangles += faceMesh.IsNull() ? 0 : faceMesh->NbTriangles();
    }
    ASSERT_GT(triangles, 0u);
    // Sewing the surfaces first moves a few triangles.
    EXPECT_NEAR(static_cast<double>(groups.begin()->second.first), static_cast<double>(triangles), 0.05 * triangles);
}

// A motor of touching solids: through STEP and IGES every shell keeps its
// facets, its volume and its closure.
TEST_F(OvRealSolidsTest, TouchingSolidsKeepTheirShellsAndVolumes)
{
    const std::string mesh = work / "motor.obj";
    OvMeshModel first;
    ConvertPart("Motor-c", mesh, first);
    const std::vector<OvShellFigures> shells = ShellFigures(first.mesh);
    size_t closed = 0;
    for (const OvShellFigures& shell : shells)
        closed += shell.closedBothWays ? 1 : 0;
    EXPECT_GT(closed, 1u);
    for (const char* extension : {"step", "igs"}) {
        SCOPED_TRACE(extension);
        const std::string solid = work / (std::string("motor.") + extension);
        const std::string back = work / "back.obj";
        // The motor's solid files take minutes to read under the sanitizers on
        // two busy cores: the deadline only guards against a hang.
        constexpr int kMotorSeconds = 900;
        ASSERT_EQ(Convert(mesh, solid, "xyz", kMotorSeconds).exitCode, 0);
        ASSERT_EQ(Convert(solid, back, "zyx", kMotorSeconds).exitCode, 0);
        OvMeshModel second;
        OvMeshObjFiler().ReadGroups(back, second);
        const std::vector<OvShellFigures> again = ShellFigures(second.mesh);
        ASSERT_EQ(again.size(), shells.size());
        for (size_t s = 0; s < shells.size(); ++s) {
            EXPECT_EQ(again[s].facets, shells[s].facets);
            EXPECT_NEAR(again[s].volume, shells[s].volume, 1e-4 * std::abs(shells[s].volume) + 1e-6);
            EXPECT_EQ(again[s].closedBothWays, shells[s].closedBothWays);
        }
    }
}

} // namespace

namespace {

// Only regular files are read, a link to one included: a FIFO without a writer,
// a device and a folder are refused at once and leave no output, whatever
// their extension says.
TEST_F(OvBrenthalToolTest, OnlyRegularFilesAreRead)
{
    const std::string source = WriteFixture();
    ASSERT_EQ(Convert(source, work / "model.step").exitCode, 0);
    std::filesystem::create_symlink(work / "model.step", work / "link.step");
    const ToolRun linked = Convert(work / "link.step", work / "linked.obj", "zyx");
    EXPECT_EQ(linked.printed, "");
    size_t facets = 0;
    for (const auto& [name, group] : ReadGroups(work / "linked.obj"))
        facets += group.first;
    EXPECT_EQ(facets, 36u);
    std::filesystem::remove(work / "linked.obj");

    const std::vector<std::string> before = work.Entries();
    for (const char* extension : {"step", "brep", "iges", "obj"}) {
        const std::string output = work / (std::string(extension) == "obj" ? "out.step" : "out.obj");
        const std::string pipe = work / (std::string("pipe.") + extension);
        const std::string device = work / (std::string("zero.") + extension);
        const std::string folder = work / (std::string("folder.") + extension);
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        std::filesystem::create_symlink("/dev/zero", device);
        std::filesystem::create_directory(folder);
        for (const std::string& input : {pipe, device, folder}) {
            SCOPED_TRACE(input);
            // A reader that waits or reads without end is killed after 10 s.
            const ToolRun run = Run({"/ovi:" + input, "/ovo:" + output, "/ovx:zyx"}, 0, 10);
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_EQ(run.printed, "");
            EXPECT_FALSE(FileExists(output));
        }
        std::filesystem::remove(pipe);
        std::filesystem::remove(device);
        std::filesystem::remove(folder);
        EXPECT_EQ(work.Entries(), before);
    }
}

// A STEP file whose header is malformed, or whose data lost a line or refer to
// an entity it lacks, fails the file's global check; what OpenCASCADE still
// transfers of it is converted, whole where nothing of the shapes was lost.
TEST_F(OvBrenthalToolTest, StepDefectsOutsideTheShapesStillConvert)
{
    const std::string source = WriteFixture();
    const std::string sound = work / "sound.step";
    ASSERT_EQ(Convert(source, sound).exitCode, 0);
    const std::string text = ReadFileBytes(sound);
    const std::regex fileName("FILE_NAME\\([^;]*\\);");
    const std::regex productContext("\\n(#\\d+) = PRODUCT_CONTEXT\\([^;]*\\);");
    std::smatch context;
    ASSERT_TRUE(std::regex_search(text, context, productContext));
    // The first face of the pair's first cube (the second shell of the file).
    const std::regex shell("CLOSED_SHELL\\('',\\((#\\d+),");
    const auto secondShell = std::next(std::sregex_iterator(text.begin(), text.end(), shell));
    ASSERT_NE(secondShell, std::sregex_iterator());
    const std::string face = (*secondShell)[1].str();
    const auto replaced = [&text](const std::string& from, const std::string& to) {
        std::string changed = text;
        changed.replace(changed.find(from), from.size(), to);
        return changed;
    };
    const struct
    {
        const char* label;
        std::string text;
        size_t pairFacets;
    } cases[] = {
        {"FILE_NAME of 6 parameters",
         std::regex_replace(text, fileName, "FILE_NAME('part','2024-01-01T00:00:00',('a'),('b'),'c','d');"), 24},
        {"FILE_NAME of 1 parameter", std::regex_replace(text, fileName, "FILE_NAME('part');"), 24},
        {"the product context deleted", replaced(context[0].str(), ""), 24},
        {"the product context missing", replaced("(" + context[1].str() + "))", "(#999999))"), 24},
        {"a face of the pair missing", replaced("CLOSED_SHELL('',(" + face + ",", "CLOSED_SHELL('',(#999999,"), 23},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string damaged = work / "damaged.step";
        WriteFileBytes(damaged, c.text);
        STEPControl_Reader check;
        ASSERT_EQ(check.ReadFile(damaged.c_str()), IFSelect_RetDone);
        EXPECT_TRUE(check.WS()->Model()->GlobalCheck()->HasFailed());
        const std::string back = work / "back.obj";
        const ToolRun run = Convert(damaged, back, "zyx");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.printed, "");
        ExpectFixtureGroups(ReadGroups(back), c.pairFacets);
        std::filesystem::remove(back);
    }
}

} // namespace

namespace {

// Every face of the shape, copied with edges of its own, in an open shell of
// its own; the first face stored reversed. As STEP.
void WriteFacesInShellsOfTheirOwn(const TopoDS_Shape& shape, const std::string& path)
{
    BRep_Builder builder;
    TopoDS_Compound shells;
    builder.MakeCompound(shells);
    bool first = true;
    for (TopExp_Explorer face(shape, TopAbs_FACE); face.More(); face.Next()) {
        TopoDS_Shell shell;
        builder.MakeShell(shell);
        const TopoDS_Shape own = BRepBuilderAPI_Copy(face.Current()).Shape();
        builder.Add(shell, first ? own.Reversed() : own);
        builder.Add(shells, shell);
        first = false;
    }
    STEPControl_Writer writer;
    ASSERT_EQ(writer.Transfer(shells, STEPControl_AsIs), IFSelect_RetDone);
    ASSERT_EQ(writer.Write(path.c_str()), IFSelect_RetDone);
}

// The file's shapes as OpenCASCADE sews them: the volume of the sewn shape and
// of its triangles (meshed at 0.1 % of its size, each triangle in its face's
// orientation), and whether it is closed (no edge of one face only).
struct SewnFigures
{
    double volume = 0.0;
    double meshVolume = 0.0;
    bool closed = true;
};

SewnFigures SewnByTheLibrary(const std::string& step)
{
    STEPControl_Reader reader;
    EXPECT_EQ(reader.ReadFile(step.c_str()), IFSelect_RetDone);
    reader.TransferRoots();
    BRepBuilderAPI_Sewing sewing(1e-6);
    sewing.Load(reader.OneShape());
    sewing.Perform();
    const TopoDS_Shape sewn = sewing.SewedShape();
    SewnFigures figures;
    figures.volume = ShapeVolume(sewn);
    TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge;
    TopExp::MapShapesAndAncestors(sewn, TopAbs_EDGE, TopAbs_FACE, facesOfEdge);
    for (Standard_Integer i = 1; i <= facesOfEdge.Extent(); ++i) {
        if (facesOfEdge(i).Extent() == 1 && !BRep_Tool::Degenerated(TopoDS::Edge(facesOfEdge.FindKey(i))))
            figures.closed = false;
    }
    Bnd_Box box;
    BRepBndLib::Add(sewn, box);
    const gp_XYZ size = box.CornerMax().XYZ() - box.CornerMin().XYZ();
    const BRepMesh_IncrementalMesh meshing(sewn, 0.001 * std::max({size.X(), size.Y(), size.Z()}), Standard_False, 0.5);
    for (TopExp_Explorer face(sewn, TopAbs_FACE); face.More(); face.Next()) {
        TopLoc_Location location;
        const Handle(Poly_Triangulation) faceMesh = BRep_Tool::Triangulation(TopoDS::Face(face.Current()), location);
        if (faceMesh.IsNull())
            continue;
        const double sign = face.Current().Orientation() == TopAbs_REVERSED ? -1.0 : 1.0;
        for (Standard_Integer t = 1; t <= faceMesh->NbTriangles(); ++t) {
            Standard_Integer a, b, c;
            faceMesh->Triangle(t).Get(a, b, c);
            const gp_XYZ p = faceMesh->Node(a).Transformed(location).XYZ();
            const gp_XYZ q = faceMesh->Node(b).Transformed(location).XYZ();
            const gp_XYZ r = faceMesh->Node(c).Transformed(location).XYZ();
            figures.meshVolume += sign * p.Dot(q.Crossed(r)) / 6.0;
        }
    }
    return figures;
}

// Faces stored one per open shell (as some exporters store every face) are
// one surface: sewn together, whatever shell each came in, into a surface
// whose facets all agree in their orientation, closed where OpenCASCADE's own
// sewing closes it, with the volume of that sewn shape. Through STEP again,
// it stays so.
TEST_F(OvBrenthalToolTest, OpenShellsOfOneShapeAreSewnTogether)
{
    const std::string freecad = "/usr/share/freecad/Mod/Idf/Idflibs/";
    ASSERT_TRUE(FileExists(freecad + "SOT23.stp")) << "freecad-common is not installed (scripts/setup.sh installs it)";
    WriteFacesInShellsOfTheirOwn(BRepPrimAPI_MakeBox(gp_Pnt(1, 2, 3), 4, 5, 6).Shape(), work / "box.step");
    WriteFacesInShellsOfTheirOwn(BRepPrimAPI_MakeCylinder(2, 5).Shape(), work / "cylinder.step");
    const struct
    {
        std::string path;
        bool closed;
    } cases[] = {
        {work / "box.step", true},
        {work / "cylinder.step", true},
        {freecad + "SOT23.stp", true},
        // Three holes stay open at the sewing tolerance.
        {freecad + "SOD_323.stp", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const SewnFigures sewn = SewnByTheLibrary(c.path);
        ASSERT_EQ(sewn.closed, c.closed);
        const std::string mesh = work / "mesh.obj";
        ASSERT_EQ(Convert(c.path, mesh).exitCode, 0);
        OvMeshModel first;
        OvMeshObjFiler().ReadGroups(mesh, first);
        const std::vector<OvShellFigures> shells = ShellFigures(first.mesh);
        ASSERT_FALSE(shells.empty());
        size_t closedShells = 0;
        for (const OvShellFigures& shell : shells) {
            EXPECT_TRUE(shell.consistent);
            closedShells += shell.closedBothWays ? 1 : 0;
        }
        if (c.closed) {
            EXPECT_EQ(closedShells, shells.size());
        } else {
            EXPECT_LT(closedShells, shells.size());
        }
        const double volume = SignedVolume(first.mesh);
        EXPECT_NEAR(volume, sewn.meshVolume, 1e-5 * std::abs(sewn.meshVolume));
        if (c.closed) {
            // The facets cut the chords of curved faces.
            EXPECT_NEAR(volume, sewn.volume, 5e-3 * std::abs(sewn.volume));
        }

        const std::string step = work / "again.step", back = work / "back.obj";
        ASSERT_EQ(Convert(mesh, step).exitCode, 0);
        ASSERT_EQ(Convert(step, back, "zyx").exitCode, 0);
        OvMeshModel second;
        OvMeshObjFiler().ReadGroups(back, second);
        const std::vector<OvShellFigures> again = ShellFigures(second.mesh);
        EXPECT_NEAR(SignedVolume(second.mesh), volume, 1e-5 * std::abs(volume));
        for (const OvShellFigures& shell : again)
            EXPECT_TRUE(shell.consistent);
        if (c.closed) {
            ASSERT_EQ(again.size(), shells.size());
            for (size_t s = 0; s < shells.size(); ++s) {
                EXPECT_EQ(again[s].facets, shells[s].facets);
                EXPECT_NEAR(again[s].volume, shells[s].volume, 1e-5 * std::abs(shells[s].volume));
                EXPECT_TRUE(again[s].closedBothWays);
            }
        }
    }
}

} // namespace
