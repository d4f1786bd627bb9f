// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "OvCommaLocale.h"
#include "OvMeshObjFiler.h"
#include "OvObjWriter.h"
#include "OvTestFolder.h"
#include "OvTestMeshes.h"

namespace {

using namespace std::string_literals;

// Five distinct points, so that mesh vertex k is the k-th "v" statement.
const std::string kFiveVertices = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 2 1\n";

// Tests the OBJ reader and writer through files in a temporary folder. It covers faces split into
// triangle fans over welded vertices, numbers parsed as scanf would, errors reported with message
// and line, byte order marks and UTF-16 input, and g statements mapped to model groups. It also
// covers written text that is byte-exact, independent of the thread's locale and that reads back
// to the same floats. ParentFacets turns a group's facets back into its parent mesh's vertex
// triples so groups compare by corners, and the fixture's ReadMesh writes text to a file and
// returns any thrown message, so each table case asserts one string.
std::vector<OvFacet> ParentFacets(const OvSubmesh3d& group)
{
    std::vector<OvFacet> facets;
    for (size_t i = 0; i < group.FacetCount(); ++i)
        facets.push_back(std::as_const(*group.parent).Facet(group.ParentFacet(i)));
    return facets;
}

// A short name keeps each expected-facet table to one line per case.
OvFacet F(size_t a, size_t b, size_t c)
{
    return OvFacet::Of(a, b, c);
}

class ObjFilerTest : public testing::Test
{
protected:
    // Writes the bytes under the test folder and returns the full path for the filer to open.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        std::string path = folder / name;
        WriteFileBytes(path, bytes);
        return path;
    }

    // Reads the text with ReadMesh; the error message, or "" on success.
    std::string ReadMesh(const std::string& text, OvMesh3d& mesh)
    {
        try {
            // A successful read must also return true; any OvMeshFilerException becomes its
            // message, so cases compare strings instead of catching.
            EXPECT_TRUE(filer.ReadMesh(Write("mesh.obj", text), mesh));
            return "";
        } catch (const OvMeshFilerException& e) {
            return e.ErrorMessage();
        }
    }

    OvTestFolder folder;
    OvMeshObjFiler filer;
};

TEST_F(ObjFilerTest, DescribesItself)
{
    EXPECT_TRUE(filer.canRead && filer.canWrite && filer.supportsGroups);
    EXPECT_EQ(filer.description, "Alias Wavefront Object");
    EXPECT_EQ(filer.extensions, std::vector<std::string> {"obj"});
}

