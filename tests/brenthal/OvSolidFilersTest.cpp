// SPDX-License-Identifier: MIT
#include "OvBrenthalTestSupport.h"
#include "OvBrepFiler.h"
#include "OvIgesFiler.h"
#include "OvShapeList.h"
#include "OvStepFiler.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Writer.hxx>
#include <IGESData_IGESEntity.hxx>
#include <IGESData_IGESModel.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TopExp_Explorer.hxx>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

// A cube of side size with its low corner at (x, 0, 0); sizes 1 and 2 give volumes 1 and 8, so the
// round trip expects 9 in total.
TopoDS_Shape Box(double x, double size)
{
    return BRepPrimAPI_MakeBox(gp_Pnt(x, 0, 0), size, size, size).Shape();
}

// Any kind other than "step" or "iges", "brep" included, gets the BREP filer.
std::unique_ptr<OvSolidsFiler> MakeFiler(const std::string& kind)
{
    if (kind == "step")
        return std::make_unique<OvStepFiler>();
    if (kind == "iges")
        return std::make_unique<OvIgesFiler>();
    return std::make_unique<OvBrepFiler>();
}

// Writes one unit box under the name with the filer of the kind.
bool WriteBox(const std::string& kind, const std::string& path, const std::string& name)
{
    OvShapeList list;
    list.Add(Box(0.0, 1.0), name);
    return MakeFiler(kind)->Write(path, list);
}

// What the filer of the kind reads from the path; a failed read fails the test.
OvShapeList ReadBack(const std::string& kind, const std::string& path)
{
    OvShapeList read;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in void functions; the
    // caller then checks whatever was read.
    EXPECT_TRUE(MakeFiler(kind)->Read(path, read)) << path;
    return read;
}

using Names = std::vector<std::string>;

// Each test gets its own OvTestFolder, and its paths are built with operator/.
class OvSolidFilersTest : public ::testing::TestWithParam<const char*>
{
protected:
    OvTestFolder folder;
};

// Two named solids of different sizes, written and read back.
TEST_P(OvSolidFilersTest, NamedShapesRoundTrip)
{
    // The parameter doubles as the file extension.
    const std::string kind = GetParam();
    OvShapeList list;
    list.Add(Box(0.0, 1.0), "small");
    list.Add(Box(5.0, 2.0), "large");
    const std::string path = folder / ("two." + kind);
    ASSERT_TRUE(MakeFiler(kind)->Write(path, list));

    OvShapeList read;
    ASSERT_TRUE(MakeFiler(kind)->Read(path, read));
    // Absolute values are summed, so a solid that comes back inside out still adds its size.
    double total = 0.0;
    for (size_t i = 0; i < read.Count(); ++i)
        total += std::abs(ShapeVolume(read.ShapeAt(i)));
    if (kind == "brep") {
        // BREP has no names: one compound under the file title.
        ASSERT_EQ(read.Count(), 1u);
        // The title is the file name without its extension, "two".
        EXPECT_EQ(read.NameAt(0), "two");
        EXPECT_EQ(CountOf(read.ShapeAt(0), TopAbs_SOLID), 2);
        EXPECT_NEAR(total, 9.0, 1e-6);
        return;
    }
    ASSERT_EQ(read.Count(), 2u);
    EXPECT_EQ(read.NameAt(0), "small");
    EXPECT_EQ(read.NameAt(1), "large");
    // STEP and IGES keep one part per name with six faces each; only STEP's volumes are checked.
    EXPECT_EQ(CountOf(read.ShapeAt(0), TopAbs_FACE), 6);
    EXPECT_EQ(CountOf(read.ShapeAt(1), TopAbs_FACE), 6);
    if (kind == "step") {
        EXPECT_NEAR(ShapeVolume(read.ShapeAt(0)), 1.0, 1e-6);
        EXPECT_NEAR(ShapeVolume(read.ShapeAt(1)), 8.0, 1e-6);
    }
}

