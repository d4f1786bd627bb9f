// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>

#include "OvSkpMemory.h"
#include "OvSkpWriter.h"
#include "OvTestFolder.h"

namespace {

// Adds two triangles covering the unit square at height z to the shared mesh, and makes each a
// facet of the named group, which Group creates on first use.
void AddSquare(OvMeshModel& model, const std::string& group, float z)
{
    for (const OvTriangle3d& t :
         {OvTriangle3d {{{0, 0, z}, {1, 0, z}, {1, 1, z}}}, OvTriangle3d {{{0, 0, z}, {1, 1, z}, {0, 1, z}}}})
        model.Group(group)->AddParentFacet(model.mesh.AddTriangle(t));
}

TEST(OvSkpWriter, OneGroupPerMeshGroupOnItsLayer)
{
    OvTestFolder folder;
    OvMeshModel model;
    AddSquare(model, "B", 1);
    AddSquare(model, "a", 2);
    // Layer0 already exists in a new document, so the layer list must hold it only once.
    AddSquare(model, "Layer0", 3); // a layer the new document already has
    // A group with no facets gives no written group, so four mesh groups make three.
    model.Group("Empty");
    model.mesh.AddTriangle({{{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}}); // in no group: not written

    auto writer = std::make_shared<OvSkpMemoryWriter>();
    ASSERT_TRUE(OvSkpWriter::WriteModel(folder / "out.skp", model, writer));
    ASSERT_EQ(writer->documents.size(), 1u);
    const OvSkpMemoryWrittenDocument& document = *writer->documents[0];
    EXPECT_EQ(document.savedPath, folder / "out.skp");
    EXPECT_TRUE(std::filesystem::exists(folder / "out.skp"));
    // The document's own layer comes first, then each new layer in the order the groups are
    // written.
    EXPECT_EQ(document.layers, (std::vector<std::string> {"Layer0", "a", "B"}));
    ASSERT_EQ(document.groups.size(), 3u);
    // The expected order a, B, Layer0 is neither the order of creation nor byte order, where "B"
    // comes before "a"; it matches the names compared without case.
    const char* names[] = {"a", "B", "Layer0"};
    for (size_t g = 0; g < 3; ++g) {
        SCOPED_TRACE(names[g]);
        const OvSkpMemoryWrittenGroup& group = document.groups[g];
        EXPECT_EQ(group.name, names[g]);
        EXPECT_EQ(group.layer, names[g]);
        ASSERT_EQ(group.faces.size(), 2u);
        // Corners in the facet's order.
        const OvTriangle3d t = model.GroupMesh(names[g])->Triangle(1);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(group.faces[1].corners[k].x, t.p[k].x);
            EXPECT_EQ(group.faces[1].corners[k].y, t.p[k].y);
            EXPECT_EQ(group.faces[1].corners[k].z, t.p[k].z);
        }
        EXPECT_EQ(group.faces[0].layer, names[g]);
    }
}

TEST(OvSkpWriter, ModelWithoutGroupsAndFailures)
{
    OvTestFolder folder;
    OvMeshModel empty;
    auto writer = std::make_shared<OvSkpMemoryWriter>();
    // An empty model still gives one saved document, only with no groups.
    ASSERT_TRUE(OvSkpWriter::WriteModel(folder / "empty.skp", empty, writer));
    EXPECT_TRUE(writer->documents[0]->groups.empty());

    OvMeshModel model;
    AddSquare(model, "A", 0);
    // Each name makes the memory writer fail at that call; whichever step fails, WriteModel
    // returns false and no file is left at the path.
    for (const char* call : {"Application.NewDocument", "Layers.Add", "Entities.AddFaces", "Document.Save"}) {
        SCOPED_TRACE(call);
        auto failing = std::make_shared<OvSkpMemoryWriter>();
        failing->plan->call = call;
        EXPECT_FALSE(OvSkpWriter::WriteModel(folder / "failed.skp", model, failing));
        EXPECT_FALSE(std::filesystem::exists(folder / "failed.skp"));
    }
    // The platform backend has no SketchUp writer.
    EXPECT_FALSE(OvSkpWriter::WriteModel(folder / "platform.skp", model));
    EXPECT_FALSE(std::filesystem::exists(folder / "platform.skp"));
}

} // namespace
