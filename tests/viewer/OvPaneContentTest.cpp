// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cfloat>

#include "CVelmoraDoc.h"
#include "OvPaneContent.h"
#include "OvViewerFakes.h"

namespace {

using Strings = std::vector<std::string>;

// The document has a null host. AddGroupTriangle adds the triangle to the shared mesh and then
// records the new facet under the named group, which Group creates on first use.
class PaneContentTest : public testing::Test
{
protected:
    FakeFilerSource filers;
    CVelmoraDoc doc {filers, nullptr};

    void AddGroupTriangle(const std::string& group, OvTriangle3d t)
    {
        doc.m_model.Group(group)->AddParentFacet(doc.m_model.mesh.AddTriangle(t));
    }
};

TEST_F(PaneContentTest, TreeListsGroupsInModelOrderAndFindsTheSelectionByExactName)
{
    // With no document the tree shows "Untitled" and no groups.
    EXPECT_EQ(GroupsTreeContent(nullptr).rootText, "Untitled");
    EXPECT_TRUE(GroupsTreeContent(nullptr).children.empty());

    doc.m_model.modelName = "car";
    for (const char* name : {"b", "A", "c", "Wheel"})
        doc.m_model.Group(name);
    struct Case
    {
        bool whole;
        const char* selected;
        int child;
    };
    // The selected child is an index into children, or -1: -1 when the whole model is selected, -1
    // when the name matches only if case is ignored ("wheel"), and -1 for an empty name. "b" is
    // found at index 1 of A, b, c, Wheel.
    const Case cases[] = {
        {true, "Wheel", -1}, {false, "Wheel", 3}, {false, "wheel", -1}, {false, "b", 1}, {false, "", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        doc.m_bWholeModel = c.whole;
        doc.m_strSelectedGroup = c.selected;
        const OvGroupsTreeContent content = GroupsTreeContent(&doc);
        EXPECT_EQ(content.rootText, "car");
        // The groups were created as b, A, c, Wheel, but the tree lists them in the model's order,
        // A, b, c, Wheel.
        EXPECT_EQ(content.children, (Strings {"A", "b", "c", "Wheel"}));
        EXPECT_EQ(content.selectedChild, c.child);
    }
}

TEST_F(PaneContentTest, FiguresFollowTheSelection)
{
    doc.m_model.colour = 0x102030;
    AddGroupTriangle("a", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
    AddGroupTriangle("b", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 1234.5f}}});
    AddGroupTriangle("b", {{{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}});
    doc.m_model.SetGroupColour("b", 0x0000FF);

    struct Case
    {
        bool whole;
        const char* group;
        size_t facets, vertices;
        OvColour colour;
        const char* maxZ;
    };
    // Whole model: 3 facets but 7 vertices, because the second triangle shares (0,0,0) and (1,0,0)
    // with the first (3 + 1 + 3). Group b counts its own 6 vertices. Here "B" finds group b,
    // unlike the tree's exact match. Group a, with no colour set, reports white. An unknown group
    // reports zero counts, the model's colour and an empty box whose max z is -FLT_MAX.
    const Case cases[] = {
        {true, "", 3, 7, 0x102030, "1.23e+03"},   {false, "b", 2, 6, 0x0000FF, "1.23e+03"},
        {false, "B", 2, 6, 0x0000FF, "1.23e+03"}, // group look-up ignores case
        {false, "a", 1, 3, 0xFFFFFF, "0"},        {false, "gone", 0, 0, 0x102030, "-3.4e+38"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        doc.m_bWholeModel = c.whole;
        doc.m_strSelectedGroup = c.group;
        const OvSelectionFigures f = SelectionFigures(&doc);
        EXPECT_EQ(f.facets, c.facets);
        EXPECT_EQ(f.vertices, c.vertices);
        EXPECT_EQ(f.colour, c.colour);
        EXPECT_EQ(FormatCoordinate(f.box.max.z), c.maxZ);
    }
    // With no document every figure is zero, including the colour, and the box is empty.
    const OvSelectionFigures none = SelectionFigures(nullptr);
    EXPECT_EQ(none.facets, 0u);
    EXPECT_EQ(none.colour, 0u);
    EXPECT_TRUE(none.box.IsEmpty());
}

TEST(FormatCoordinateTest, ThreeSignificantDigits)
{
    struct Case
    {
        float value;
        const char* text;
    };
    // The expected texts follow printf's %.3g: 123.456 gives "123", 1234.5 gives "1.23e+03",
    // 0.0001234 gives "0.000123", and trailing zeros are dropped ("-0.5").
    const Case cases[] = {{0, "0"},
                          {1, "1"},
                          {1234.5f, "1.23e+03"},
                          {-0.5f, "-0.5"},
                          {0.0001234f, "0.000123"},
                          {FLT_MAX, "3.4e+38"},
                          {-FLT_MAX, "-3.4e+38"},
                          {123.456f, "123"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatCoordinate(c.value), c.text);
    }
}

TEST(DeleteGroupQuestionTest, NamesTheGroup)
{
    EXPECT_EQ(DeleteGroupQuestion("Wheel"), "Do you really want to delete 'Wheel' group?");
}

} // namespace
