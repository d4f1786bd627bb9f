// SPDX-License-Identifier: MIT
// A submesh that holds a whole mesh's first facets in the mesh's order reads
// them in the mesh instead of keeping copies. These tests hold such submeshes
// to what a submesh that copies every facet and number as it is added gives,
// through every change that could tell the two apart: facets added out of
// order, changes to the group's facets or to the mesh's, copies, deleted
// groups, filled holes, swapped models, and OBJ files with and without groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "OvMeshObjFiler.h"
#include "OvMeshTopology.h"
#include "OvTestFolder.h"
#include "OvTestMeshes.h"

namespace {

// The plain representation: copies of the local facets, the parent vertex of
// every local vertex and the parent facet of every local facet, made when each
// facet is added and changed only by the submesh's own edits.
struct CopyingSubmesh
{
    std::vector<OvFacet> facets;
    std::vector<size_t> parentVertex;
    std::vector<size_t> parentFacet;

    void Add(const IOvMesh3d& parent, size_t facet)
    {
        OvFacet local;
        for (int k = 0; k < 3; ++k) {
            const size_t p = parent.Facet(facet).v[k];
            const auto found = std::find(parentVertex.begin(), parentVertex.end(), p);
            local.v[k] = static_cast<OvIndex32>(found - parentVertex.begin());
            if (found == parentVertex.end())
                parentVertex.push_back(p);
        }
        facets.push_back(local);
        parentFacet.push_back(facet);
    }
    void Flip(size_t i) { std::swap(facets[i].v[1], facets[i].v[2]); }
    size_t LocalVertexOf(size_t p) const
    {
        const auto found = std::find(parentVertex.begin(), parentVertex.end(), p);
        return found == parentVertex.end() ? OvIndexMap::kNone : size_t(found - parentVertex.begin());
    }
};

void ExpectSame(const OvSubmesh3d& group, const CopyingSubmesh& reference, const OvMesh3d& mesh)
{
    ASSERT_EQ(group.FacetCount(), reference.facets.size());
    ASSERT_EQ(group.VertexCount(), reference.parentVertex.size());
    for (size_t i = 0; i < reference.facets.size(); ++i) {
        ASSERT_EQ(group.Facet(i), reference.facets[i]) << "facet " << i;
        ASSERT_EQ(group.ParentFacet(i), reference.parentFacet[i]) << "facet " << i;
    }
    OvBoundingBox box;
    for (size_t v = 0; v < reference.parentVertex.size(); ++v) {
        ASSERT_EQ(group.ParentVertex(v), reference.parentVertex[v]) << "vertex " << v;
        ASSERT_EQ(&group.Vertex(v), &mesh.Vertex(reference.parentVertex[v])) << "vertex " << v;
        box.Extend(mesh.Vertex(reference.parentVertex[v]));
    }
    for (size_t p = 0; p <= mesh.VertexCount(); ++p)
        ASSERT_EQ(group.LocalVertexOf(p), reference.LocalVertexOf(p)) << "parent vertex " << p;
    EXPECT_EQ(group.BoundingBox().min, box.min);
    EXPECT_EQ(group.BoundingBox().max, box.max);
}

enum class Op
{
    kAdd, // group adds parent facets a to b - 1
    kFlipMesh, // the mesh's facet a is inverted in place
    kFlipGroup, // the group's facet a is inverted
    kInvert, // the model inverts the group
    kCopy, // other becomes a new group copied from group
    kAssign, // other (existing) is assigned group
    kDelete, // the model deletes the group
    kFillHoles, // the model fills the group's holes
    kBox, // the group's box is asked for (the group made when there is none)
    kSwap, // the model is swapped into another model and back
    kAddTriangle, // a triangle of mesh vertices a, b and a new point is added to the mesh
    kShares, // the group reads its facets in the mesh (a = 1) or holds copies (a = 0)
};

struct Step
{
    Op op;
    std::string group = {};
    size_t a = 0;
    size_t b = 0;
    std::string other = {};
};

// The torus of 5 x 4 vertices and 40 facets without its facet 17, so that
// filling holes has one to close.
OvTestMesh HoledTorus()
{
    OvTestMesh torus = TestTorus(5, 4);
    torus.facets.erase(torus.facets.begin() + 17);
    return torus;
}

// The model's mesh facets and groups stepped through the script, and beside
// them the mesh's facets and the groups as the plain representation has them.
class Stepper
{
public:
    Stepper(OvMeshModel& target, bool firstUseOrder) : model(target), checkSharing(firstUseOrder)
    {
        const OvTestMesh torus = HoledTorus();
        if (firstUseOrder)
            AddTriangles(model.mesh, torus.Triangles()); // vertices numbered as facets first use them
        else
            torus.Build(model.mesh); // the torus's own numbering, ring by ring
        meshFacets = FacetsOf(model.mesh);
    }

