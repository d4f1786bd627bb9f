// SPDX-License-Identifier: MIT
#include "OvShapeList.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A unit cube with its low corner at (x, 0, 0); the tests use x = 0, 2, 4, 6, so no two boxes
// touch and each is a distinct shape.
TopoDS_Shape Box(double x)
{
    return BRepPrimAPI_MakeBox(gp_Pnt(x, 0.0, 0.0), 1.0, 1.0, 1.0).Shape();
}

// MakeCompound leaves the compound empty and still free, so TopoDS_Builder can go on adding
// members to it.
TopoDS_Compound FreeCompound()
{
    TopoDS_Compound compound;
    TopoDS_Builder().MakeCompound(compound);
    return compound;
}

// NbChildren counts only direct members: a compound of two boxes gives 2, not the boxes' faces.
int MemberCount(const TopoDS_Shape& shape)
{
    return shape.NbChildren();
}

// The first Add of a name appends a slot, and a repeated name turns that slot into a compound
// holding the shapes in the order they were added.
TEST(OvShapeList, NewNamesAppendAndKnownNamesMergeIntoOneCompound)
{
    OvShapeList list;
    const TopoDS_Shape a = Box(0.0), b = Box(2.0), c = Box(4.0), d = Box(6.0);
    list.Add(a, "wing");
    list.Add(b, "body");
    list.Add(c, "wing");
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.NameAt(0), "wing");
    EXPECT_EQ(list.NameAt(1), "body");
    // indexByName maps each name to its slot; at() throws on a missing key, so these lines also
    // prove that both keys exist.
    EXPECT_EQ(list.indexByName.at("wing"), 0u);
    EXPECT_EQ(list.indexByName.at("body"), 1u);
    // "body" was added once, so its slot holds b itself and not a one-member compound.
    EXPECT_TRUE(list.ShapeAt(1).IsSame(b));

    const TopoDS_Shape merged = list.ShapeAt(0);
    ASSERT_EQ(merged.ShapeType(), TopAbs_COMPOUND);
    ASSERT_EQ(MemberCount(merged), 2);
    TopoDS_Iterator member(merged);
    EXPECT_TRUE(member.Value().IsSame(a));
    member.Next();
    EXPECT_TRUE(member.Value().IsSame(c));

    // A third shape joins the compound itself, which keeps its place.
    list.Add(d, "wing");
    EXPECT_EQ(list.Count(), 2u);
    // IsSame holds, so d went into the existing compound rather than into a newly built one, and
    // the list gained no slot.
    EXPECT_TRUE(list.ShapeAt(0).IsSame(merged));
    EXPECT_EQ(MemberCount(list.ShapeAt(0)), 3);
    EXPECT_EQ(list.shapes->Length(), 2);
}

TEST(OvShapeList, StoredFreeCompoundTakesNewMembersDirectly)
{
    OvShapeList list;
    TopoDS_Compound stored = FreeCompound();
    TopoDS_Builder().Add(stored, Box(0.0));
    list.Add(stored, "part");
    list.Add(Box(2.0), "part");
    EXPECT_TRUE(list.ShapeAt(0).IsSame(stored));
    EXPECT_EQ(MemberCount(list.ShapeAt(0)), 2);
}

// Once the stored compound is no longer Free, Add must not throw: it builds a new compound holding
// the two old members and then the new shape, 3 in all.
TEST(OvShapeList, FrozenCompoundKeepsEveryShapeInAFreshCompound)
{
    OvShapeList list;
    TopoDS_Compound stored = FreeCompound();
    TopoDS_Builder().Add(stored, Box(0.0));
    TopoDS_Builder().Add(stored, Box(2.0));
    // Placing the compound inside another one freezes it, as reading from a file does.
    TopoDS_Compound outer = FreeCompound();
    TopoDS_Builder().Add(outer, stored);
    ASSERT_FALSE(stored.Free());

    list.Add(stored, "part");
    const TopoDS_Shape added = Box(4.0);
    ASSERT_NO_THROW(list.Add(added, "part"));
    const TopoDS_Shape merged = list.ShapeAt(0);
    ASSERT_EQ(merged.ShapeType(), TopAbs_COMPOUND);
    EXPECT_FALSE(merged.IsSame(stored));
    ASSERT_EQ(MemberCount(merged), 3);
    TopoDS_Iterator member(merged);
    // Two Next calls skip the two boxes that came from the stored compound, so the third member
    // must be the shape added last.
    member.Next();
    member.Next();
    EXPECT_TRUE(member.Value().IsSame(added));
}

// "Body" and "body" get separate slots, and a null shape is skipped even under a known name.
TEST(OvShapeList, NamesAreCaseSensitiveAndNullShapesIgnored)
{
    OvShapeList list;
    list.Add(Box(0.0), "Body");
    list.Add(Box(2.0), "body");
    list.Add(TopoDS_Shape(), "empty");
    list.Add(TopoDS_Shape(), "Body");
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.NameAt(0), "Body");
    EXPECT_EQ(list.NameAt(1), "body");
    // A solid here shows that the null shape added under "Body" did not wrap the box into a
    // compound.
    EXPECT_EQ(list.ShapeAt(0).ShapeType(), TopAbs_SOLID);
    EXPECT_EQ(list.indexByName.count("empty"), 0u);
    EXPECT_THROW(list.NameAt(2), std::out_of_range);
}

} // namespace
