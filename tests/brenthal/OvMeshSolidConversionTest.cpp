// SPDX-License-Identifier: MIT
#include "OvMeshSolidConversion.h"

#include "OvBrenthalTestSupport.h"
#include "OvShapeList.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

namespace {

// Twelve triangles make 12 cube edges plus 6 face diagonals, each shared by two faces: 18 edges.
// Unsewn faces would keep 36.
TEST(OvMeshSolidConversion, CubeGroupBecomesOneSewnOutwardShape)
{
    OvMeshModel model;
    AddGroupTriangles(model, "cube", CubeTriangles({0, 0, 0}, 10.0f));
    OvShapeList list;
    ASSERT_TRUE(MeshModelToShapes(model, list));
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.NameAt(0), "cube");
    const TopoDS_Shape& shape = list.ShapeAt(0);
    EXPECT_EQ(CountOf(shape, TopAbs_FACE), 12);
    EXPECT_EQ(CountOf(shape, TopAbs_SHELL), 1);
    EXPECT_EQ(CountOf(shape, TopAbs_EDGE), 18); // shared edges: sewn
    EXPECT_TRUE(BRepCheck_Analyzer(shape).IsValid());
    EXPECT_NEAR(ShapeVolume(shape), 1000.0, 1e-6);
}

// The list follows group names, not the order the groups were added, and a group with no facets
// still gets an entry with no faces and zero volume.
TEST(OvMeshSolidConversion, GroupsBecomeShapesInNameOrder)
{
    OvMeshModel model;
    AddGroupTriangles(model, "zeta", CubeTriangles({0, 0, 0}, 1.0f));
    AddGroupTriangles(model, "Alpha", CubeTriangles({5, 0, 0}, 2.0f));
    // Two shells in one group, and a facet that makes no face.
    std::vector<OvTriangle3d> twoShells = CubeTriangles({0, 5, 0}, 1.0f);
    const auto second = CubeTriangles({3, 5, 0}, 1.0f);
    twoShells.insert(twoShells.end(), second.begin(), second.end());
    AddGroupTriangles(model, "beta", twoShells);
    model.Group("empty");

    OvShapeList list;
    ASSERT_TRUE(MeshModelToShapes(model, list));
    ASSERT_EQ(list.Count(), 4u);
    const struct
    {
        const char* name;
        int faces;
        int shells;
        double volume;
    } expected[] = {{"Alpha", 12, 1, 8.0}, {"beta", 24, 2, 2.0}, {"empty", 0, 0, 0.0}, {"zeta", 12, 1, 1.0}};
    for (size_t i = 0; i < list.Count(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(list.NameAt(i), expected[i].name);
        EXPECT_EQ(CountOf(list.ShapeAt(i), TopAbs_FACE), expected[i].faces);
        EXPECT_EQ(CountOf(list.ShapeAt(i), TopAbs_SHELL), expected[i].shells);
        EXPECT_NEAR(ShapeVolume(list.ShapeAt(i)), expected[i].volume, 1e-6);
    }
}

// A collinear facet and one with a NaN corner reach the group through the test access; conversion
// must drop both and keep the cube's 12 faces.
TEST(OvMeshSolidConversion, FacetsThatMakeNoFaceAreSkipped)
{
    // The mesh refuses such triangles itself, so they are placed straight into
    // the facet arrays, as a reader of a hostile file might.
    OvMeshModel model;
    AddGroupTriangles(model, "part", CubeTriangles({0, 0, 0}, 1.0f));
    const size_t a = model.mesh.AddVertex({0, 0, 5});
    const size_t b = model.mesh.AddVertex({1, 0, 5});
    const size_t c = model.mesh.AddVertex({2, 0, 5}); // collinear with a and b
    OvMesh3dTestAccess::Vertices(model.mesh).PushBack({NAN, 0, 5});
    const size_t n = model.mesh.VertexCount() - 1;
    for (const OvFacet& f : {OvFacet::Of(a, b, c), OvFacet::Of(a, b, n)}) {
        const size_t facet = model.mesh.AddFacet(f);
        ASSERT_NE(facet, OvNoIndex);
        model.Group("part")->AddParentFacet(facet);
    }
    // 12 cube facets plus the 2 bad ones give 14, so both bad facets are in the group the
    // conversion reads.
    ASSERT_EQ(model.GroupMesh("part")->FacetCount(), 14u);
    OvShapeList list;
    ASSERT_TRUE(MeshModelToShapes(model, list));
    EXPECT_EQ(CountOf(list.ShapeAt(0), TopAbs_FACE), 12);
}

// Facets outside every group are ignored: the conversion reports false and adds nothing.
TEST(OvMeshSolidConversion, ModelWithoutGroupsGivesAnEmptyList)
{
    OvMeshModel model;
    model.mesh.AddTriangle({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
    OvShapeList list;
    EXPECT_FALSE(MeshModelToShapes(model, list));
    EXPECT_EQ(list.Count(), 0u);
}

// Reversed shapes must give the same triangles wound the other way, so their signed volume changes
// sign. The sphere is tessellated, so its volume, about 523.6, is only matched within 1 %.
TEST(OvMeshSolidConversion, ShapesBecomeTrianglesWoundByFaceOrientation)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 2.0, 3.0, 4.0).Shape();
    const double radius = 5.0;
    const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(gp_Pnt(20, 0, 0), radius).Shape();
    const double sphereVolume = 4.0 / 3.0 * std::numbers::pi * radius * radius * radius;
    const struct
    {
        const char* name;
        TopoDS_Shape shape;
        double volume;
        double tolerance;
    } cases[] = {
        {"box", box, 24.0, 1e-4},
        {"inside-out box", box.Reversed(), -24.0, 1e-4},
        // A deflection of 0.1 % of the extent loses well under 1 % of the volume.
        {"sphere", sphere, sphereVolume, 0.01 * sphereVolume},
        {"inside-out sphere", sphere.Reversed(), -sphereVolume, 0.01 * sphereVolume},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OvShapeList list;
        list.Add(c.shape, c.name);
        OvMeshModel model;
        ShapesToMeshModel(list, model);
        ASSERT_EQ(model.groups.size(), 1u);
        const OvSubmesh3d* group = model.GroupMesh(c.name);
        ASSERT_NE(group, nullptr);
        // Converting also makes the new group the model's current group.
        EXPECT_EQ(model.currentGroup, group);
        EXPECT_GT(group->FacetCount(), 0u);
        EXPECT_NEAR(SignedVolume(*group), c.volume, c.tolerance);
    }
}

// Each face brings its own corners; welding must merge them back to the cube's 8 vertices.
TEST(OvMeshSolidConversion, CubeMeshRoundTripsThroughShapes)
{
    OvMeshModel source;
    AddGroupTriangles(source, "cube", CubeTriangles({1, 2, 3}, 10.0f));
    OvShapeList list;
    ASSERT_TRUE(MeshModelToShapes(source, list));
    OvMeshModel result;
    ShapesToMeshModel(list, result);
    const OvSubmesh3d* group = result.GroupMesh("cube");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->FacetCount(), 12u);
    EXPECT_EQ(group->VertexCount(), 8u); // corners welded again
    EXPECT_NEAR(SignedVolume(*group), 1000.0, 1e-3);
}

