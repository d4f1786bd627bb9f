// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "OvMatrix4d.h"
#include "OvSkpMemory.h"
#include "OvSkpReader.h"
#include "OvTestMeshes.h"

namespace {

using Loop = std::vector<OvSkpPoint>;

OvSkpMemoryFace Face(Loop loop, std::shared_ptr<IOvSkpLayer> layer = nullptr)
{
    OvSkpMemoryFace face;
    face.loops = {std::move(loop)};
    face.layer = std::move(layer);
    return face;
}

const Loop kSquare {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

void Translate(double (&m)[16], double x, double y, double z)
{
    m[12] = x, m[13] = y, m[14] = z;
}

struct Scene
{
    std::shared_ptr<OvSkpMemoryReader> reader = std::make_shared<OvSkpMemoryReader>();
    std::shared_ptr<OvSkpMemoryEntities> top = std::make_shared<OvSkpMemoryEntities>();

    bool Read(OvMeshModel& model)
    {
        reader->AddFile("scene.skp", top);
        OvSkpReader skp("scene.skp", reader);
        return skp.Read(model);
    }
};

TEST(OvMatrix4d, TransformAndProduct)
{
    double values[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1}; // turn 90 degrees about z, then move x by 5
    const OvMatrix4d turn(values);
    double x = 1, y = 0, z = 0;
    ASSERT_TRUE(turn.TransformPoint(x, y, z));
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(y, 1);

    // Uniform scale kept in w: the coordinates are divided by it.
    double scaled[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5};
    x = 1, y = 2, z = 3;
    ASSERT_TRUE(OvMatrix4d(scaled).TransformPoint(x, y, z));
    EXPECT_DOUBLE_EQ(x, 2);
    EXPECT_DOUBLE_EQ(z, 6);
    scaled[15] = 0;
    EXPECT_FALSE(OvMatrix4d(scaled).TransformPoint(x, y, z));

    // The product applies its left factor first.
    double move[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Translate(move, 10, 0, 0);
    x = 1, y = 0, z = 0;
    OvMatrix4d::Multiply(turn, OvMatrix4d(move)).TransformPoint(x, y, z);
    EXPECT_DOUBLE_EQ(x, 15);
    EXPECT_DOUBLE_EQ(y, 1);
}

TEST(OvSkpReader, ConvexFaceOnALayerAndTransforms)
{
    Scene scene;
    const auto wall = MakeOvSkpMemoryLayer("Wall");
    scene.top->faces.push_back(Face({{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {2, 2, 0}, {0, 2, 0}}, wall)); // 5 corners

    // The same square in a group moved by (10, 0, 0), and inside a nested group
    // that turns it first.
    auto inner = std::make_shared<OvSkpMemoryEntities>();
    inner->faces.push_back(Face(kSquare, MakeOvSkpMemoryLayer("Inner")));
    OvSkpMemoryGroup turn;
    const double turnValues[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::copy(std::begin(turnValues), std::end(turnValues), turn.matrix);
    turn.contents = inner;
    auto outerContents = std::make_shared<OvSkpMemoryEntities>();
    outerContents->groups.push_back(turn);
    OvSkpMemoryGroup moved;
    Translate(moved.matrix, 10, 0, 0);
    moved.contents = outerContents;
    scene.top->groups.push_back(moved);

    OvMeshModel model;
    ASSERT_TRUE(scene.Read(model));
    ASSERT_NE(model.GroupMesh("Wall"), nullptr);
    EXPECT_EQ(model.GroupMesh("Wall")->FacetCount(), 3u);
    const OvSubmesh3d* square = model.GroupMesh("Inner");
    ASSERT_NE(square, nullptr);
    ASSERT_EQ(square->FacetCount(), 2u);
    // (1, 0, 0) turned to (0, 1, 0), then moved to (10, 1, 0).
    EXPECT_EQ(square->Triangle(0).p[1], (OvPoint3d {10, 1, 0}));
    EXPECT_EQ(square->BoundingBox().min, (OvPoint3d {9, 0, 0}));
    EXPECT_EQ(square->BoundingBox().max, (OvPoint3d {10, 1, 0}));
}

TEST(OvSkpReader, InstancesLayersAndFlags)
{
    Scene scene;
    auto definition = std::make_shared<OvSkpMemoryEntities>();
    definition->faces.push_back(Face(kSquare)); // no layer: inherits
    definition->faces.push_back(Face(kSquare, MakeOvSkpMemoryLayer("wall"))); // own layer wins
    OvSkpMemoryFace hidden = Face(kSquare, MakeOvSkpMemoryLayer("Hidden"));
    hidden.flag = 1;
    definition->faces.push_back(hidden);
    OvSkpMemoryFace degenerate = Face({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, MakeOvSkpMemoryLayer("Line"));
    definition->faces.push_back(degenerate);

    OvSkpMemoryInstance first, second;
    first.definition = second.definition = definition;
    first.layer = MakeOvSkpMemoryLayer("Parts");
    first.hasMaterial = true;
    Translate(second.matrix, 0, 0, 5);
    scene.top->instances = {first, second};
    scene.top->faces.push_back(Face({{0, 0, 9}, {1, 0, 9}, {0, 1, 9}}, MakeOvSkpMemoryLayer("Wall")));

    OvMeshModel model;
    ASSERT_TRUE(scene.Read(model));
    // Layers whose names differ in case feed one group, named after the first met;
    // a skipped face and a degenerate face make no group.
    EXPECT_EQ(model.GroupNames(), (std::vector<std::string> {"", "Parts", "wall"}));
    EXPECT_EQ(model.GroupMesh("Parts")->FacetCount(), 2u);
    EXPECT_EQ(model.GroupMesh("")->FacetCount(), 2u); // the second instance has no layer
    EXPECT_EQ(model.GroupMesh("WALL")->FacetCount(), 5u); // both placements and the top-level face
    EXPECT_EQ(model.GroupMesh("")->BoundingBox().min.z, 5.0f);
    EXPECT_EQ(model.mesh.FacetCount(), 9u);
}

TEST(OvSkpReader, HolesConcaveFacesAndMirrors)
{
    Scene scene;
    // A face with a hole: only its polygon mesh is used.
    OvSkpMemoryFace framed = Face({{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}}, MakeOvSkpMemoryLayer("Frame"));
    framed.loops.push_back({{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}});
    framed.polygons = {{{0, 0, 0}, {3, 0, 0}, {2, 1, 0}, {1, 1, 0}}, {{3, 0, 0}, {3, 3, 0}, {2, 2, 0}, {2, 1, 0}}};
    scene.top->faces.push_back(framed);
    // A concave L-shape: a fan from its first corner would leave the face, so its
    // polygon mesh is used too.
    OvSkpMemoryFace ell =
        Face({{2, 0, 5}, {2, 2, 5}, {0, 2, 5}, {0, 1, 5}, {1, 1, 5}, {1, 0, 5}}, MakeOvSkpMemoryLayer("L"));
    ell.polygons = {{{1, 0, 5}, {2, 0, 5}, {2, 2, 5}, {1, 1, 5}}, {{1, 1, 5}, {2, 2, 5}, {0, 2, 5}, {0, 1, 5}}};
    scene.top->faces.push_back(ell);

    OvMeshModel model;
    ASSERT_TRUE(scene.Read(model));
    EXPECT_EQ(model.GroupMesh("Frame")->FacetCount(), 4u);
    EXPECT_EQ(model.GroupMesh("L")->FacetCount(), 4u);
    for (const char* name : {"Frame", "L"}) {
        const OvSubmesh3d* group = model.GroupMesh(name);
        double area = 0;
        for (size_t i = 0; i < group->FacetCount(); ++i) {
            const OvPoint3d n = TriangleNormal(group->Triangle(i));
            EXPECT_EQ(n.z, 1.0f) << name; // every triangle inside the face faces up
            const OvTriangle3d t = group->Triangle(i);
            area += ((t.p[1].x - t.p[0].x) * (t.p[2].y - t.p[0].y) - (t.p[2].x - t.p[0].x) * (t.p[1].y - t.p[0].y)) / 2;
        }
        EXPECT_DOUBLE_EQ(area, std::string(name) == "Frame" ? 4.0 : 3.0) << name;
    }
}

TEST(OvSkpReader, MirroredInstanceKeepsFacingOutward)
{
    // A closed tetrahedron, outward-facing, placed once as it is and once mirrored in x.
    auto solid = std::make_shared<OvSkpMemoryEntities>();
    const OvSkpPoint a {0, 0, 0}, b {1, 0, 0}, c {0, 1, 0}, d {0, 0, 1};
    for (const Loop& loop : {Loop {a, c, b}, Loop {a, b, d}, Loop {a, d, c}, Loop {b, c, d}})
        solid->faces.push_back(Face(loop));
    OvSkpMemoryInstance plain, mirrored;
    plain.definition = mirrored.definition = solid;
    plain.layer = MakeOvSkpMemoryLayer("Plain");
    mirrored.layer = MakeOvSkpMemoryLayer("Mirrored");
    mirrored.matrix[0] = -1;
    Translate(mirrored.matrix, -5, 0, 0);
    Scene scene;
    scene.top->instances = {plain, mirrored};

    OvMeshModel model;
    ASSERT_TRUE(scene.Read(model));
    EXPECT_NEAR(SignedVolume(*model.GroupMesh("Plain")), 1.0 / 6, 1e-6);
    EXPECT_NEAR(SignedVolume(*model.GroupMesh("Mirrored")), 1.0 / 6, 1e-6);
}

TEST(OvSkpReader, FailuresEndTheRead)
{
    const auto layer = MakeOvSkpMemoryLayer("Kept");
    const char* failingCalls[] = {"Application.Open",   "Document.EntityProvider",
                                  "Provider.Instances", "Instance.Definition",
                                  "Group.Transform",    "Group.Attributes",
                                  "Face.Loops",         "Vertex.Position",
                                  "Provider.Faces",     "Faces.Count",
                                  "Groups.Item"};
    for (const char* call : failingCalls) {
        SCOPED_TRACE(call);
        Scene scene;
        auto nested = std::make_shared<OvSkpMemoryEntities>();
        nested->faces.push_back(Face(kSquare, layer));
        OvSkpMemoryGroup inner;
        inner.layer = layer;
        inner.contents = nested;
        auto middle = std::make_shared<OvSkpMemoryEntities>();
        middle->groups.push_back(inner);
        OvSkpMemoryGroup outer;
        outer.layer = layer;
        outer.contents = middle;
        scene.top->groups.push_back(outer);
        OvSkpMemoryInstance instance;
        instance.definition = std::make_shared<OvSkpMemoryEntities>();
        scene.top->instances.push_back(instance);
        const long heldByScene = layer.use_count();
        scene.reader->plan->call = call;
        // Fail the last use of the call, deep inside the nested groups where it can.
        scene.reader->plan->occurrence = std::string(call).rfind("Group.", 0) == 0 ? 2 : 1;

        OvMeshModel model;
        EXPECT_FALSE(scene.Read(model));
        // Every reference the reader held to the layer is gone with it.
        EXPECT_EQ(layer.use_count(), heldByScene);
    }
}

TEST(OvSkpReader, ZeroScaleFailsAndEmptySceneSucceeds)
{
    Scene scene;
    OvSkpMemoryGroup flat;
    flat.matrix[15] = 0;
    flat.contents = std::make_shared<OvSkpMemoryEntities>();
    flat.contents->faces.push_back(Face(kSquare));
    scene.top->groups.push_back(flat);
    OvMeshModel model;
    EXPECT_FALSE(scene.Read(model));

    Scene empty;
    OvMeshModel emptyModel;
    EXPECT_TRUE(empty.Read(emptyModel));
    EXPECT_EQ(emptyModel.mesh.FacetCount(), 0u);
}

} // namespace