// Both a file of junk text and a missing file must make Read return false without throwing and
// leave the list empty.
TEST_P(OvSolidFilersTest, UnreadableFilesReadNothing)
{
    const std::string kind = GetParam();
    const std::string garbage = folder / ("garbage." + kind);
    WriteFileBytes(garbage, "this is not a model\n");
    const std::string missing = folder / ("missing." + kind);
    for (const std::string& path : {garbage, missing}) {
        SCOPED_TRACE(path);
        OvShapeList list;
        // result starts true, so a throw, which skips the assignment, also fails EXPECT_FALSE.
        bool result = true;
        EXPECT_NO_THROW(result = MakeFiler(kind)->Read(path, list));
        EXPECT_FALSE(result);
        EXPECT_EQ(list.Count(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, OvSolidFilersTest, ::testing::Values("step", "iges", "brep"));

// A single shape is written as itself; two shapes, or none, are written as one compound.
TEST(OvBrepFiler, OneShapeIsWrittenAsItselfSeveralAsOneCompound)
{
    OvTestFolder folder;
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(1.0, 2.0).Shape();
    const struct
    {
        int shapes;
        TopAbs_ShapeEnum type;
    } cases[] = {{1, TopAbs_SOLID}, {2, TopAbs_COMPOUND}, {0, TopAbs_COMPOUND}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shapes);
        OvShapeList list;
        for (int i = 0; i < c.shapes; ++i)
            list.Add(i == 0 ? cylinder : Box(5.0, 1.0), "s" + std::to_string(i));
        const std::string path = folder / "out.brep";
        ASSERT_TRUE(OvBrepFiler().Write(path, list));
        TopoDS_Shape read;
        // The file is read back with BRepTools directly, so the shape type it stores is checked
        // apart from the filer's own Read.
        ASSERT_TRUE(BRepTools::Read(read, path.c_str(), BRep_Builder()));
        EXPECT_EQ(read.ShapeType(), c.type);
        EXPECT_EQ(CountOf(read, TopAbs_SOLID), c.shapes);
    }
}

// An empty name must come back empty rather than being replaced by the file title "blank".
TEST(OvStepFiler, EmptyRepresentationNameStaysEmpty)
{
    OvTestFolder folder;
    const std::string path = folder / "blank.step";
    ASSERT_TRUE(WriteBox("step", path, ""));
    EXPECT_EQ(ReadBack("step", path).names, Names {""});
}

TEST(OvStepFiler, FileWithoutNamesUsesTheFileTitle)
{
    OvTestFolder folder;
    // With two dots in the name, only the last extension is removed for the title, leaving
    // "untitled.part".
    const std::string path = folder / "untitled.part.stp";
    ASSERT_TRUE(WriteBox("step", path, "named"));
    // Strip the names the way a foreign writer that names nothing would leave them.
    std::string text = ReadFileBytes(path);
    // The quoted name after REPRESENTATION( is replaced by $, STEP's unset value; the rest of the
    // file is left as written.
    text = std::regex_replace(text, std::regex("REPRESENTATION\\('named'"), "REPRESENTATION($");
    WriteFileBytes(path, text);
    EXPECT_EQ(ReadBack("step", path).names, Names {"untitled.part"});
}

// Labels keep at most 8 bytes and never cut a character in half: "abcdefgä" is 7 ASCII bytes plus
// a 2-byte "ä", so the "ä" is dropped whole.
TEST(OvIgesFiler, LabelsAreCutToTheFieldWidth)
{
    const struct
    {
        const char* name;
        const char* label;
    } cases[] = {{"short", "short"},
                 {"exactly8", "exactly8"},
                 {"a_name_of_nineteen_", "a_name_o"},
                 {"abcdefgä", "abcdefg"},
                 {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IgesLabel(c.name), c.label);
    }

    OvTestFolder folder;
    const std::string path = folder / "long.igs";
    ASSERT_TRUE(WriteBox("iges", path, "a_very_long_shape_name_beyond_nineteen"));
    // The label written is the first 8 bytes of the name, and that label is what reads back.
    EXPECT_EQ(ReadBack("iges", path).names, Names {"a_very_l"});
}

// A surface model from another exporter: the faces themselves are the file's
// roots, each with a label of its own, or all with the part's name.
TEST(OvIgesFiler, RootFacesAreOnePart)
{
    // The box's six faces are each written as a separate root.
    const TopoDS_Shape box = Box(0.0, 1.0);
    const struct
    {
        bool numbered;
        const char* name;
    } cases[] = {{true, "surfaces"}, {false, "lid"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OvTestFolder folder;
        const std::string path = folder / "surfaces.igs";
        IGESControl_Controller::Init();
        IGESControl_Writer writer("MM", 0); // trimmed surfaces, one root per face
        const Handle(IGESData_IGESModel) model = writer.Model();
        int face = 0;
        for (TopExp_Explorer explorer(box, TopAbs_FACE); explorer.More(); explorer.Next(), ++face) {
            // IGES entities are numbered from 1, so Value(before + 1) is the first entity added
            // for this face.
            const Standard_Integer before = model->NbEntities();
            writer.AddShape(explorer.Current());
            const std::string label = c.numbered ? "BOX00" + std::to_string(face) : "lid";
            // Only the root, the first entity added for the face, gets the
            // label, as such exporters do.
            ASSERT_GT(model->NbEntities(), before);
            const auto root = Handle(IGESData_IGESEntity)::DownCast(model->Value(before + 1));
            ASSERT_FALSE(root.IsNull());
            // IGES entity type 144 is the trimmed parametric surface.
            ASSERT_EQ(root->TypeNumber(), 144);
            root->SetLabel(new TCollection_HAsciiString(label.c_str()), -1);
        }
        writer.ComputeModel();
        ASSERT_TRUE(writer.Write(path.c_str()));

        const OvShapeList read = ReadBack("iges", path);
        // The six labelled faces come back as one part under one name, holding all six faces.
        ASSERT_EQ(read.names, Names {c.name});
        EXPECT_EQ(CountOf(read.ShapeAt(0), TopAbs_FACE), 6);
    }
}

// Groups of one face each (a single triangle) go out as shells, so they come
// back as parts under their own names.
TEST(OvIgesFiler, SingleFaceShapesKeepTheirNames)
{
    // Two separate faces of the box are stored under different names, one face per slot.
    OvTestFolder folder;
    const TopoDS_Shape box = Box(0.0, 1.0);
    OvShapeList list;
    TopExp_Explorer explorer(box, TopAbs_FACE);
    list.Add(explorer.Current(), "first");
    explorer.Next();
    list.Add(explorer.Current(), "second");
    const std::string path = folder / "faces.igs";
    ASSERT_TRUE(OvIgesFiler().Write(path, list));
    const OvShapeList read = ReadBack("iges", path);
    // The parentheses keep the comma inside the braces from splitting the macro's arguments.
    ASSERT_EQ(read.names, (Names {"first", "second"}));
    EXPECT_EQ(CountOf(read.ShapeAt(0), TopAbs_FACE), 1);
    EXPECT_EQ(CountOf(read.ShapeAt(1), TopAbs_FACE), 1);
}

// Labels cut to 8 bytes that clash get a counter in place of their last characters: three names
// that all cut to "LongGrou" become "LongGrou", "LongGro1" and "LongGro2".
TEST(OvIgesFiler, CutLabelsAreUniqueWithinTheFile)
{
    const struct
    {
        std::vector<std::string> names, labels;
    } cases[] = {
        {{"LongGroupNameA", "LongGroupNameB", "LongGroupNameC"}, {"LongGrou", "LongGro1", "LongGro2"}},
        // A name that fits keeps its label, even when a cut name came first.
        {{"LongGroupNameA", "LongGrou"}, {"LongGro1", "LongGrou"}},
        {{"LongGroupNameA", "LongGro1", "LongGroupNameB"}, {"LongGrou", "LongGro1", "LongGro2"}},
        // A cut never splits a character: "ä" takes two bytes.
        {{"abcdefgäxyz", "abcdefgäuvw"}, {"abcdefg", "abcdefg1"}},
        {{"abcdefäxyz", "abcdefäuvw"}, {"abcdefä", "abcdef1"}},
        {{"short", ""}, {"short", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names.front());
        // In "abcdefäxyz" the cut keeps "abcdefä" (6 + 2 = 8 bytes); for the second copy
        // "abcdefä1" would be 9 bytes, so the whole "ä" goes to make room, giving "abcdef1".
        EXPECT_EQ(UniqueIgesLabels(c.names), c.labels);
    }
}

} // namespace

namespace {

// A table header's count must not exceed the lines that follow it: "Curves 3" with three lines
// fits and "Curves 4" does not. Negative or overflowing counts fail, headers that are not tables
// are ignored, and empty text fits.
TEST(OvBrepFiler, TableCountsMustFitTheText)
{
    const struct
    {
        const char* text;
        bool fits;
    } cases[] = {
        {"Curves 3\n1\n2\n3\n", true},
        {"Curves 4\n1\n2\n3\n", false},
        {"Curves -1\n", false},
        {"TShapes 99999999999999999999\n", false},
        {"Locations 0\nCurve2ds 1\n8 0 1\n", true},
        {"Comment 100\n", true}, // not a table
        {"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(BrepTableCountsFit(c.text), c.fits);
    }
}

} // namespace