// "Part" and "PART" go into one group, named "part": 12 + 12 facets, volume 2. An empty compound
// yields no triangles and so no group, even when it is the only shape.
TEST(OvMeshSolidConversion, CaseVariantsShareAGroupAndVoidShapesAddNone)
{
    OvShapeList list;
    list.Add(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 1, 1, 1).Shape(), "Part");
    list.Add(BRepPrimAPI_MakeBox(gp_Pnt(5, 0, 0), 1, 1, 1).Shape(), "PART");
    TopoDS_Compound empty;
    TopoDS_Builder().MakeCompound(empty);
    list.Add(empty, "nothing");
    ASSERT_EQ(list.Count(), 3u);

    OvMeshModel model;
    ShapesToMeshModel(list, model);
    ASSERT_EQ(model.groups.size(), 1u);
    const OvSubmesh3d* group = model.GroupMesh("part");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->FacetCount(), 24u);
    EXPECT_NEAR(SignedVolume(*group), 2.0, 1e-5);

    OvShapeList onlyVoid;
    onlyVoid.Add(empty, "nothing");
    OvMeshModel none;
    ShapesToMeshModel(onlyVoid, none);
    EXPECT_TRUE(none.groups.empty());
    EXPECT_EQ(none.mesh.FacetCount(), 0u);
}

// Facets first .. first + count - 1.
std::vector<size_t> FacetRun(size_t first, size_t count)
{
    // FacetRun(12, 3) is {12, 13, 14}; a count of 0 gives an empty run.
    std::vector<size_t> run(count);
    for (size_t i = 0; i < count; ++i)
        run[i] = first + i;
    return run;
}