    void Run(const Step& step)
    {
        const size_t count = model.mesh.FacetCount();
        switch (step.op) {
        case Op::kAdd:
            for (size_t f = step.a; f < std::min(step.b, count); ++f) {
                model.Group(step.group)->AddParentFacet(f);
                groups[step.group].Add(model.mesh, f);
            }
            break;
        case Op::kFlipMesh:
            FlipMeshFacet(&model.mesh, step.a);
            std::swap(meshFacets[step.a].v[1], meshFacets[step.a].v[2]);
            break;
        case Op::kFlipGroup:
            FlipSubmeshFacet(model.GroupMesh(step.group), step.a);
            groups[step.group].Flip(step.a);
            break;
        case Op::kInvert:
            model.InvertFacets(step.group);
            Invert(step.group);
            break;
        case Op::kCopy:
            model.groups.emplace(step.other, model.groups.at(step.group));
            groups[step.other] = groups[step.group];
            break;
        case Op::kAssign:
            *model.GroupMesh(step.other) = *model.GroupMesh(step.group);
            groups[step.other] = groups[step.group];
            break;
        case Op::kDelete:
            Delete(step.group);
            break;
        case Op::kFillHoles:
            model.FillHoles(step.group);
            for (size_t f = count; f < model.mesh.FacetCount(); ++f) {
                groups[step.group].Add(model.mesh, f);
                meshFacets.push_back(std::as_const(model.mesh).Facet(f));
            }
            break;
        case Op::kBox:
            (void)model.Group(step.group)->BoundingBox();
            (void)groups[step.group];
            break;
        case Op::kSwap: {
            OvMeshModel other;
            model.Swap(other);
            Check(other);
            model.Swap(other);
            break;
        }
        case Op::kAddTriangle: {
            const OvFacet first = std::as_const(model.mesh).Facet(0);
            const size_t fresh = model.mesh.AddVertex({50.0f + float(count), 0.0f, 0.0f});
            ASSERT_NE(model.mesh.AddFacet(OvFacet::Of(first.v[step.a], first.v[step.b], fresh)), OvNoIndex);
            meshFacets.push_back(std::as_const(model.mesh).Facet(count));
            break;
        }
        case Op::kShares:
            if (checkSharing) {
                EXPECT_EQ(model.GroupMesh(step.group)->SharesParentFacets(), step.a == 1);
            }
            break;
        }
        Check(model);
    }

private:
    // The plain representation's inversion: the group's facets are inverted,
    // the mesh's facets they stand for take their orientation, and so does
    // every copy of those facets that any group holds.
    void Invert(const std::string& name)
    {
        CopyingSubmesh& inverted = groups[name];
        std::vector<bool> turned(meshFacets.size(), false);
        for (size_t i = 0; i < inverted.facets.size(); ++i) {
            inverted.Flip(i);
            OvFacet& parent = meshFacets[inverted.parentFacet[i]];
            for (int k = 0; k < 3; ++k)
                parent.v[k] = static_cast<OvIndex32>(inverted.parentVertex[inverted.facets[i].v[k]]);
            turned[inverted.parentFacet[i]] = true;
        }
        for (auto& [other, group] : groups)
            for (size_t i = 0; i < group.facets.size(); ++i)
                if (turned[group.parentFacet[i]])
                    for (int k = 0; k < 3; ++k)
                        group.facets[i].v[k] =
                            static_cast<OvIndex32>(group.LocalVertexOf(meshFacets[group.parentFacet[i]].v[k]));
    }