TEST_F(ObjFilerTest, FacesBecomeTriangleFans)
{
    struct Case
    {
        std::string faces;
        std::vector<OvFacet> facets;
    };
    // A face of n corners becomes n-2 triangles sharing its first corner, so "f 1 2 3 4 5" gives
    // (0,1,2), (0,2,3), (0,3,4). Faces of fewer than three corners add nothing, and negative
    // numbers count back from the last vertex read, so -5 is the first of five. Text after a slash
    // is ignored. In the weld case the sixth point lands on vertex 0, so "f 1 2 6" repeats a
    // corner and is refused, while "f 6 2 3" becomes (0,1,2).
    const Case cases[] = {
        {"f 1 2 3 4 5\n", {F(0, 1, 2), F(0, 2, 3), F(0, 3, 4)}},
        {"f 1 2\nf\nF 3 4\n", {}},
        {"f -5 -4 -3\n", {F(0, 1, 2)}},
        {"f 1/1/1 2/2/2 3/3/3\nf 3//7 4//1 5\n", {F(0, 1, 2), F(2, 3, 4)}},
        {"F\t+1  2\t\t3 \n", {F(0, 1, 2)}},
        {"f 1 2 3\nf 1 2 3\n", {F(0, 1, 2), F(0, 1, 2)}}, // both copies stay
        {"f 1 1 2\nf 1 2 2 3\n", {F(0, 1, 2)}}, // refused corners dropped
        {"v 0 0 0.0000001\nf 1 2 6\nf 6 2 3\n", {F(0, 1, 2)}}, // a corner welded onto another
        {"f 1 2 \\\n# comment\n\n 3 4\n", {F(0, 1, 2), F(0, 2, 3)}}, // continued statement
        {"\\\\\nf 1 2 3\n", {F(0, 1, 2)}}, // a line of backslashes joins nothing
        {"vt 1 2\nvn 0 0 1\no x\ns 1\nusemtl m\nmtllib m.mtl\nl 1 2\nf 1 2 3\n", {F(0, 1, 2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faces);
        OvMesh3d mesh;
        // Every case starts from the five distinct points, so the mesh must hold exactly five
        // vertices; a welded sixth point makes none of its own.
        EXPECT_EQ(ReadMesh(kFiveVertices + c.faces, mesh), "");
        EXPECT_EQ(mesh.VertexCount(), 5u);
        EXPECT_EQ(FacetsOf(mesh), c.facets);
    }
}

TEST_F(ObjFilerTest, VerticesAreReadLikeScanf)
{
    struct Case
    {
        std::string statement;
        OvPoint3d point;
    };
    // A number ends where its text stops parsing, so "1-2-3" gives three numbers. Hex floats, a
    // trailing '.', and "-0" are accepted. Numbers past the third are ignored, and 1e-50
    // underflows to 0.
    const Case cases[] = {
        {"v 1 2. 3.0", {1, 2, 3}},      {"V +1e2 -2.e-1 3.1+e2", {100, -0.2f, 3.1f}},
        {"v 1-2-3", {1, -2, -3}},       {"v 0x1p3 .5 -0 7 8 9", {8, 0.5f, 0}},
        {"v 1 \\\n2 \\\n3", {1, 2, 3}}, {"v 1e-50 2 3", {0, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        OvMesh3d mesh;
        EXPECT_EQ(ReadMesh(c.statement + "\n", mesh), "");
        // ASSERT so that Vertex(0) is never read from an empty mesh.
        ASSERT_EQ(mesh.VertexCount(), 1u);
        EXPECT_EQ(mesh.Vertex(0), c.point);
    }
}

TEST_F(ObjFilerTest, BadStatementsGiveTheirMessageAndLine)
{
    struct Case
    {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {kFiveVertices + "f 0 1 2\n", "Vertex index is out of range. (Line:6)"},
        {kFiveVertices + "f 1 2 6\n", "Vertex index is out of range. (Line:6)"},
        {kFiveVertices + "f 1 2 -6\n", "Vertex index is out of range. (Line:6)"},
        {kFiveVertices + "f 1 2 4294967297\n", "Vertex index is out of range. (Line:6)"},
        {kFiveVertices + "f 1 2 -4294967297\n", "Vertex index is out of range. (Line:6)"},
        {kFiveVertices + "f 1 2 99999999999999999999999999\n", "Vertex index is out of range. (Line:6)"},
        {kFiveVertices + "f 0 a 2\n", "Vertex index is out of range. (Line:6)"},
        {kFiveVertices + "f a b c\n", "Invalid file format. (Line:6)"},
        {kFiveVertices + "f 1 2 /3\n", "Invalid file format. (Line:6)"},
        {kFiveVertices + "f 1 2 -\n", "Invalid file format. (Line:6)"},
        {"# x\n\nv 1 2\n", "Invalid file format. (Line:3)"},
        {"v 1 2 \\\n\n# c\nx\n", "Invalid file format. (Line:4)"},
        {"v 1 2 +-3\n", "Invalid file format. (Line:1)"},
        {"v 1,2,3\n", "Invalid file format. (Line:1)"},
        {"g a \v b\n", "Invalid file format. (Line:1)"},
        {"f 1 2 3\n", "Vertex index is out of range. (Line:1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        OvMesh3d mesh;
        EXPECT_EQ(ReadMesh(c.text, mesh), c.message);
    }
}

TEST_F(ObjFilerTest, ByteOrderMarksAndEncodings)
{
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    // Each encoding carries the same three vertices and one face with CRLF line ends; all must
    // read to the single facet (0,1,2).
    const Case cases[] = {
        {"utf-8 mark", "\xEF\xBB\xBFv 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\n"},
        {"utf-16le", Utf16Bytes(u"v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf -3 -2 -1\r\n")},
        {"utf-16be", Utf16Bytes(u"v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf -3 -2 -1\r\n", true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OvMesh3d mesh;
        EXPECT_EQ(ReadMesh(c.bytes, mesh), "");
        EXPECT_EQ(FacetsOf(mesh), std::vector<OvFacet> {F(0, 1, 2)});
    }
}

TEST_F(ObjFilerTest, NonFiniteVerticesDropTheirTriangles)
{
    OvMesh3d mesh;
    // nan and 1e39, which is beyond float range, make no vertex, and any face that uses them is
    // dropped. Only "f 3 4 5" survives, as (0,1,2), because the refused points took no index.
    EXPECT_EQ(ReadMesh("v nan 0 0\nv 1e39 0 0\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 3 4\nf 2 3 4\nf 3 4 5\n", mesh), "");
    EXPECT_EQ(mesh.VertexCount(), 3u);
    EXPECT_EQ(FacetsOf(mesh), std::vector<OvFacet> {F(0, 1, 2)});
    // A refused infinite point must not widen the bounding box.
    EXPECT_FALSE(std::isinf(mesh.BoundingBox().max.x));
}

TEST_F(ObjFilerTest, FacesNameTheVerticesTheirPointsBecame)
{
    // Each "v" statement's mesh vertex, whether or not every statement so far
    // made a new vertex of its own ordinal.
    struct Case
    {
        const char* name;
        std::vector<OvPoint3d> before; // vertices the mesh holds before the read
        std::string text;
        std::vector<OvFacet> facets;
    };
    const std::string three = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    // In "a point welded between" the third statement welds onto the second, so statements 1 to 4
    // are vertices 0, 1, 1, 2. That makes "f 1 3 4" equal "f 1 2 4" as (0,1,2), and "f -4 -1 -2"
    // counts back over statements to give (0,2,1). In "the first point refused" statements 2 to 4
    // become vertices 0 to 2, and the face naming statement 1 is dropped.
    const Case cases[] = {
        {"every point new", {}, three + "f 1 2 3\nf -1 -3 -2\n", {F(0, 1, 2), F(2, 0, 1)}},
        {"a point welded between",
         {},
         "v 0 0 0\nv 1 0 0\nv 1 0 0.0000001\nv 0 1 0\nf 1 2 4\nf 1 3 4\nf -4 -1 -2\nv 0 0 1\nf 1 2 5\n",
         {F(0, 1, 2), F(0, 1, 2), F(0, 2, 1), F(0, 1, 3)}},
        {"the first point refused",
         {},
         "v inf 0 0\n" + three + "f 2 3 4\nf 4 3 2\nf 1 2 3\n",
         {F(0, 1, 2), F(2, 1, 0)}},
        {"a mesh that holds vertices", {{5, 5, 5}, {6, 6, 6}}, three + "f 1 2 3\n", {F(2, 3, 4)}},
        {"welded onto a vertex held before",
         {{5, 5, 5}},
         "v 5 5 5\n" + three + "f 1 2 3\nf 4 1 3\n",
         {F(0, 1, 2), F(3, 0, 2)}},
    };
    // Vertices held before the read shift the new ones: with two held, "f 1 2 3" is (2,3,4). A
    // point equal to a held vertex maps onto it, so "f 4 1 3" gives (3,0,2).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OvMesh3d mesh;
        for (const OvPoint3d& p : c.before)
            mesh.AddVertex(p);
        ASSERT_EQ(ReadMesh(c.text, mesh), "");
        EXPECT_EQ(FacetsOf(mesh), c.facets);
    }
}

TEST_F(ObjFilerTest, GroupsFollowTheGStatements)
{
    // A thousand-character name checks that group names are not cut short.
    const std::string longName(1000, 'n');
    const std::string path = Write("Wings.obj",
                                   kFiveVertices +
                                       "f 1 2 3\n"
                                       "g Wing\nf 1 3 4\n"
                                       "g\nf 1 4 5\n"
                                       "g WING " +
                                       longName +
                                       "\nf 2 3 4\n"
                                       "g a b A\nf 2 3 5\n");
    OvMeshModel model;
    // A group already in the model must survive the read with its one facet, so ReadGroups adds to
    // the model rather than replacing it.
    model.Group("kept")->AddParentFacet(model.mesh.AddFacet(
        F(model.mesh.AddVertex({9, 9, 9}), model.mesh.AddVertex({8, 9, 9}), model.mesh.AddVertex({9, 8, 9}))));
    // The file's statements become vertices 3 to 7 after the three held. Faces before any g, and
    // after a bare g, go to a group named after the file, "Wings". "g WING <long>" adds (4,5,6) to
    // the existing Wing group, since case is ignored, and to the long-named one. "g a b A" names a
    // and b once each.
    EXPECT_TRUE(filer.ReadGroups(path, model));
    EXPECT_EQ(model.GroupNames(), (std::vector<std::string> {"a", "b", "kept", longName, "Wing", "Wings"}));
    EXPECT_EQ(model.mesh.FacetCount(), 6u); // a face under two names enters the mesh once
    EXPECT_EQ(ParentFacets(*model.GroupMesh("Wings")), (std::vector<OvFacet> {F(3, 4, 5), F(3, 6, 7)}));
    EXPECT_EQ(ParentFacets(*model.GroupMesh("Wing")), (std::vector<OvFacet> {F(3, 5, 6), F(4, 5, 6)}));
    EXPECT_EQ(ParentFacets(*model.GroupMesh(longName)), (std::vector<OvFacet> {F(4, 5, 6)}));
    EXPECT_EQ(ParentFacets(*model.GroupMesh("a")), (std::vector<OvFacet> {F(4, 5, 7)}));
    EXPECT_EQ(model.GroupMesh("b")->ParentFacet(0), model.GroupMesh("a")->ParentFacet(0));
    EXPECT_EQ(model.GroupMesh("kept")->FacetCount(), 1u);

    OvMesh3d mesh;
    // ReadMesh ignores g statements and reads the five faces into a bare mesh.
    EXPECT_TRUE(filer.ReadMesh(path, mesh));
    EXPECT_EQ(mesh.FacetCount(), 5u);
}

// The tools' exchange file is read in place of the user's file: its unnamed
// faces are named as the caller says, never after the exchange file.
TEST_F(ObjFilerTest, UnnamedFacesTakeTheGivenDefaultGroup)
{
    // With a default name given, faces before any g and after a bare g both go to that group, not
    // to one named after the file.
    const std::string path = Write("ova3b523.obj", kFiveVertices + "f 1 2 3\ng\nf 1 3 4\ng Lid\nf 1 4 5\n");
    OvMeshModel model;
    EXPECT_TRUE(filer.ReadGroups(path, model, "SOT-23 sensor"));
    EXPECT_EQ(model.GroupNames(), (std::vector<std::string> {"Lid", "SOT-23 sensor"}));
    EXPECT_EQ(model.GroupMesh("SOT-23 sensor")->FacetCount(), 2u);
}

TEST_F(ObjFilerTest, FileFailures)
{
    OvMesh3d mesh;
    OvMeshModel model;
    struct Case
    {
        const char* what;
        std::function<void()> operation;
        std::string message;
    };
    // A missing path and a folder fail to open, /proc/self/mem opens but cannot be read from its
    // start, a missing folder cannot be written into, and /dev/full refuses every write.
    const Case cases[] = {
        {"missing", [&] { filer.ReadMesh(folder / "missing.obj", mesh); }, "Can not open file."},
        {"folder", [&] { filer.ReadGroups(folder.path, model); }, "Can not open file."},
        {"read error", [&] { filer.ReadMesh("/proc/self/mem", mesh); }, "Can not read file."},
        {"no folder", [&] { filer.WriteMesh(mesh, folder / "none/x.obj"); }, "Can not write to file."},
        {"full disk", [&] { filer.WriteGroups(model, "/dev/full"); }, "Can not write to file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.operation();
            // Reached only if the operation returned without throwing.
            ADD_FAILURE() << "no exception";
        } catch (const OvMeshFilerException& e) {
            // Line -1 marks a failure not tied to a line of the text.
            EXPECT_EQ(e.line, -1);
            EXPECT_EQ(e.ErrorMessage(), c.message);
        }
    }
}

// Left Wing and Body, sharing two vertices, plus a whole-mesh vertex of no group.
void BuildWingModel(OvMeshModel& model)
{
    // Vertices take indices 0 to 4 in this order; the fifth is in no facet, so it appears only
    // when the whole mesh is written.
    const size_t a = model.mesh.AddVertex({0, 0, 0}), b = model.mesh.AddVertex({1, 0, 0});
    const size_t c = model.mesh.AddVertex({0, 1, 0}), d = model.mesh.AddVertex({1.5f, 1, -2.25f});
    model.mesh.AddVertex({0.0000004f, 5, 5});
    model.Group("Left Wing")->AddParentFacet(model.mesh.AddFacet(F(a, b, c)));
    model.Group("Body")->AddParentFacet(model.mesh.AddFacet(F(b, d, c)));
}

TEST_F(ObjFilerTest, WritesGroupsInNameOrderWithContinuingNumbers)
{
    OvMeshModel model;
    BuildWingModel(model);
    const std::string path = folder / "wings.obj";
    // Groups are written in case-insensitive name order with lowercased names, and each lists its
    // own vertices. Face numbers continue past the previous group's vertices: Body uses 1 to 3, so
    // Left Wing's face is "f 4 5 6". The shared corners b and c are written once in each group.
    EXPECT_TRUE(filer.WriteGroups(model, path));
    EXPECT_EQ(ReadFileBytes(path),
              "# Generated by Kestrano from Velmora\r\n\r\n"
              "g body\r\n"
              "v 1.000000 0.000000 0.000000\r\n"
              "v 1.500000 1.000000 -2.250000\r\n"
              "v 0.000000 1.000000 0.000000\r\n"
              "# 3 verticies\r\n\r\n"
              "f 1 2 3\r\n"
              "# 1 triangles\r\n\r\n"
              "g left_wing\r\n"
              "v 0.000000 0.000000 0.000000\r\n"
              "v 1.000000 0.000000 0.000000\r\n"
              "v 0.000000 1.000000 0.000000\r\n"
              "# 3 verticies\r\n\r\n"
              "f 4 5 6\r\n"
              "# 1 triangles\r\n\r\n");

    EXPECT_TRUE(filer.WriteMesh(model.mesh, path));
    // Six decimals would write 0.0000004 as 0.000000: it gets the digits it needs.
    EXPECT_NE(ReadFileBytes(path).find("v 0.0000004 5.000000 5.000000\r\n# 5 verticies\r\n"), std::string::npos);

    OvMeshModel empty;
    // A model with no groups writes only the header, with no empty section.
    EXPECT_TRUE(filer.WriteGroups(empty, path));
    EXPECT_EQ(ReadFileBytes(path), "# Generated by Kestrano from Velmora\r\n\r\n");
}

// "%f" text, but never one that reads back as another float: six decimals
// where they are enough, else the shortest fixed text that is.
TEST_F(ObjFilerTest, VertexTextIsPrintfFixedAndReadsBackExactly)
{
    const float values[] = {0.0f,         -0.0f,    -0.0000001f, 0.0078125f, -0.0234375f, 1.0000005f, 123456.0078125f,
                            FLT_MAX,      -FLT_MAX, FLT_MIN,     1e-45f,     0.1f,        2.5f,       3.5f,
                            -16777216.0f, 1e20f};
    const std::map<float, std::string> beyondSixDecimals = {
        {-0.0000001f, "-0.0000001"},
        {0.0078125f, "0.0078125"},
        {-0.0234375f, "-0.0234375"},
        {1.0000005f, "1.0000005"},
        {FLT_MIN, "0.000000000000000000000000000000000000011754944"},
        {1e-45f, "0.000000000000000000000000000000000000000000001"},
    };
    // A value in the map needs more than six decimals to read back as the same float and takes the
    // text given there; every other value is printed with "%f", for example 2.5f as "2.500000".
    const auto text = [&](float value) {
        const auto special = beyondSixDecimals.find(value);
        if (special != beyondSixDecimals.end() && !(value == 0.0f))
            return special->second;
        char number[128];
        std::snprintf(number, sizeof number, "%f", value);
        return std::string(number);
    };
    OvMesh3d mesh;
    std::string expected = "# Generated by Kestrano from Velmora\r\n\r\n";
    for (size_t i = 0; i < std::size(values); ++i) {
        // y takes the value five places on and z the index, so each value is written in two
        // columns.
        const OvPoint3d p {values[i], values[(i + 5) % std::size(values)], static_cast<float>(i)};
        ASSERT_EQ(mesh.AddVertex(p), i);
        expected += "v " + text(p.x) + " " + text(p.y) + " " + text(p.z) + "\r\n";
    }
    // The trailer counts every vertex and zero triangles, since the mesh has no facets.
    expected += "# " + std::to_string(std::size(values)) + " verticies\r\n\r\n# 0 triangles\r\n\r\n";
    ASSERT_TRUE(filer.WriteMesh(mesh, folder / "values.obj"));
    EXPECT_EQ(ReadFileBytes(folder / "values.obj"), expected);

    OvMesh3d back;
    ASSERT_TRUE(filer.ReadMesh(folder / "values.obj", back));
    ASSERT_EQ(back.VertexCount(), mesh.VertexCount());
    // Compared with ==, so every written text must parse back to the same value.
    for (size_t i = 0; i < mesh.VertexCount(); ++i)
        EXPECT_EQ(back.Vertex(i), mesh.Vertex(i)) << i;
}

TEST_F(ObjFilerTest, GroupLineNames)
{
    // Names are trimmed and lowercased, and each space, tab, '#', CR or LF becomes '_'. A
    // backslash becomes '_' only at the end, where it would continue the line, and bytes above
    // ASCII pass through.
    const std::pair<std::string, std::string> cases[] = {
        {"  Left Wing\t", "left_wing"},
        {"A\tB C", "a_b_c"},
        {"Part#1", "part_1"},
        {"dir\\", "dir_"},
        {"a\\b", "a\\b"},
        {"x\r\ny", "x__y"},
        {"Fl\xC3\xBC", "fl\xC3\xBC"},
    };
    for (const auto& [name, written] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(OvObjWriter::GroupLineName(name), written);
    }
}

TEST_F(ObjFilerTest, RoundTripKeepsGroupsAndGeometry)
{
    OvMeshModel model;
    BuildWingModel(model);
    model.Group("Part#2 \\")->AddParentFacet(model.mesh.AddFacet(F(0, 3, 4)));
    const std::string path = folder / "round.obj";
    ASSERT_TRUE(filer.WriteGroups(model, path));

    OvMeshModel back;
    ASSERT_TRUE(filer.ReadGroups(path, back));
    // "Part#2 \" becomes "part_2__": '#', the space and the trailing backslash each turn into '_'.
    EXPECT_EQ(back.GroupNames(), (std::vector<std::string> {"body", "left_wing", "part_2__"}));
    EXPECT_EQ(back.mesh.VertexCount(), 5u); // shared corners weld again
    // Corners are compared within 1e-6, and facet order within each group must match the original.
    for (const auto& [from, to] : {std::pair {"Body", "body"}, {"Left Wing", "left_wing"}, {"Part#2 \\", "part_2__"}}) {
        SCOPED_TRACE(to);
        const OvSubmesh3d& original = *model.GroupMesh(from);
        const OvSubmesh3d& read = *back.GroupMesh(to);
        ASSERT_EQ(read.FacetCount(), original.FacetCount());
        for (size_t i = 0; i < read.FacetCount(); ++i)
            for (int k = 0; k < 3; ++k) {
                const OvPoint3d p = original.Triangle(i).p[k], q = read.Triangle(i).p[k];
                EXPECT_NEAR(p.x, q.x, 1e-6);
                EXPECT_NEAR(p.y, q.y, 1e-6);
                EXPECT_NEAR(p.z, q.z, 1e-6);
            }
    }
}

TEST_F(ObjFilerTest, NumbersUseAPointWhateverTheLocale)
{
    // MakeCommaLocale gives 0 where no comma-decimal locale can be built, and the test is then
    // skipped.
    locale_t german = MakeCommaLocale(folder);
    if (german == static_cast<locale_t>(0))
        GTEST_SKIP() << "no German locale can be built here";
    // uselocale changes only this thread's locale; the probe confirms that printf now writes a
    // comma.
    const locale_t before = uselocale(german);
    char probe[32];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5");

    OvMeshModel model;
    BuildWingModel(model);
    const std::string path = folder / "locale.obj";
    EXPECT_TRUE(filer.WriteGroups(model, path));
    // Every filer call, including ones that throw, must leave the thread's locale as it found it.
    EXPECT_EQ(uselocale(static_cast<locale_t>(0)), german);
    EXPECT_NE(ReadFileBytes(path).find("v 1.500000 1.000000 -2.250000\r\n"), std::string::npos);

    OvMeshModel back;
    EXPECT_TRUE(filer.ReadGroups(path, back));
    EXPECT_EQ(uselocale(static_cast<locale_t>(0)), german);
    EXPECT_EQ(back.GroupMesh("body")->Vertex(1), (OvPoint3d {1.5f, 1, -2.25f}));

    OvMesh3d mesh;
    EXPECT_THROW(filer.ReadMesh(Write("bad.obj", "v 1\n"), mesh), OvMeshFilerException);
    EXPECT_EQ(uselocale(static_cast<locale_t>(0)), german);
    EXPECT_THROW(filer.WriteMesh(mesh, "/dev/full"), OvMeshFilerException);
    EXPECT_EQ(uselocale(static_cast<locale_t>(0)), german);

    // Switch back before freeing, since the locale in use must not be freed.
    uselocale(before);
    freelocale(german);
}

} // namespace
