// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "CVelmoraDoc.h"
#include "OvViewerFakes.h"

namespace {

using Strings = std::vector<std::string>;

// A tetrahedron; open leaves out its last face, flip turns its first face over.
void AddTetrahedron(OvMeshModel& model, float x, bool open, bool flip, const char* group = nullptr)
{
    // Wound like TestTetrahedron. open drops {c,a,d}, leaving a hole of three edges; flip reverses
    // face 0 so it disagrees with its three neighbours.
    const OvPoint3d a {x, 0, 0}, b {x + 1, 0, 0}, c {x, 1, 0}, d {x, 0, 1};
    std::vector<OvTriangle3d> faces = {{{a, c, b}}, {{a, b, d}}, {{b, c, d}}, {{c, a, d}}};
    if (flip)
        std::swap(faces[0].p[1], faces[0].p[2]);
    if (open)
        faces.pop_back();
    for (const OvTriangle3d& t : faces) {
        const size_t f = model.mesh.AddTriangle(t);
        if (group)
            model.Group(group)->AddParentFacet(f);
    }
}

class DocumentEditTest : public testing::Test
{
protected:
    FakeFilerSource filers;
    RecordingHost host;
    // Members initialise in declaration order, so filers and host exist before doc is given them.
    CVelmoraDoc doc {filers, &host};

    void Select(const char* group)
    {
        // nullptr selects the whole model and stores "model" as the group name.
        doc.m_bWholeModel = group == nullptr;
        doc.m_strSelectedGroup = group ? group : "model";
    }
};

TEST_F(DocumentEditTest, InvertFacetsTurnsTheSelectionOnly)
{
    AddTetrahedron(doc.m_model, 0, false, false, "a");
    AddTetrahedron(doc.m_model, 5, false, false, "b");
    // These are read before the edit so that the corners can be compared afterwards.
    const OvFacet whole = doc.m_model.mesh.Facet(0);
    const OvFacet a = doc.m_model.GroupMesh("a")->Facet(0);
    const OvFacet b = doc.m_model.GroupMesh("b")->Facet(0);

    Select("a");
    doc.OnEditInvertFacets();
    const OvFacet aAfter = doc.m_model.GroupMesh("a")->Facet(0);
    EXPECT_EQ(aAfter.v[0], a.v[0]);
    // Inversion keeps corner 0 and swaps corners 1 and 2.
    EXPECT_EQ(aAfter.v[1], a.v[2]);
    EXPECT_EQ(aAfter.v[2], a.v[1]);
    EXPECT_EQ(doc.m_model.GroupMesh("b")->Facet(0).v[1], b.v[1]);
    // Group a's tetrahedron went in first, so its facets are the whole mesh's facets 0 to 3;
    // turning the group turns them there too.
    EXPECT_EQ(doc.m_model.mesh.Facet(0).v[1], whole.v[2]); // the whole mesh's facet is a's
    // Facet 4 is b's first facet in the whole mesh; ParentVertex turns b's own vertex number into
    // the whole mesh's, which shows it unchanged.
    EXPECT_EQ(doc.m_model.mesh.Facet(4).v[1], doc.m_model.GroupMesh("b")->ParentVertex(b.v[1]));
    // Inverting shows no message, so there is no "message" event.
    EXPECT_EQ(host.events, (Strings {"wait", "hint1", "endwait"}));
    EXPECT_TRUE(host.messages.empty());

    doc.m_model.groups.clear();
    Select(nullptr);
    // Facet 0 was already turned once, so turning every facet restores its original corner 1.
    doc.OnEditInvertFacets();
    EXPECT_EQ(doc.m_model.mesh.Facet(0).v[1], whole.v[1]);
}

TEST_F(DocumentEditTest, UnifyNormalsReportsTheFlippedCountAfterTheWaitCursor)
{
    struct Case
    {
        bool flip;
        const char* group;
        const char* message;
    };
    // The "missing" case selects a group that doesn't exist while group "g" does, so nothing is
    // flipped; an unflipped tetrahedron also reports 0.
    const Case cases[] = {
        {true, nullptr, "info: 1 face(s) successfully flipped."},
        {false, nullptr, "info: 0 face(s) successfully flipped."},
        {true, "g", "info: 1 face(s) successfully flipped."},
        {true, "missing", "info: 0 face(s) successfully flipped."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        doc.DeleteContents();
        AddTetrahedron(doc.m_model, 0, false, c.flip, c.group ? "g" : nullptr);
        Select(c.group);
        host.Clear();
        doc.OnEditUnifyNormals();
        EXPECT_EQ(host.messages, Strings {c.message});
        // The message comes after "endwait", so the count is shown once the wait cursor is gone.
        EXPECT_EQ(host.events, (Strings {"wait", "hint1", "endwait", "message"}));
    }
}

TEST_F(DocumentEditTest, FillHolesReportsTheTrianglesAdded)
{
    struct Case
    {
        const char* group;
        const char* message;
        size_t facetsAfter;
    };
    // The open tetrahedron has 3 facets; filling its hole adds one triangle, making 4, while a
    // selection of no existing group leaves 3.
    const Case cases[] = {
        {nullptr, "info: 1 hole(s) successfully filled up.", 4},
        {"g", "info: 1 hole(s) successfully filled up.", 4},
        {"missing", "info: 0 hole(s) successfully filled up.", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        doc.DeleteContents();
        AddTetrahedron(doc.m_model, 0, true, false, c.group ? "g" : nullptr);
        Select(c.group);
        host.Clear();
        doc.OnEditFillHoles();
        EXPECT_EQ(host.messages, Strings {c.message});
        EXPECT_EQ(host.events, (Strings {"wait", "hint1", "endwait", "message"}));
        EXPECT_EQ(doc.m_model.mesh.FacetCount(), c.facetsAfter);
    }
}

TEST_F(DocumentEditTest, SplitShellsMakesColouredGroupsAndSelectsTheWholeModel)
{
    // Three separate tetrahedra in one group; the new groups take the model's name with a numbered
    // suffix, and the model's colour.
    doc.m_model.modelName = "boxes";
    doc.m_model.colour = 0x203040;
    AddTetrahedron(doc.m_model, 0, false, false, "old");
    AddTetrahedron(doc.m_model, 5, false, false, "old");
    AddTetrahedron(doc.m_model, 10, false, false, "old");
    Select("old");
    host.Clear();
    doc.OnEditSplitShells();
    EXPECT_EQ(doc.m_model.GroupNames(), (Strings {"boxes.001", "boxes.002", "boxes.003"}));
    EXPECT_EQ(doc.m_model.GroupColour("boxes.001"), 0x203040u);
    for (const char* name : {"boxes.001", "boxes.002", "boxes.003"})
        EXPECT_EQ(doc.m_model.GroupMesh(name)->FacetCount(), 4u) << name;
    EXPECT_TRUE(doc.m_bWholeModel);
    EXPECT_EQ(doc.GetSelectedGroupName(), "");
    // "rebuild" comes before "hint1" because the groups themselves changed.
    EXPECT_EQ(host.events, (Strings {"wait", "rebuild", "hint1", "endwait"}));
    // With three groups now, merging is offered and splitting is not.
    EXPECT_TRUE(doc.CanMergeShells());
    EXPECT_FALSE(doc.CanSplitShells());
}

} // namespace