    // The plain representation's deletion: the group's facets that no other
    // group holds go, with the vertices that only they used; what stays keeps
    // its order.
    void Delete(const std::string& name)
    {
        const size_t facetCount = model.mesh.FacetCount(), vertexCount = model.mesh.VertexCount();
        std::vector<bool> doomed(facetCount, false);
        for (const size_t f : groups[name].parentFacet)
            doomed[f] = true;
        groups.erase(name);
        for (const auto& [other, group] : groups)
            for (const size_t f : group.parentFacet)
                doomed[f] = false;
        std::vector<int> use(vertexCount, 0); // 0 unused, 1 by doomed facets only, 2 kept
        std::vector<size_t> newFacet(facetCount, OvNoIndex), newVertex(vertexCount, OvNoIndex);
        size_t kept = 0;
        for (size_t f = 0; f < facetCount; ++f) {
            for (const OvIndex32 v : meshFacets[f].v)
                use[v] = doomed[f] ? std::max(use[v], 1) : 2;
            if (!doomed[f])
                newFacet[f] = kept++;
        }
        kept = 0;
        for (size_t v = 0; v < vertexCount; ++v)
            if (use[v] != 1)
                newVertex[v] = kept++;
        std::vector<OvFacet> remaining;
        for (size_t f = 0; f < facetCount; ++f)
            if (!doomed[f]) {
                OvFacet facet = meshFacets[f];
                for (OvIndex32& v : facet.v)
                    v = static_cast<OvIndex32>(newVertex[v]);
                remaining.push_back(facet);
            }
        meshFacets = remaining;
        for (auto& [other, group] : groups) {
            for (size_t& f : group.parentFacet)
                f = newFacet[f];
            for (size_t& v : group.parentVertex)
                v = newVertex[v];
        }
        ASSERT_TRUE(model.DeleteGroup(name));
    }

    void Check(const OvMeshModel& checked)
    {
        ASSERT_EQ(FacetsOf(checked.mesh), meshFacets);
        ASSERT_EQ(checked.groups.size(), groups.size());
        for (const auto& [name, reference] : groups) {
            SCOPED_TRACE("group " + name);
            ASSERT_NE(checked.GroupMesh(name), nullptr);
            ExpectSame(*checked.GroupMesh(name), reference, checked.mesh);
        }
    }

