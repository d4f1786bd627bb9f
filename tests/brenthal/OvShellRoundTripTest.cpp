// SPDX-License-Identifier: MIT
// Meshes of solids that touch, nest or bend go through every solid format and
// back: each shell comes back on its own, with its facets and its signed
// volume, and every closed shell comes back closed, each edge used once in
// each direction.
#include "OvBrenthalCommands.h"
#include "OvBrenthalTestSupport.h"
#include "OvMeshSolidConversion.h"
#include "OvShapeList.h"
#include "OvSolidsFiler.h"

#include <BRepCheck_Analyzer.hxx>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

std::vector<OvTriangle3d> Joined(std::vector<OvTriangle3d> a, const std::vector<OvTriangle3d>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<OvTriangle3d> InsideOut(std::vector<OvTriangle3d> triangles)
{
    for (OvTriangle3d& t : triangles)
        std::swap(t.p[1], t.p[2]);
    return triangles;
}

// A torus of 24 x 12 cells; its volume as a polyhedron.
double TorusVolume()
{
    OvMesh3d mesh;
    TestTorus(24, 12).Build(mesh);
    return SignedVolume(mesh);
}

struct MeshCase
{
    const char* name;
    std::function<std::vector<OvTriangle3d>()> triangles;
    // Facets and signed volume of every shell, as ShellFigures orders them.
    std::vector<std::pair<size_t, double>> shells;
};

const MeshCase kMeshes[] = {
    {"cube",
     [] {
         return CubeTriangles({0, 0, 0}, 10.0f);
     },
     {{12, 1000.0}}},
    // The shared wall is there twice, once for each cube, turning opposite ways.
    {"two cubes sharing a face",
     [] {
         return Joined(CubeTriangles({0, 0, 0}, 1.0f), CubeTriangles({1, 0, 0}, 2.0f));
     },
     {{12, 1.0}, {12, 8.0}}},
    {"two cubes sharing an edge",
     [] {
         return Joined(CubeTriangles({0, 0, 0}, 1.0f), CubeTriangles({1, 1, 0}, 1.0f));
     },
     {{12, 1.0}, {12, 1.0}}},
    // The inner cube bounds a cavity: its facets face inwards.
    {"a cube inside a cube",
     [] {
         return Joined(CubeTriangles({0, 0, 0}, 10.0f), InsideOut(CubeTriangles({4, 4, 4}, 2.0f)));
     },
     {{12, -8.0}, {12, 1000.0}}},
    {"a torus", [] { return TestTorus(24, 12).Triangles(); }, {{576, TorusVolume()}}},
};

class OvShellRoundTripTest : public ::testing::TestWithParam<const char*>
{
protected:
    OvTestFolder folder;
};

TEST_P(OvShellRoundTripTest, ShellsFacetsAndVolumesSurvive)
{
    const std::string extension = GetParam();
    for (const MeshCase& c : kMeshes) {
        SCOPED_TRACE(c.name);
        OvMeshModel source;
        AddGroupTriangles(source, "part", c.triangles());
        const std::vector<OvShellFigures> expected = ShellFigures(*source.GroupMesh("part"));
        ASSERT_EQ(expected.size(), c.shells.size());
        for (size_t s = 0; s < expected.size(); ++s) {
            EXPECT_EQ(expected[s].facets, c.shells[s].first);
            EXPECT_NEAR(expected[s].volume, c.shells[s].second, 1e-4 * std::abs(c.shells[s].second));
        }

        OvShapeList shapes;
        ASSERT_TRUE(MeshModelToShapes(source, shapes));
        EXPECT_EQ(CountOf(shapes.ShapeAt(0), TopAbs_SHELL), static_cast<int>(c.shells.size()));
        EXPECT_TRUE(BRepCheck_Analyzer(shapes.ShapeAt(0)).IsValid());
        const std::string path = folder / ("part." + extension);
        ASSERT_TRUE(CreateSolidsFiler(extension)->Write(path, shapes));
        OvShapeList read;
        ASSERT_TRUE(CreateSolidsFiler(extension)->Read(path, read));
        OvMeshModel back;
        ShapesToMeshModel(read, back);
        // BREP keeps no names: the group takes the file's title, also "part".
        const OvSubmesh3d* group = back.GroupMesh("part");
        ASSERT_NE(group, nullptr);
        const std::vector<OvShellFigures> found = ShellFigures(*group);
        ASSERT_EQ(found.size(), expected.size());
        for (size_t s = 0; s < expected.size(); ++s) {
            SCOPED_TRACE(s);
            EXPECT_EQ(found[s].facets, expected[s].facets);
            EXPECT_NEAR(found[s].volume, expected[s].volume, 1e-4 * std::abs(expected[s].volume));
            EXPECT_TRUE(expected[s].closedBothWays);
            EXPECT_TRUE(found[s].closedBothWays);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, OvShellRoundTripTest, ::testing::Values("step", "igs", "brep"),
                         [](const auto& info) { return std::string(info.param); });

TEST(OvMeshToShells, RepeatedFacetsAreDroppedOppositeOnesKept)
{
    OvMeshModel model;
    std::vector<OvTriangle3d> repeated;
    for (int copy = 0; copy < 16; ++copy)
        repeated = Joined(repeated, CubeTriangles({0, 0, 0}, 1.0f));
    // The same facets turned round, rotated in their corners: a repeat too.
    for (OvTriangle3d t : CubeTriangles({0, 0, 0}, 1.0f))
        repeated.push_back({{t.p[1], t.p[2], t.p[0]}});
    AddGroupTriangles(model, "cube", repeated);
    const TopoDS_Shape shells = MeshToShells(*model.GroupMesh("cube"));
    EXPECT_EQ(CountOf(shells, TopAbs_FACE), 12);
    EXPECT_EQ(CountOf(shells, TopAbs_SHELL), 1);
    EXPECT_NEAR(ShapeVolume(shells), 1.0, 1e-9);

    OvMeshModel walls;
    AddGroupTriangles(walls, "pair", Joined(CubeTriangles({0, 0, 0}, 1.0f), CubeTriangles({1, 0, 0}, 1.0f)));
    EXPECT_EQ(CountOf(MeshToShells(*walls.GroupMesh("pair")), TopAbs_FACE), 24);
}

} // namespace