// DivideIntoSolidShells returns the facet indices of each shell, shells ordered by their first
// facet. Where more than two facets meet at an edge, facets are paired so that two cubes touching
// at an edge or a wall stay apart. In the interleaved case, even indices hold the second cube, so
// it is the first shell. A triangle touching the open box only at a corner stays alone. In the
// fin, facets 0 and 2 run the shared edge in opposite directions and pair; facet 1 is left alone.
TEST(OvMeshSolidConversion, DivisionPairsFacetsAcrossCrowdedEdges)
{
    const std::vector<OvTriangle3d> cube = CubeTriangles({0, 0, 0}, 1.0f);
    const auto join = [](std::vector<OvTriangle3d> a, const std::vector<OvTriangle3d>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The second cube's facets and the first's taken in turn, the second's first.
    std::vector<OvTriangle3d> interleaved;
    const std::vector<OvTriangle3d> beside = CubeTriangles({1, 0, 0}, 1.0f);
    for (size_t i = 0; i < 12; ++i) {
        interleaved.push_back(beside[i]);
        interleaved.push_back(cube[i]);
    }
    std::vector<OvTriangle3d> openBox(cube.begin(), cube.begin() + 10);
    openBox.push_back({{{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}});
    openBox.push_back({{{0, 0, 0}, {-1, 0, 0}, {0, -1, 0}}}); // touches the box at one corner
    // Three faces on the edge (0,0,0)-(1,0,0): a fin (facet 1) between the
    // two halves of a sheet.
    const std::vector<OvTriangle3d> fin = {{{{0, 0, 0}, {1, 0, 0}, {0.5f, 1, 0}}},
                                           {{{0, 0, 0}, {1, 0, 0}, {0.5f, 0, 1}}},
                                           {{{1, 0, 0}, {0, 0, 0}, {0.5f, -1, 0}}}};
    const std::vector<OvTriangle3d> apart = join(cube, {{{{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}}});
    const struct
    {
        const char* name;
        std::vector<OvTriangle3d> triangles;
        // Facets with a repeated corner, placed straight into the arrays:
        // corners (by position) of an earlier facet.
        std::vector<std::array<size_t, 4>> repeated;
        std::vector<std::vector<size_t>> shells;
    } cases[] = {
        {"no facets", {}, {}, {}},
        {"two cubes sharing an edge",
         join(cube, CubeTriangles({1, 1, 0}, 1.0f)),
         {},
         {FacetRun(0, 12), FacetRun(12, 12)}},
        {"two cubes sharing a wall", join(cube, beside), {}, {FacetRun(0, 12), FacetRun(12, 12)}},
        {"two cubes sharing a wall, facets interleaved",
         interleaved,
         {},
         {{0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22}, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23}}},
        {"open box and loose faces", openBox, {}, {FacetRun(0, 10), {10}, {11}}},
        {"three faces at one edge", fin, {}, {{0, 2}, {1}}},
        {"facets with a repeated corner", apart, {{12, 0, 1, 0}, {0, 1, 2, 1}}, {FacetRun(0, 12), {12}, {13}, {14}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OvMesh3d mesh;
        AddTriangles(mesh, c.triangles);
        ASSERT_EQ(mesh.FacetCount(), c.triangles.size());
        // Each entry names a facet and three of its corner slots: {12, 0, 1, 0} appends facet 13
        // with corners v0, v1, v0 of facet 12, and {0, 1, 2, 1} appends facet 14 from facet 0.
        // Each becomes a shell of its own without joining the cube.
        for (const auto& [facet, a, b, d] : c.repeated) {
            const OvFacet f = mesh.Facet(facet);
            OvMesh3dTestAccess::Facets(mesh).PushBack(OvFacet::Of(f.v[a], f.v[b], f.v[d]));
        }
        EXPECT_EQ(DivideIntoSolidShells(mesh), c.shells);
    }
}

// IsEqual demands the same underlying shape, location and orientation, so converting to a mesh
// must not replace or reorient the listed shape.
TEST(OvMeshSolidConversion, WritingLeavesTheListUnchanged)
{
    OvMeshModel source;
    AddGroupTriangles(source, "cube", CubeTriangles({0, 0, 0}, 1.0f));
    OvShapeList list;
    ASSERT_TRUE(MeshModelToShapes(source, list));
    const TopoDS_Shape before = list.ShapeAt(0);
    OvMeshModel result;
    ShapesToMeshModel(list, result);
    EXPECT_TRUE(list.ShapeAt(0).IsEqual(before));
    EXPECT_EQ(list.Count(), 1u);
}

} // namespace