    OvMeshModel& model;
    bool checkSharing;
    std::vector<OvFacet> meshFacets;
    std::map<std::string, CopyingSubmesh> groups;
};

TEST(OvSubmeshSharing, AnswersAsCopiesDoThroughEveryChange)
{
    constexpr size_t kAll = 1000;
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"the whole mesh in order", {{Op::kAdd, "a", 0, kAll}, {Op::kShares, "a", 1}}},
        {"a facet added twice",
         {{Op::kAdd, "a", 0, kAll}, {Op::kAdd, "a", 4, 5}, {Op::kShares, "a", 0}, {Op::kInvert, "a"}}},
        {"a facet skipped",
         {{Op::kAdd, "a", 0, 6}, {Op::kShares, "a", 1}, {Op::kAdd, "a", 7, kAll}, {Op::kShares, "a", 0}}},
        {"another group takes the mesh's next facets",
         {{Op::kAdd, "a", 0, 10}, {Op::kAdd, "b", 10, 20}, {Op::kAdd, "a", 20, kAll}, {Op::kShares, "a", 0}}},
        {"the mesh's facet inverted under the group",
         {{Op::kAdd, "a", 0, kAll}, {Op::kFlipMesh, "", 5}, {Op::kShares, "a", 0}, {Op::kAdd, "a", 3, 4}}},
        {"the group's facet inverted",
         {{Op::kAdd, "a", 0, 20}, {Op::kFlipGroup, "a", 5}, {Op::kShares, "a", 0}, {Op::kAdd, "a", 20, kAll}}},
        {"the group inverted", {{Op::kAdd, "a", 0, kAll}, {Op::kInvert, "a"}, {Op::kInvert, "a"}}},
        {"two groups over the same facets",
         {{Op::kAdd, "a", 0, kAll},
          {Op::kAdd, "b", 0, kAll},
          {Op::kFlipGroup, "a", 3},
          {Op::kShares, "b", 1},
          {Op::kFlipMesh, "", 7},
          {Op::kShares, "b", 0}}},
        {"a copy, then the mesh changes",
         {{Op::kAdd, "a", 0, kAll},
          {Op::kCopy, "a", 0, 0, "c"},
          {Op::kShares, "c", 1},
          {Op::kFlipMesh, "", 0},
          {Op::kShares, "a", 0},
          {Op::kShares, "c", 0}}},
        {"a copy inverted",
         {{Op::kAdd, "a", 0, kAll}, {Op::kCopy, "a", 0, 0, "c"}, {Op::kInvert, "c"}, {Op::kShares, "a", 1}}},
        {"a group of copies inverted over a sharing group",
         {{Op::kAdd, "a", 0, kAll},
          {Op::kAdd, "b", 3, 9},
          {Op::kAdd, "b", 30, 33},
          {Op::kInvert, "b"},
          {Op::kShares, "a", 1},
          {Op::kInvert, "a"},
          {Op::kShares, "a", 1}}},
        {"assigned over a group that copies",
         {{Op::kAdd, "a", 0, 12},
          {Op::kAdd, "b", 30, 35},
          {Op::kAssign, "a", 0, 0, "b"},
          {Op::kShares, "b", 1},
          {Op::kAdd, "b", 12, 20},
          {Op::kAdd, "a", 12, 14},
          {Op::kAssign, "b", 0, 0, "a"},
          {Op::kFlipMesh, "", 1}}},
        {"another group deleted, facets removed",
         {{Op::kAdd, "a", 0, 20},
          {Op::kAdd, "b", 20, kAll},
          {Op::kAdd, "c", 30, kAll},
          {Op::kDelete, "b"},
          {Op::kShares, "a", 0},
          {Op::kAdd, "a", 20, kAll}}},
        {"another group deleted, no facet removed",
         {{Op::kAdd, "a", 0, kAll}, {Op::kAdd, "b", 0, 10}, {Op::kDelete, "b"}, {Op::kShares, "a", 1}}},
        {"the sharing group deleted",
         {{Op::kAdd, "a", 0, 30}, {Op::kAdd, "b", 25, kAll}, {Op::kDelete, "a"}, {Op::kFlipMesh, "", 2}}},
        {"a hole filled into the group",
         {{Op::kAdd, "a", 0, kAll}, {Op::kFillHoles, "a"}, {Op::kShares, "a", 1}, {Op::kFlipMesh, "", 39}}},
        {"the box asked for before and between facets",
         {{Op::kBox, "a"}, {Op::kAdd, "a", 0, 9}, {Op::kBox, "a"}, {Op::kAdd, "a", 9, kAll}, {Op::kShares, "a", 1}}},
        {"the model swapped",
         {{Op::kAdd, "a", 0, kAll}, {Op::kSwap, ""}, {Op::kShares, "a", 1}, {Op::kFlipMesh, "", 30}}},
        {"new triangles on used vertices and a new one",
         {{Op::kAdd, "a", 0, kAll},
          {Op::kAddTriangle, "", 0, 1},
          {Op::kAdd, "a", 39, 40},
          {Op::kShares, "a", 1},
          {Op::kAddTriangle, "", 1, 2},
          {Op::kAddTriangle, "", 0, 2},
          {Op::kAdd, "a", 41, 42},
          {Op::kShares, "a", 0}}},
    };
    for (const bool firstUseOrder : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (firstUseOrder ? ", welded" : ", ring order"));
            OvMeshModel model;
            Stepper stepper(model, firstUseOrder);
            for (size_t s = 0; s < c.steps.size(); ++s) {
                SCOPED_TRACE("step " + std::to_string(s));
                stepper.Run(c.steps[s]);
                if (testing::Test::HasFatalFailure())
                    return;
            }
        }
}

