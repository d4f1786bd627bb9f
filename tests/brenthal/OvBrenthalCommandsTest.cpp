// SPDX-License-Identifier: MIT
#include "OvBrenthalCommands.h"

#include "OvBrenthalTestSupport.h"
#include "OvBrepFiler.h"
#include "OvIgesFiler.h"
#include "OvObjFiler.h"
#include "OvShapeList.h"
#include "OvStepFiler.h"
#include "OvToolCommandLine.h"

#include <BRep_Builder.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Solid.hxx>
#include <BRepPrimAPI_MakeBox.hxx>

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

TEST(OvBrenthalCommands, ExtensionsChooseFilersIgnoringCase)
{
    // Each extension is paired with the exact filer class expected; mixed case such as "Stp" or
    // "IgS" must still match, while "st" and "objx" show that a prefix or a longer word does not.
    const struct
    {
        const char* extension;
        const std::type_info* filer; // null: none
    } cases[] = {
        {"obj", &typeid(OvObjFiler)},
        {"OBJ", &typeid(OvObjFiler)},
        {"step", &typeid(OvStepFiler)},
        {"Stp", &typeid(OvStepFiler)},
        {"BREP", &typeid(OvBrepFiler)},
        {"iges", &typeid(OvIgesFiler)},
        {"IgS", &typeid(OvIgesFiler)},
        {"stl", nullptr},
        {"", nullptr},
        {"st", nullptr},
        {"objx", nullptr},
    };
    for (const auto& c : cases) {
        // The trace names the failing extension in the test output, since all cases share one
        // loop.
        SCOPED_TRACE(c.extension);
        const std::unique_ptr<OvSolidsFiler> filer = CreateSolidsFiler(c.extension);
        if (c.filer == nullptr) {
            EXPECT_EQ(filer, nullptr);
        } else {
            // ASSERT ends the test before the null filer would be dereferenced below.
            ASSERT_NE(filer, nullptr);
            // typeid of a reference to a polymorphic object gives its dynamic type, so the exact
            // subclass is compared, not OvSolidsFiler.
            const OvSolidsFiler& made = *filer;
            EXPECT_EQ(typeid(made), *c.filer);
        }
    }
}

TEST(OvBrenthalCommands, ModeWordsChooseCommands)
{
    // Only the exact lower-case words "xyz", "zyx" and "abc" give a command; capitals, a trailing
    // space, an empty word or an empty path give none.
    const struct
    {
        const char* inputPath;
        const char* outputPath;
        const char* modeWord;
        const std::type_info* command; // null: none
    } cases[] = {
        {"a.obj", "b.step", "xyz", &typeid(OvReadWriteMeshCommand)},
        {"a.step", "b.obj", "zyx", &typeid(OvReadWriteMeshCommand)},
        {"a.obj", "b.obj", "abc", &typeid(OvFixMeshCommand)},
        {"a.obj", "b.obj", "XYZ", nullptr},
        {"a.obj", "b.obj", "xyz ", nullptr},
        {"a.obj", "b.obj", "", nullptr},
        {"", "b.obj", "xyz", nullptr},
        {"a.obj", "", "abc", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.inputPath) + " " + c.outputPath + " " + c.modeWord);
        const OvCommandLineInfo info {c.inputPath, c.outputPath, c.modeWord};
        const std::unique_ptr<OvCommand> command = CreateCommand(info);
        if (c.command == nullptr) {
            EXPECT_EQ(command, nullptr);
            continue;
        }
        ASSERT_NE(command, nullptr);
        const auto& made = *command;
        EXPECT_EQ(typeid(made), *c.command);
        // A cast to a reference throws std::bad_cast on a mismatch, so the "abc" case also checks
        // that OvFixMeshCommand is an OvReadWriteMeshCommand and keeps both paths.
        const auto& readWrite = dynamic_cast<const OvReadWriteMeshCommand&>(*command);
        EXPECT_EQ(readWrite.inputPath, c.inputPath);
        EXPECT_EQ(readWrite.outputPath, c.outputPath);
    }
}

TEST(OvBrenthalCommands, RepairReplacesOnlyShapesThatWereFixed)
{
    // A solid whose shell is turned inside out: the repair turns it back.
    BRep_Builder builder;
    TopoDS_Solid insideOut;
    builder.MakeSolid(insideOut);
    // The first child of the box solid is its shell; reversed and placed in a new solid, it gives
    // a 2 by 2 by 2 solid of volume -8.
    builder.Add(insideOut, TopoDS_Iterator(BRepPrimAPI_MakeBox(2, 2, 2).Shape()).Value().Reversed());
    const TopoDS_Shape inverted = insideOut;

    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
    OvShapeList list;
    list.Add(box, "sound");
    list.Add(inverted, "inverted");
    OvFixMeshCommand command(OvCommandLineInfo {"a.obj", "b.obj", "abc"});
    // Process keeps order and names: the sound box stays the very same shape, while the inverted
    // one is replaced by a new shape whose volume is +8.
    EXPECT_TRUE(command.Process(list));
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.NameAt(0), "sound");
    EXPECT_EQ(list.NameAt(1), "inverted");
    EXPECT_TRUE(list.ShapeAt(0).IsSame(box));
    EXPECT_FALSE(list.ShapeAt(1).IsSame(inverted));
    EXPECT_NEAR(ShapeVolume(inverted), -8.0, 1e-9);
    EXPECT_NEAR(ShapeVolume(list.ShapeAt(1)), 8.0, 1e-9);

    // An empty list succeeds too, and the plain read-write command accepts the same list.
    OvShapeList empty;
    EXPECT_TRUE(command.Process(empty));
    OvReadWriteMeshCommand plain(OvCommandLineInfo {"a.obj", "b.obj", "xyz"});
    EXPECT_TRUE(plain.Process(list));
}

} // namespace
