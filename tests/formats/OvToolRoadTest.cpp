// SPDX-License-Identifier: MIT
// The tool filers of the registry against the real exchange tools, found the
// way the viewer finds them: beside the running program.
#include <gtest/gtest.h>

#include "OvMeshFilerWithTool.h"
#include "OvMeshObjFiler.h"
#include "OvToolTestSupport.h"

#if defined(OV_TEST_BRENTHAL) && defined(OV_TEST_QUILLET)

namespace {

namespace fs = std::filesystem;

class OvToolRoadTest : public OvToolTreeTest
{
protected:
    void SetUp() override
    {
        OvToolTreeTest::SetUp();
        // A program in Brenthal's build folder: Brenthal is in its own folder,
        // Quillet in a sibling one.
        modulePath = (fs::path(OV_TEST_BRENTHAL).parent_path() / "Velmora").string();
        ASSERT_EQ(fs::path(OV_TEST_QUILLET).parent_path().parent_path(),
                  fs::path(OV_TEST_BRENTHAL).parent_path().parent_path());
    }

    OvMeshObjFiler objFiler;
    OvMeshExternalToolAsyncReactor reactor;
};

TEST_F(OvToolRoadTest, SolidFormatsRoundTripThroughBrenthal)
{
    OvMesh3d mesh;
    AddTetrahedron(mesh);
    AddTetrahedron(mesh, 3.0f);
    OvMeshStepFiler step(modulePath, &objFiler, &reactor);
    OvMeshIgesFiler iges(modulePath, &objFiler, &reactor);
    OvMeshBrepFiler brep(modulePath, &objFiler, &reactor);
    const struct
    {
        OvMeshFilerWithTool* filer;
        std::string name, header;
    } cases[] = {
        {&step, "part.stp", "ISO-10303-21;"},
        {&iges, "part.igs", ""},
        {&brep, "part.brep", "DBRep_DrawableShape"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = folder / c.name;
        OvMeshFilerWithTool* filer = c.filer;
        ASSERT_TRUE(filer->WriteMesh(mesh, target));
        const std::string text = ReadFileBytes(target);
        if (!c.header.empty())
            EXPECT_EQ(text.find(c.header), 0u) << text.substr(0, 80);
        else // IGES: fixed 80-column records, the first a start record
            EXPECT_EQ(text.substr(72, 1), "S");
        OvMeshModel readBack;
        ASSERT_TRUE(filer->ReadGroups(target, readBack));
        EXPECT_EQ(readBack.mesh.FacetCount(), 8u);
        EXPECT_FALSE(readBack.GroupNames().empty());
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR((&readBack.mesh.BoundingBox().min.x)[axis], (&mesh.BoundingBox().min.x)[axis], 1e-4);
            EXPECT_NEAR((&readBack.mesh.BoundingBox().max.x)[axis], (&mesh.BoundingBox().max.x)[axis], 1e-4);
        }
        ExpectCleanAfterRun();
    }
    // Only the three targets are left beside each other.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path))
        if (entry.is_regular_file())
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> {"part.brep", "part.igs", "part.stp"}));
}

// A part whose product and shape representation have empty names (as KiCad
// writes them) comes in under the title of the file the user opened, never
// under the name of the exchange file between the programs.
TEST_F(OvToolRoadTest, UnnamedSolidTakesTheOpenedFilesTitle)
{
    const std::string source = folder / "SOT-23 sensor.step";
    fs::copy_file(std::string(OV_TEST_DATA) + "/brenthal/empty_names.step", source);
    OvMeshStepFiler step(modulePath, &objFiler, &reactor);
    OvMeshModel model;
    ASSERT_TRUE(step.ReadGroups(source, model));
    EXPECT_EQ(model.GroupNames(), std::vector<std::string> {"SOT-23 sensor"});
    EXPECT_EQ(model.mesh.FacetCount(), 4u);
    ExpectCleanAfterRun();
}

// Quillet's backend here refuses every SketchUp file: the user reads that the
// format can't be opened or saved on this system, not that the file is bad.
TEST_F(OvToolRoadTest, SketchUpFailsCleanlyThroughQuillet)
{
    OvMeshSkpFiler skp(modulePath, &objFiler, &reactor);
    const std::string target = folder / "model.skp";
    WriteFileBytes(target, "earlier");
    OvMesh3d mesh;
    AddTetrahedron(mesh);
    try {
        skp.WriteMesh(mesh, target);
        ADD_FAILURE() << "no exception";
    } catch (const OvMeshFilerException& error) {
        EXPECT_EQ(error.ErrorMessage(), "SketchUp files can't be saved on this system.");
    }
    EXPECT_EQ(ReadFileBytes(target), "earlier");
    OvMeshModel readBack;
    try {
        skp.ReadGroups(target, readBack);
        ADD_FAILURE() << "no exception";
    } catch (const OvMeshFilerException& error) {
        EXPECT_EQ(error.ErrorMessage(), "SketchUp files can't be opened on this system.");
    }
    ExpectCleanAfterRun();
}

} // namespace

#endif