TEST(OvSubmeshSharing, MeshGoesFirst)
{
    // A model destroys its mesh before its groups, and a mesh may be cleared
    // while a submesh still reads it: neither reads freed or stale facets.
    auto model = std::make_unique<OvMeshModel>();
    AddTriangles(model->mesh, TestTorus(5, 4).Triangles());
    for (size_t f = 0; f < model->mesh.FacetCount(); ++f)
        model->Group("a")->AddParentFacet(f);
    ASSERT_TRUE(model->GroupMesh("a")->SharesParentFacets());
    model.reset();

    OvMesh3d mesh;
    AddTriangles(mesh, TestTorus(5, 4).Triangles());
    OvSubmesh3d view(&mesh);
    for (size_t f = 0; f < mesh.FacetCount(); ++f)
        view.AddParentFacet(f);
    const std::vector<OvFacet> before = FacetsOf(view);
    mesh.Clear();
    EXPECT_FALSE(view.SharesParentFacets());
    EXPECT_EQ(FacetsOf(view), before);
}

TEST(OvSubmeshSharing, ObjGroupsAnswerAsCopiesDo)
{
    const std::string points = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 2 1\n";
    struct Case
    {
        const char* name;
        std::string text;
        std::map<std::string, std::vector<size_t>> parentFacets;
        std::vector<std::string> sharing;
    };
    const Case cases[] = {
        {"no group line", points + "f 1 2 3\nf 1 3 4 5\n", {{"file", {0, 1, 2}}}, {"file"}},
        {"one group line", points + "g part\nf 1 2 3\nf 1 3 4\nf -5 -1 -2\n", {{"part", {0, 1, 2}}}, {"part"}},
        {"faces before the first group line",
         points + "f 1 2 3\ng part\nf 1 3 4\n",
         {{"file", {0}}, {"part", {1}}},
         {"file"}},
        {"two names on one line", points + "g a b\nf 1 2 3\nf 1 3 4\n", {{"a", {0, 1}}, {"b", {0, 1}}}, {"a", "b"}},
        {"the same name in another case", points + "g Wing\nf 1 2 3\ng WING\nf 1 3 4\n", {{"Wing", {0, 1}}}, {"Wing"}},
        {"groups taking turns", points + "g a\nf 1 2 3\ng b\nf 1 3 4\ng a\nf 1 4 5\n", {{"a", {0, 2}}, {"b", {1}}}, {}},
        {"points listed in another order than used", points + "f 2 3 4\nf 1 2 4\n", {{"file", {0, 1}}}, {}},
        {"a point passed over", points + "f 1 2 4\nf 2 3 4\n", {{"file", {0, 1}}}, {}},
        {"a refused face between", points + "f 1 2 3\nf 1 1 2\nf 3 4 1\n", {{"file", {0, 1}}}, {"file"}},
    };
    OvTestFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / "file.obj";
        WriteFileBytes(path, c.text);
        OvMeshModel model;
        ASSERT_TRUE(OvMeshObjFiler().ReadGroups(path, model));
        ASSERT_EQ(model.groups.size(), c.parentFacets.size());
        for (const auto& [name, facets] : c.parentFacets) {
            SCOPED_TRACE("group " + name);
            const OvSubmesh3d* group = model.GroupMesh(name);
            ASSERT_NE(group, nullptr);
            CopyingSubmesh reference;
            for (const size_t f : facets)
                reference.Add(model.mesh, f);
            ExpectSame(*group, reference, model.mesh);
            const bool shares = std::find(c.sharing.begin(), c.sharing.end(), name) != c.sharing.end();
            EXPECT_EQ(group->SharesParentFacets(), shares);
        }
    }
}

} // namespace
