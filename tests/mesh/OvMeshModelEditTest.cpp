// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "OvMeshModel.h"
#include "OvMeshTopology.h"
#include "OvTestMeshes.h"

namespace {

OvFacet Inverted(OvFacet f)
{
    std::swap(f.v[1], f.v[2]);
    return f;
}

// Three boxes; the first two are groups "A" and "b", facets 0-11 and 12-23.
void ThreeBoxes(OvMeshModel& model, bool withGroups)
{
    OvTestMesh scene = TestCube({0, 0, 0}, 1);
    scene.Append(TestCube({3, 0, 0}, 1));
    scene.Append(TestCube({6, 0, 0}, 1));
    scene.Build(model.mesh);
    if (!withGroups)
        return;
    for (size_t f = 0; f < 12; ++f) {
        model.Group("A")->AddParentFacet(f);
        model.Group("b")->AddParentFacet(f + 12);
    }
}

TEST(OvMeshModelEdit, InvertFacets)
{
    OvMeshModel model;
    ThreeBoxes(model, false);
    const std::vector<OvFacet> before = FacetsOf(model.mesh);
    model.InvertAllFacets(); // no groups: the whole mesh
    for (size_t f = 0; f < before.size(); ++f)
        EXPECT_EQ(model.mesh.Facet(f), Inverted(before[f]));
    model.InvertAllFacets();
    EXPECT_EQ(FacetsOf(model.mesh), before);

    OvMeshModel grouped;
    ThreeBoxes(grouped, true);
    const std::vector<OvFacet> groupBefore = FacetsOf(*grouped.GroupMesh("a"));
    grouped.InvertFacets("a");
    for (size_t f = 0; f < 12; ++f)
        EXPECT_EQ(grouped.GroupMesh("A")->Facet(f), Inverted(groupBefore[f]));
    grouped.InvertAllFacets(); // A back, b inverted, the third box in no group kept
    EXPECT_EQ(FacetsOf(*grouped.GroupMesh("A")), groupBefore);
    for (size_t f = 0; f < before.size(); ++f)
        EXPECT_EQ(grouped.mesh.Facet(f), f >= 12 && f < 24 ? Inverted(before[f]) : before[f]) << "facet " << f;
}

// The mesh facet that a group's local facet stands for, corner by corner.
OvFacet ParentCorners(const OvSubmesh3d& group, size_t i)
{
    const OvFacet& local = group.Facet(i);
    return OvFacet::Of(group.ParentVertex(local.v[0]), group.ParentVertex(local.v[1]), group.ParentVertex(local.v[2]));
}

TEST(OvMeshModelEdit, OrientationEditsReachTheMeshAndEveryGroupHoldingTheFacet)
{
    // Three boxes with facets 5 and 20 turned inward. Group A holds the first
    // box and reads its facets in the mesh, b holds copies of the second box's
    // facets, c holds facets 5 and 20, each beside A or b; the third box is in
    // no group.
    using Edit = size_t (*)(OvMeshModel&); // the facets flipped
    const Edit invertAll = [](OvMeshModel& m) { return m.InvertAllFacets(), size_t {0}; };
    const Edit invertA = [](OvMeshModel& m) { return m.InvertFacets("a"), size_t {0}; };
    const Edit invertB = [](OvMeshModel& m) { return m.InvertFacets("B"), size_t {0}; };
    const Edit invertC = [](OvMeshModel& m) { return m.InvertFacets("c"), size_t {0}; };
    const Edit unifyAll = [](OvMeshModel& m) { return m.UnifyAllNormals(); };
    const Edit unifyA = [](OvMeshModel& m) { return m.UnifyNormals("A"); };
    const Edit unifyB = [](OvMeshModel& m) { return m.UnifyNormals("b"); };
    struct Case
    {
        const char* name;
        std::vector<Edit> edits;
        std::vector<size_t> inverted; // mesh facets inverted from the start
        size_t flipped; // by the last edit
    };
    const std::vector<size_t> boxA = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    std::vector<size_t> boxes = boxA;
    for (size_t f = 12; f < 24; ++f)
        boxes.push_back(f);
    const Case cases[] = {
        {"invert the whole model", {invertAll}, boxes, 0},
        {"invert the group reading the mesh", {invertA}, boxA, 0},
        {"invert the group of copies", {invertB}, std::vector<size_t>(boxes.begin() + 12, boxes.end()), 0},
        {"invert the group of facets held twice", {invertC}, {5, 20}, 0},
        {"the latest edit of a facet wins", {invertC, invertA}, {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 20}, 0},
        {"unify the whole model", {unifyAll}, {5, 20}, 2},
        {"unify the group reading the mesh", {unifyA}, {5}, 1},
        {"unify the group of copies", {unifyB}, {20}, 1},
        {"unify after another group inverted the facets", {invertC, unifyAll}, {5, 20}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OvMeshModel model;
        std::vector<OvTriangle3d> triangles;
        for (const float x : {0.0f, 3.0f, 6.0f}) {
            const std::vector<OvTriangle3d> box = CubeTriangles({x, 0, 0}, 1);
            triangles.insert(triangles.end(), box.begin(), box.end());
        }
        for (const size_t f : {5, 20})
            std::swap(triangles[f].p[1], triangles[f].p[2]);
        AddTriangles(model.mesh, triangles); // numbered as the facets first use the vertices
        for (size_t f = 0; f < 12; ++f) {
            model.Group("A")->AddParentFacet(f);
            model.Group("b")->AddParentFacet(f + 12);
        }
        model.Group("c")->AddParentFacet(5);
        model.Group("c")->AddParentFacet(20);
        ASSERT_TRUE(model.GroupMesh("A")->SharesParentFacets());
        ASSERT_FALSE(model.GroupMesh("b")->SharesParentFacets());
        const std::vector<OvFacet> before = FacetsOf(model.mesh);

        size_t flipped = 0;
        for (const Edit edit : c.edits)
            flipped = edit(model);
        EXPECT_EQ(flipped, c.flipped);
        const OvMeshModel& edited = model;
        for (size_t f = 0; f < before.size(); ++f) {
            const bool inverted = std::find(c.inverted.begin(), c.inverted.end(), f) != c.inverted.end();
            EXPECT_EQ(edited.mesh.Facet(f), inverted ? Inverted(before[f]) : before[f]) << "facet " << f;
        }
        // Every group shows each of its facets as the mesh has it.
        for (const std::string& name : edited.GroupNames()) {
            const OvSubmesh3d& group = *edited.GroupMesh(name);
            for (size_t i = 0; i < group.FacetCount(); ++i)
                EXPECT_EQ(ParentCorners(group, i), edited.mesh.Facet(group.ParentFacet(i)))
                    << "group " << name << ", facet " << i;
        }
        // The group that reads its facets in the mesh still does: the edits took no copies.
        EXPECT_TRUE(edited.GroupMesh("A")->SharesParentFacets());
    }
}

TEST(OvMeshModelEdit, UnifyNormals)
{
    OvMeshModel model;
    ThreeBoxes(model, true);
    const std::vector<OvFacet> before = FacetsOf(model.mesh);
    const std::vector<OvFacet> groupBefore = FacetsOf(*model.GroupMesh("b"));
    EXPECT_EQ(model.UnifyNormals("b"), 0u);
    EXPECT_EQ(FacetsOf(*model.GroupMesh("b")), groupBefore);

    // Invert two facets of group b only: unifying b restores its facets and
    // leaves the whole mesh as it was.
    FlipSubmeshFacet(model.GroupMesh("b"), 3);
    FlipSubmeshFacet(model.GroupMesh("b"), 7);
    EXPECT_EQ(model.UnifyNormals("B"), 2u);
    EXPECT_EQ(FacetsOf(*model.GroupMesh("b")), groupBefore);
    EXPECT_EQ(FacetsOf(model.mesh), before);

    // All groups: the sum over the groups; the third box (in no group) is untouched.
    FlipSubmeshFacet(model.GroupMesh("A"), 1);
    FlipSubmeshFacet(model.GroupMesh("b"), 5);
    FlipMeshFacet(&model.mesh, 30);
    EXPECT_EQ(model.UnifyAllNormals(), 2u);
    EXPECT_EQ(model.mesh.Facet(30), Inverted(before[30]));

    // Without groups the whole mesh's own facets are oriented.
    model.groups.clear();
    FlipMeshFacet(&model.mesh, 2);
    EXPECT_EQ(model.UnifyAllNormals(), 2u);
    EXPECT_EQ(FacetsOf(model.mesh), before);
}

TEST(OvMeshModelEdit, FillHoles)
{
    OvMeshModel model;
    OvTestMesh scene = TestCube({0, 0, 0}, 1);
    scene.Append(TestCube({3, 0, 0}, 1));
    scene.Append(TestCube({6, 0, 0}, 1));
    for (const size_t removed : {31, 17, 5}) // one facet out of each box
        scene.facets.erase(scene.facets.begin() + removed);
    scene.Build(model.mesh); // 33 facets
    for (size_t f = 0; f < 11; ++f) {
        model.Group("A")->AddParentFacet(f);
        model.Group("b")->AddParentFacet(f + 11);
    }
    EXPECT_EQ(model.FillHoles("a"), 1u);
    EXPECT_EQ(model.currentGroup, model.GroupMesh("A"));
    EXPECT_EQ(model.mesh.FacetCount(), 34u);
    ASSERT_EQ(model.GroupMesh("A")->FacetCount(), 12u);
    EXPECT_EQ(model.GroupMesh("A")->ParentFacet(11), 33u);
    EXPECT_EQ(model.GroupMesh("b")->FacetCount(), 11u);
    EXPECT_EQ(model.UnifyNormals("A"), 0u); // the new facet faces outward

    // All groups: A has no hole left, b gets one; b stays current.
    EXPECT_EQ(model.FillAllHoles(), 1u);
    EXPECT_EQ(model.currentGroup, model.GroupMesh("b"));
    EXPECT_EQ(model.mesh.FacetCount(), 35u);
    EXPECT_EQ(model.GroupMesh("b")->FacetCount(), 12u);

    // Without groups: the third box's hole is closed in the whole mesh.
    model.groups.clear();
    model.currentGroup = nullptr;
    EXPECT_EQ(model.FillAllHoles(), 1u);
    EXPECT_EQ(model.mesh.FacetCount(), 36u);
    EXPECT_EQ(model.FillAllHoles(), 0u);
    EXPECT_EQ(model.UnifyAllNormals(), 0u);
}

TEST(OvMeshModelEdit, SplitShells)
{
    OvMeshModel model;
    ThreeBoxes(model, true);
    model.modelName = "boxes";
    model.colour = 0x3366AA;
    model.currentGroup = model.GroupMesh("A");
    const std::vector<OvFacet> before = FacetsOf(model.mesh);
    model.SplitShells();
    EXPECT_EQ(model.currentGroup, nullptr);
    ASSERT_EQ(model.GroupNames(), (std::vector<std::string> {"boxes.001", "boxes.002", "boxes.003"}));
    for (size_t s = 0; s < 3; ++s) {
        const std::string name = model.GroupNames()[s];
        const OvSubmesh3d& group = *model.GroupMesh(name);
        ASSERT_EQ(group.FacetCount(), 12u);
        EXPECT_EQ(group.VertexCount(), 8u);
        for (size_t i = 0; i < 12; ++i)
            EXPECT_EQ(group.ParentFacet(i) / 12, s);
        EXPECT_EQ(model.GroupColour(name), 0x3366AAu);
    }
    EXPECT_EQ(FacetsOf(model.mesh), before);

    OvMeshModel empty;
    empty.Group("old");
    empty.SplitShells();
    EXPECT_TRUE(empty.groups.empty());

    // The thousandth shell's number takes four digits.
    OvMeshModel many;
    many.modelName = "part";
    for (int i = 0; i < 1000; ++i)
        many.mesh.AddTriangle({{{float(2 * i), 0, 0}, {float(2 * i) + 1, 0, 0}, {float(2 * i), 1, 0}}});
    many.SplitShells();
    EXPECT_EQ(many.groups.size(), 1000u);
    EXPECT_NE(many.GroupMesh("part.999"), nullptr);
    ASSERT_NE(many.GroupMesh("part.1000"), nullptr);
    EXPECT_EQ(many.GroupMesh("part.1000")->ParentFacet(0), 999u);
}

TEST(OvMeshModelEdit, DeleteGroupRemovesTheFacetsNoOtherGroupHolds)
{
    // Boxes A (facets 0-11) and b (12-23) are groups, the third box is in none;
    // "shared" holds facet 0 of A (vertices 0, 2, 3) and facet 30 of the third box.
    OvMeshModel model;
    ThreeBoxes(model, true);
    model.Group("shared")->AddParentFacet(0);
    model.Group("shared")->AddParentFacet(30);
    const size_t lonely = model.mesh.AddVertex({-5, -5, -5}); // used by no facet
    model.GroupMesh("b")->Facet(4) = Inverted(model.GroupMesh("b")->Facet(4)); // an edit of b alone
    model.currentGroup = model.GroupMesh("A");
    // A's facets 1 to 11 go; the rest stay in their order.
    const std::vector<OvTriangle3d> before = TrianglesOf(model.mesh);
    std::vector<OvTriangle3d> kept = {before.front()};
    kept.insert(kept.end(), before.begin() + 12, before.end());
    const std::vector<OvTriangle3d> groupB = TrianglesOf(*model.GroupMesh("b"));
    const std::vector<OvFacet> localB = FacetsOf(*model.GroupMesh("b"));
    const std::vector<OvTriangle3d> shared = TrianglesOf(*model.GroupMesh("shared"));

    ASSERT_TRUE(model.DeleteGroup("a"));
    EXPECT_EQ(model.GroupNames(), (std::vector<std::string> {"b", "shared"}));
    EXPECT_EQ(model.currentGroup, nullptr);
    EXPECT_EQ(model.mesh.FacetCount(), 25u);
    EXPECT_EQ(model.mesh.VertexCount(), 25u - 5u); // A's other five corners are gone
    EXPECT_TRUE(SameTriangles(TrianglesOf(model.mesh), kept));
    EXPECT_EQ(model.mesh.Vertex(lonely - 5), (OvPoint3d {-5, -5, -5}));
    // The other groups show the same triangles through the new numbers, with
    // their own local numbering and edits.
    EXPECT_TRUE(SameTriangles(TrianglesOf(*model.GroupMesh("b")), groupB));
    EXPECT_EQ(FacetsOf(*model.GroupMesh("b")), localB);
    EXPECT_TRUE(SameTriangles(TrianglesOf(*model.GroupMesh("shared")), shared));
    EXPECT_EQ(model.GroupMesh("shared")->ParentFacet(0), 0u);
    EXPECT_EQ(model.GroupMesh("shared")->ParentFacet(1), 30u - 11u);
    EXPECT_FALSE(model.DeleteGroup("a"));

    // Deleting b takes its box away: the box shrinks to what is left, and points
    // that were b's are new vertices again while the kept ones still weld.
    ASSERT_TRUE(model.DeleteGroup("B"));
    EXPECT_EQ(model.mesh.FacetCount(), 13u);
    EXPECT_EQ(model.mesh.VertexCount(), 12u);
    EXPECT_EQ(model.mesh.BoundingBox().min, (OvPoint3d {-5, -5, -5}));
    EXPECT_EQ(model.mesh.BoundingBox().max, (OvPoint3d {7, 1, 1}));
    EXPECT_EQ(model.mesh.AddVertex({6, 1, 1}), 9u);
    EXPECT_EQ(model.mesh.AddVertex({3, 0, 0}), 12u);
    // The last group's two facets go too; the third box's facets that were
    // never in a group stay.
    ASSERT_TRUE(model.DeleteGroup("shared"));
    EXPECT_EQ(model.mesh.FacetCount(), 11u);
    EXPECT_TRUE(model.groups.empty());
}

TEST(OvMeshModelEdit, DeleteGroupKeepsFacetsAnotherGroupHolds)
{
    OvMeshModel model;
    ThreeBoxes(model, true);
    for (size_t f = 0; f < 12; ++f)
        model.Group("copy")->AddParentFacet(f);
    const std::vector<OvFacet> before = FacetsOf(model.mesh);
    ASSERT_TRUE(model.DeleteGroup("A"));
    EXPECT_EQ(FacetsOf(model.mesh), before);
    EXPECT_EQ(model.GroupMesh("copy")->FacetCount(), 12u);
}

TEST(OvMeshModelEdit, UnknownNamesChangeNothing)
{
    OvMeshModel model;
    ThreeBoxes(model, true);
    FlipMeshFacet(&model.mesh, 0);
    const std::vector<OvFacet> before = FacetsOf(model.mesh);
    model.InvertFacets("nothing");
    EXPECT_EQ(model.UnifyNormals("nothing"), 0u);
    EXPECT_EQ(model.FillHoles("nothing"), 0u);
    EXPECT_FALSE(model.DeleteGroup("nothing"));
    EXPECT_EQ(model.groups.size(), 2u);
    EXPECT_EQ(model.currentGroup, nullptr);
    EXPECT_EQ(FacetsOf(model.mesh), before);
}

} // namespace
