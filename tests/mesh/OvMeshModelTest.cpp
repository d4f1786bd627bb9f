// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "OvMeshModel.h"

namespace {

// Tests that a mesh model starts empty and that Reset returns it to that state while keeping its
// vertex storage. Swap must exchange mesh, groups, current group, colour and name, with each
// group's parent pointer following its mesh into the other model. Group lookups and GroupNames
// must ignore ASCII case. ExpectEmpty is the empty state every test compares against: no groups,
// no vertices or facets, an empty bounding box, white, the name "Untitled" and no current group.
void ExpectEmpty(const OvMeshModel& model)
{
    EXPECT_TRUE(model.groups.empty());
    EXPECT_EQ(model.mesh.VertexCount(), 0u);
    EXPECT_EQ(model.mesh.FacetCount(), 0u);
    EXPECT_TRUE(model.mesh.BoundingBox().IsEmpty());
    EXPECT_EQ(model.colour, 0xFFFFFFu);
    EXPECT_EQ(model.Name(), "Untitled");
    EXPECT_EQ(model.currentGroup, nullptr);
}

TEST(OvMeshModel, NewAndResetModelsAreEmpty)
{
    OvMeshModel model;
    ExpectEmpty(model);

    // Enough triangles to grow the vertex storage, so the chunk count compared after Reset is that
    // of a used mesh.
    for (int i = 0; i < 30000; ++i)
        model.mesh.AddTriangle({{{float(i), 0, 0}, {float(i) + 1, 0, 0}, {float(i), 1, 0}}});
    OvSubmesh3d* body = model.Group("Body");
    body->AddParentFacet(0);
    model.currentGroup = body;
    model.colour = 0x123456;
    model.modelName = "part";
    const size_t chunks = model.mesh.Vertices().ChunkCount();
    model.Reset();
    ExpectEmpty(model);
    EXPECT_EQ(model.mesh.Vertices().ChunkCount(), chunks); // storage kept for the next file
}

TEST(OvMeshModel, SwapExchangesEverythingAndKeepsGroupsOnTheirOwnMesh)
{
    OvMeshModel full;
    for (int i = 0; i < 3; ++i)
        full.mesh.AddTriangle({{{float(i), 0, 0}, {float(i) + 1, 0, 0}, {float(i), 1, 0}}});
    full.Group("Body")->AddParentFacet(2);
    full.currentGroup = full.GroupMesh("Body");
    full.colour = 0x123456;
    full.modelName = "part";
    OvMeshModel empty;

    // Swapping with a fresh model must leave full in the empty state and move every field,
    // including the group's parent pointer, which must point at empty.mesh afterwards.
    empty.Swap(full);
    ExpectEmpty(full);
    EXPECT_EQ(empty.mesh.FacetCount(), 3u);
    EXPECT_EQ(empty.GroupNames(), std::vector<std::string> {"Body"});
    EXPECT_EQ(empty.GroupMesh("Body")->parent, &empty.mesh);
    EXPECT_EQ(empty.currentGroup, empty.GroupMesh("Body"));
    EXPECT_EQ(empty.GroupMesh("Body")->Triangle(0).p[0], (OvPoint3d {2, 0, 0}));
    EXPECT_EQ(empty.colour, 0x123456u);
    EXPECT_EQ(empty.Name(), "part");
    // Both keep working on their own: the welds follow the mesh.
    EXPECT_EQ(empty.mesh.AddVertex({1, 0, 0}), 1u);
    EXPECT_EQ(full.mesh.AddVertex({1, 0, 0}), 0u);
}

TEST(OvMeshModel, GroupNamesIgnoreCase)
{
    OvMeshModel model;
    OvSubmesh3d* body = model.Group("Body");
    EXPECT_EQ(model.Group("BODY"), body);
    EXPECT_EQ(model.GroupMesh("body"), body);
    EXPECT_EQ(model.GroupNames(), std::vector<std::string> {"Body"});

    model.Group("c");
    model.Group("A");
    model.Group("_x");
    // Names sort as if lowercased: "_x" leads because '_' (0x5F) is below 'a' (0x61), though it is
    // above 'A'.
    EXPECT_EQ(model.GroupNames(), (std::vector<std::string> {"_x", "A", "Body", "c"}));
    EXPECT_EQ(model.GroupMesh("Body")->parent, &model.mesh);
}

TEST(OvMeshModel, MissingGroupsAndColours)
{
    OvMeshModel model;
    model.colour = 0x0000FF;
    EXPECT_EQ(model.GroupMesh("none"), nullptr);
    EXPECT_TRUE(model.groups.empty());
    // A missing group reads as the model's colour, and setting the colour of a missing name
    // creates no group.
    EXPECT_EQ(model.GroupColour("none"), 0x0000FFu);
    model.SetGroupColour("none", 0x00FF00);
    EXPECT_TRUE(model.groups.empty());

    model.Group("g");
    EXPECT_EQ(model.GroupColour("G"), 0xFFFFFFu); // new groups are white whatever the model's colour
    model.SetGroupColour("G", 0x00FF00);
    EXPECT_EQ(model.GroupColour("g"), 0x00FF00u);
}

TEST(CompareNoCase, AsciiFoldingOnly)
{
    EXPECT_EQ(CompareNoCase("abc", "ABC"), 0);
    // A string that is a case-folded prefix of the other sorts first.
    EXPECT_LT(CompareNoCase("ab", "ABC"), 0);
    EXPECT_GT(CompareNoCase("b", "A"), 0);
    EXPECT_NE(CompareNoCase("\xC3\xA9", "\xC3\x89"), 0); // é and É stay distinct
}

} // namespace
