// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "OvFileException.h"
#include "OvInChild.h"
#include "OvIndependentReaders.h"
#include "OvIndexedMeshBuilder.h"
#include "OvMeshEdgeCount.h"
#include "OvMeshOffFiler.h"
#include "OvOffLine.h"
#include "OvTestMeshes.h"

namespace {

// Fixture for the OFF reader. Each call writes its text over the same in.off, so cases do not
// depend on one another.
class OvMeshOffFilerTest : public OvFolderTest
{
protected:
    // Reads `text` through the filer; "" on success, else the message with its line.
    std::string ReadText(const std::string& text, OvMesh3d& mesh)
    {
        OvMeshOffFiler filer;
        return ReadMeshMessage(filer, folder.Write("in.off", text), mesh);
    }
};

const std::string kSquare = "0 0 0\n1 0 0\n1 1 0\n0 1 0\n";

TEST_F(OvMeshOffFilerTest, Reading)
{
    struct Case
    {
        const char* name;
        std::string text;
        const char* error; // "" = reads
        size_t vertices, facets;
    };
    const Case cases[] = {
        {"triangle", "OFF\n3 1 3\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", "", 3, 1},
        {"lower-case header, CR LF", "off\r\n3 1 0\r\n0 0 0\r\n1 0 0\r\n0 1 0\r\n3 0 1 2\r\n", "", 3, 1},
        {"quad fans into two", "OFF\n4 1 0\n" + kSquare + "4 0 1 2 3\n", "", 4, 2},
        {"pentagon fans into three", "OFF\n5 1 0\n" + kSquare + "0.5 2 0\n5 0 1 2 4 3\n", "", 5, 3},
        {"faces of two, one and none count", "OFF\n4 4 0\n" + kSquare + "2 0 1\n1 3\n0\n3 0 1 2\n", "", 4, 1},
        {"comments, blanks and tabs",
         "OFF\n# made by hand\n\n 4\t2 0 # counts\n" + kSquare + "\n# faces\n3\t0 1 2 # one\n  3 0 2 3\n", "", 4, 2},
        {"colours after the numbers", "OFF\n3 1 0\n0 0 0 255 0 0\n1 0 0 0.5\n0 1 0 1 1 1 1\n3 0 1 2 0.1 0.2 0.3\n", "",
         3, 1},
        {"lines after the last face are never read", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\ngarbage\n3 9 9 9\n", "",
         3, 1},
        {"welded vertices refuse their triangle", "OFF\n4 2 0\n0 0 0\n1 0 0\n0 1 0\n1 0.0000001 0\n3 0 1 2\n3 1 3 2\n",
         "", 3, 1},
        {"no faces", "OFF\n3 0 0\n0 0 0\n1 0 0\n0 1 0\n", "", 3, 0},
        {"nothing", "OFF\n0 0 0\n", "", 0, 0},
        {"no final line end", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2", "", 3, 1},
        {"empty file", "", "OFF file header is missing.", 0, 0},
        {"header with a blank", "OFF \n3 1 0\n", "OFF file header is missing.", 0, 0},
        {"header with a comment", "OFF # x\n3 1 0\n", "OFF file header is missing.", 0, 0},
        {"COFF", "COFF\n3 1 0\n", "OFF file header is missing.", 0, 0},
        {"counts on the header line", "OFF 3 1 0\n", "OFF file header is missing.", 0, 0},
        {"two counts", "OFF\n3 4\n", "Invalid file format. (Line:2)", 0, 0},
        {"counts overflow", "OFF\n\n353535235358 6 0\n", "Invalid file format. (Line:3)", 0, 0},
        {"negative count", "OFF\n-3 1 0\n", "Invalid file format. (Line:2)", 0, 0},
        {"vertex with two numbers", "OFF\n3 1 0\n0 0 0\n1 0\n", "Invalid file format. (Line:4)", 1, 0},
        {"nan vertex", "OFF\n3 1 0\n0 0 0\nnan 0 0\n", "Invalid file format. (Line:4)", 1, 0},
        {"hex vertex", "OFF\n3 1 0\n0 0 0\n0x1p3 0 0\n", "Invalid file format. (Line:4)", 1, 0},
        {"huge vertex", "OFF\n3 1 0\n0 0 0\n1e39 0 0\n", "Invalid file format. (Line:4)", 1, 0},
        {"face missing an index", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n# c\n3 0 1\n", "Invalid file format. (Line:7)", 3,
         0},
        {"face index not a number", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 x 2\n", "Invalid file format. (Line:6)", 3,
         0},
        {"face count not a number", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\nthree 0 1 2\n", "Invalid file format. (Line:6)",
         3, 0},
        {"index equal to the vertex count", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 3\n",
         "Vertex index is out of range. (Line:6)", 3, 0},
        {"negative index", "OFF\n3 2 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n\n3 0 -1 2\n",
         "Vertex index is out of range. (Line:8)", 3, 1},
        {"index overflows", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 4294967298\n", "Invalid file format. (Line:6)", 3,
         0},
        {"fewer faces than announced", "OFF\n3 2 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", "Unexpected end of file reached.",
         3, 1},
        {"fewer vertices than announced", "OFF\n4 1 0\n0 0 0\n", "Unexpected end of file reached.", 1, 0},
        {"no faces but vertices missing", "OFF\n2 0 0\n0 0 0\n", "Unexpected end of file reached.", 1, 0},
        {"billions announced in a tiny file", "OFF\n2000000000 2000000000 0\n0 0 0\n",
         "Unexpected end of file reached.", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OvMesh3d mesh;
        // ReadText gives "" on success, else the message with " (Line:n)" where the reader knows
        // the line.
        EXPECT_EQ(ReadText(c.text, mesh), c.error);
        EXPECT_EQ(mesh.VertexCount(), c.vertices);
        EXPECT_EQ(mesh.FacetCount(), c.facets);
    }
}

// A plain triangle line ("3 a b c") is read at once, any other spelling the
// general way: both give the same triangle, or the same error.
TEST_F(OvMeshOffFilerTest, TriangleLinesInEverySpellingReadAlike)
{
    struct Case
    {
        const char* line;
        const char* error; // "" = reads as the triangle 2 0 1
    };
    const Case cases[] = {
        {"3 2 0 1", ""},
        {"3\t2  0\t\t1", ""},
        {"3 2 0 1 # comment", ""},
        {"3 2 0 1 255 0 0", ""},
        {"3 002 000 001", ""},
        {"03 2 0 1", ""},
        {"+3 2 0 1", ""},
        {"3 +2 0 1", ""},
        {"3 2 0.5 1", ""}, // the rest of an index's token is passed over
        {"3 2 0 1x", ""},
        {"3 2 0 000000001", ""},
        {"3 2 0 0000000001", ""},
        {"3 2 0 4", "Vertex index is out of range. (Line:7)"},
        {"3 2 0 -1", "Vertex index is out of range. (Line:7)"},
        {"3 2 0 999999999", "Vertex index is out of range. (Line:7)"},
        {"3 2 0 1234567890", "Vertex index is out of range. (Line:7)"},
        {"3 2 0 99999999999", "Invalid file format. (Line:7)"},
        {"3 2 0", "Invalid file format. (Line:7)"},
        {"3 2 x 1", "Invalid file format. (Line:7)"},
        {"3x 2 0 1", ""}, // so is the rest of the count's token
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        OvMesh3d mesh;
        EXPECT_EQ(ReadText("OFF\n4 1 0\n" + kSquare + c.line + "\n", mesh), c.error);
        if (*c.error == '\0') {
            ASSERT_EQ(mesh.FacetCount(), 1u);
            // The facet keeps the corners in file order, (2, 0, 1), not a sorted order.
            EXPECT_EQ(mesh.Facet(0), (OvFacet {{2, 0, 1}}));
        } else {
            EXPECT_EQ(mesh.FacetCount(), 0u);
        }
    }
}

// The plain-triangle line and the general road on the same face lines, taken
// as the reader takes them (their data only): the plain line takes exactly the
// lines the case says, and the reader's road, which tries it first, builds
// what the general road alone builds, or fails alike. The lines it must leave
// to the general road: other spellings of numbers, polygons, errors.
TEST_F(OvMeshOffFilerTest, PlainTriangleLineGivesWhatTheGeneralRoadGives)
{
    struct Case
    {
        const char* line;
        bool plain; // taken by the plain-triangle line
    };
    const Case cases[] = {
        {"3 2 0 1", true},
        {"3\t2  0\t\t1", true},
        {"  3 2 0 1  ", true},
        {"3 2 0 1\r", true},
        {"3 2 0 1 # comment", true},
        {"3 2 0 1\t#tab, then a comment", true},
        {"3 2 0 1 255 0 0", true},
        {"3 2 0 1 0.5 0.25 1e-1", true},
        {"3 002 000 001", true},
        {"3 11 10 9", true},
        {"3 1 1 2", true}, // the builder's mesh refuses it, whichever road
        {"3 2 0 000000001", true},
        {"03 2 0 1", false},
        {"+3 2 0 1", false},
        {"3x 2 0 1", false},
        {"3 +2 0 1", false},
        {"3 2 0.5 1", false},
        {"3 2 0 1x", false},
        {"3 2 0 1e1", false},
        {"3 2e0 0 1", false},
        {"3 2 0 0000000001", false},
        {"4 0 1 2 3", false},
        {"5 0 1 2 3 4 # pentagon", false},
        {"2 0 1", false},
        {"1 3", false},
        {"0", false},
        {"3 2 0 12", false},
        {"3 2 0 -1", false},
        {"3 2 0 999999999", false},
        {"3 2 0 1234567890", false},
        {"3 2 0 99999999999", false},
        {"3 2 0", false},
        {"3 2 x 1", false},
        {"three 2 0 1", false},
        {"-3 2 0 1", false},
        {"4 0 1 2", false},
    };
    // With 12 points, "3 11 10 9" is in range and "3 2 0 12" is the first index out of range.
    constexpr size_t kPoints = 12;
    // The line number handed to the roads for their messages. It matches the face line of the
    // previous test.
    constexpr int kLine = 7;
    // Reads the line into a mesh of its own over points far apart, so that
    // point i is vertex i; "" or the road's error.
    const auto read = [](const char* begin, const char* end, OvMesh3d& mesh, auto readFaceLine) {
        // Points (i, i*i, 0) are far apart, so none weld and the builder numbers point i as vertex
        // i.
        OvIndexedMeshBuilder builder(mesh);
        for (size_t i = 0; i < kPoints; ++i)
            builder.AddPoint({float(i), float(i * i), 0});
        std::string error;
        // A failing road throws. Its message is kept, and the builder is still finished below, so
        // the mesh holds what was built before the throw.
        try {
            readFaceLine(begin, end, kPoints, builder, kLine);
        } catch (const OvMeshFilerException& e) {
            error = e.ErrorMessage();
        }
        builder.Finish();
        return error;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const char* begin;
        const char* end;
        // The line is narrowed to its data the way the reader does before it picks a road, so both
        // roads see the same range.
        OvOffLine::DataOfLine(c.line, begin, end);
        size_t corners[3] = {0, 0, 0};
        // ScanPlainTriangle must accept exactly the lines marked plain, whatever the general road
        // makes of them.
        EXPECT_EQ(OvOffLine::ScanPlainTriangle(begin, end, kPoints, corners[0], corners[1], corners[2]), c.plain);
        OvMesh3d general, asRead;
        // ReadFaceLine<false> takes only the general road. ReadFaceLine<true> tries the
        // plain-triangle line first, so the two must agree on both the error and the facets.
        const std::string generalError = read(begin, end, general, OvOffLine::ReadFaceLine<false>);
        EXPECT_EQ(read(begin, end, asRead, OvOffLine::ReadFaceLine<true>), generalError);
        EXPECT_EQ(FacetsOf(asRead), FacetsOf(general));
        // A line the plain scan takes never makes the general road fail. "3 1 1 2" only loses its
        // facet to the builder.
        if (c.plain) {
            EXPECT_EQ(generalError, "");
        }
    }
}

TEST_F(OvMeshOffFilerTest, QuadCornersAndUtf16)
{
    OvMesh3d mesh;
    // A quad fans from its first corner: 4 3 0 1 2 gives (3,0,1) and then (3,1,2).
    ASSERT_EQ(ReadText("OFF\n4 1 0\n" + kSquare + "4 3 0 1 2\n", mesh), "");
    ASSERT_EQ(mesh.FacetCount(), 2u);
    EXPECT_EQ(mesh.Facet(0), (OvFacet {{3, 0, 1}}));
    EXPECT_EQ(mesh.Facet(1), (OvFacet {{3, 1, 2}}));

    // The bytes FF FE followed by each ASCII byte and a zero byte are the same file in
    // little-endian UTF-16 with its byte-order mark.
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("OFF\r\n3 1 0\r\n0 0 0\r\n1 0 0\r\n0 1 0\r\n3 0 1 2\r\n"))
        utf16 += std::string(1, c) + '\0';
    OvMesh3d wide;
    EXPECT_EQ(ReadText(utf16, wide), "");
    EXPECT_EQ(wide.FacetCount(), 1u);
}

// Many batches of points and faces: the mesh is the one that adding the points
// one by one and the fans of the faces in file order gives, welded points and
// polygons included; after a bad line, what came before it stays in the mesh.
TEST_F(OvMeshOffFilerTest, LargeFilesBuildTheMeshInFileOrder)
{
    // A fixed seed makes the file, and any failure, the same on each run.
    std::mt19937 random(11);
    const int points = 20000, faces = 30000;
    std::string text = "OFF\n" + std::to_string(points) + " " + std::to_string(faces) + " 0\n";
    OvMesh3d expected;
    std::vector<size_t> vertexOf;
    for (int i = 0; i < points; ++i) {
        // Every seventh point repeats an earlier one, every eleventh lies within the tolerance of one.
        OvPoint3d p {float(i % 131), float(i / 131), float(i % 5)};
        // The exact repeat is tested first, so an index matching both rules, such as 76 (76 % 7 ==
        // 6, 76 % 11 == 10), repeats a point exactly.
        if (i % 7 == 6)
            p = expected.Vertex(vertexOf[random() % vertexOf.size()]);
        else if (i % 11 == 10)
            p = expected.Vertex(vertexOf[random() % vertexOf.size()]), p.z += 5e-7f;
        char line[100];
        // Nine significant digits, the writer's own format. The line is parsed back below so that
        // the expected mesh holds exactly the floats the reader will see.
        std::snprintf(line, sizeof line, "%.9g %.9g %.9g\n", double(p.x), double(p.y), double(p.z));
        text += line;
        OvPoint3d read;
        ASSERT_EQ(std::sscanf(line, "%f %f %f", &read.x, &read.y, &read.z), 3);
        // AddVertex returns the index of an earlier vertex when the point welds onto it. vertexOf
        // maps each file point to its mesh vertex, as the face indices need.
        vertexOf.push_back(expected.AddVertex(read));
    }
    // Taken before each face is added, so after the loop it holds the facet count before the last
    // face.
    size_t facetsBeforeLastFace = 0;
    for (int f = 0; f < faces; ++f) {
        facetsBeforeLastFace = expected.FacetCount();
        // Faces cycle through 3, 4 and 5 corners, so triangles, quads and pentagons all occur.
        const int corners = 3 + f % 3;
        text += std::to_string(corners);
        size_t first = 0, previous = 0;
        for (int k = 0; k < corners; ++k) {
            const size_t number = random() % points;
            text += " " + std::to_string(number);
            // The fan: from the third corner on, each corner adds (first, previous, this). A
            // pentagon a b c d e adds (a,b,c), (a,c,d) and (a,d,e).
            if (k == 0)
                first = number;
            else if (k >= 2)
                expected.AddFacet(OvFacet::Of(vertexOf[first], vertexOf[previous], vertexOf[number]));
            previous = number;
        }
        text += "\n";
    }
    OvMesh3d read;
    ASSERT_EQ(ReadText(text, read), "");
    ASSERT_EQ(read.VertexCount(), expected.VertexCount());
    ASSERT_EQ(read.FacetCount(), expected.FacetCount());
    for (size_t i = 0; i < read.VertexCount(); ++i)
        ASSERT_EQ(read.Vertex(i), expected.Vertex(i)) << i;
    for (size_t i = 0; i < read.FacetCount(); ++i)
        ASSERT_EQ(read.Facet(i), expected.Facet(i)) << i;

    // A bad last line: every facet before it is there.
    OvMesh3d partial;
    // The search starts before the final line end, so rfind finds the end of the line before the
    // last face. The last face is swapped for a bad line.
    const std::string cut = text.substr(0, text.rfind('\n', text.size() - 2) + 1) + "3 0 1 x\n";
    EXPECT_EQ(ReadText(cut, partial), "Invalid file format. (Line:" + std::to_string(2 + points + faces) + ")");
    EXPECT_EQ(partial.VertexCount(), expected.VertexCount());
    EXPECT_EQ(partial.FacetCount(), facetsBeforeLastFace);
}

TEST_F(OvMeshOffFilerTest, WritingAndReadingBack)
{
    const std::string path = folder / "out.off";
    OvMesh3d triangle;
    // 1e-7f is not exactly 1e-7. %.9g writes 1.00000001e-07 so that reading it back gives the same
    // float.
    triangle.AddTriangle({{{0, 0, 0}, {1.5f, 0, 0}, {0, -2, 1e-7f}}});
    ASSERT_TRUE(OvMeshOffFiler().WriteMesh(triangle, path));
    // "%g" with nine significant digits: 1e-7f is not 1e-07 once read back.
    EXPECT_EQ(ReadFileBytes(path), "OFF\r\n3 1 3\r\n0 0 0\r\n1.5 0 0\r\n0 -2 1.00000001e-07\r\n3 0 1 2\r\n");

    OvMesh3d empty;
    ASSERT_TRUE(OvMeshOffFiler().WriteMesh(empty, path));
    // An empty mesh writes only the header and "0 0 0", and that file reads back without error.
    EXPECT_EQ(ReadFileBytes(path), "OFF\r\n0 0 0\r\n");
    OvMesh3d readBack;
    EXPECT_TRUE(OvMeshOffFiler().ReadMesh(path, readBack));
    EXPECT_EQ(readBack.VertexCount(), 0u);

    OvMesh3d tetrahedra;
    AddTetrahedron(tetrahedra);
    AddTetrahedron(tetrahedra, 3.0f);
    // The unused vertex is still written. There are 9 vertices and 8 facets, and the third count
    // is the edge count (CountMeshEdges, as the next tests use), 12 here.
    tetrahedra.AddVertex({9, 9, 9}); // a vertex no facet uses
    ASSERT_TRUE(OvMeshOffFiler().WriteMesh(tetrahedra, path));
    EXPECT_EQ(SplitLines(ReadFileBytes(path))[1], "9 8 12");
    OvMesh3d again;
    ASSERT_TRUE(OvMeshOffFiler().ReadMesh(path, again));
    EXPECT_EQ(again.VertexCount(), 9u);
    ASSERT_EQ(again.FacetCount(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(again.Facet(i), tetrahedra.Facet(i));

    // Without assimp the test stops here. Otherwise assimp must find the 8 triangles in the file.
    OV_NEED_READER(OvProgramOnPath("assimp"), "assimp (assimp-utils)");
    const OvAssimpReport assimp = RunAssimpInfo(path);
    ASSERT_TRUE(assimp.ran);
    EXPECT_EQ(assimp.faces, 8);
}

// The writer formats numbers itself; every line must still be what printf's
// "%.9g %.9g %.9g" and "3 %u %u %u" give in the C locale, for any float.
TEST_F(OvMeshOffFilerTest, WrittenNumbersMatchPrintf)
{
    // Hand-picked floats where "%.9g" is easy to get wrong: signed zeros, rounding edges,
    // denormals, the largest float, the infinities and NaN.
    const float kTable[] = {0.0f,
                            -0.0f,
                            1.0f,
                            -1.0f,
                            0.1f,
                            -0.1f,
                            0.5f,
                            1.5f,
                            2.0f / 3.0f,
                            123456789.0f,
                            -123456789.0f,
                            16777216.0f,
                            16777217.0f,
                            999999999.0f,
                            1e9f,
                            1e10f,
                            123456.789f,
                            0.123456789f,
                            1.17549435e-38f, // the smallest normal float
                            1e-38f, // below it: a denormal
                            1.4e-45f, // the smallest denormal
                            -1.4e-45f,
                            5.87747175e-39f,
                            3.4e38f,
                            3.40282347e38f, // the largest float
                            -3.40282347e38f,
                            1e-4f,
                            9.99999975e-5f,
                            0.0001f,
                            0.00012345678f,
                            1e-5f,
                            1e-7f,
                            1e15f,
                            100000.0f,
                            1000000.0f,
                            99999.9922f,
                            8.99999905f,
                            7.0f,
                            1234567.88f,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    std::vector<float> values(std::begin(kTable), std::end(kTable));
    std::mt19937 random(20261213);
    // std::mt19937 yields 32-bit values, so each draw is a full float bit pattern.
    for (int i = 0; i < 60000; ++i) // any bit pattern: every exponent, denormals, NaNs
        values.push_back(std::bit_cast<float>(static_cast<uint32_t>(random())));
    // Every vertex takes three values. The 42 table values plus 60000 make 60042, already a
    // multiple of 3, so here 20014 vertices are made.
    while (values.size() % 3 != 0)
        values.push_back(0.25f);

    OvMesh3d mesh;
    const size_t vertexCount = values.size() / 3;
    for (size_t i = 0; i < vertexCount; ++i) {
        // Distinct points (i,0,0) never weld, so vertex i gets index i. Its coordinates are then
        // overwritten directly, so NaNs and repeated values are stored as they are.
        ASSERT_EQ(mesh.AddVertex({float(i), 0, 0}), i);
        mesh.Vertex(i) = {values[3 * i], values[3 * i + 1], values[3 * i + 2]};
    }
    const size_t last = vertexCount - 1;
    // Indices of one to five digits and the last vertex, 20013 here, exercise the integer
    // formatting at several widths.
    const OvFacet facets[] = {OvFacet::Of(0, 9, 10), OvFacet::Of(99, 100, 999), OvFacet::Of(1000, 9999, 10000),
                              OvFacet::Of(last, 1, 2)};
    for (const OvFacet& f : facets)
        ASSERT_NE(mesh.AddFacet(f), OvNoIndex);

    const std::string path = folder / "numbers.off";
    ASSERT_TRUE(OvMeshOffFiler().WriteMesh(mesh, path));
    const std::string text = ReadFileBytes(path);
    // Every line, the last included, ends in CR LF.
    ASSERT_TRUE(text.ends_with("\r\n"));
    const std::vector<std::string> lines = SplitLines(text);
    // The header, the counts line, one line per vertex and one per facet.
    ASSERT_EQ(lines.size(), 2 + vertexCount + std::size(facets));
    EXPECT_EQ(lines[0], "OFF");
    char expected[128];
    std::snprintf(expected, sizeof expected, "%zu %zu %zu", vertexCount, std::size(facets), CountMeshEdges(mesh));
    EXPECT_EQ(lines[1], expected);
    for (size_t i = 0; i < vertexCount; ++i) {
        std::snprintf(expected, sizeof expected, "%.9g %.9g %.9g", double(values[3 * i]), double(values[3 * i + 1]),
                      double(values[3 * i + 2]));
        ASSERT_EQ(lines[2 + i], expected) << "vertex " << i;
    }
    for (size_t i = 0; i < std::size(facets); ++i) {
        std::snprintf(expected, sizeof expected, "3 %u %u %u", facets[i].v[0], facets[i].v[1], facets[i].v[2]);
        EXPECT_EQ(lines[2 + vertexCount + i], expected);
    }
}

// A mesh of many pieces of lines, formatted on several threads: the file is
// byte for byte what printf writes line by line.
TEST_F(OvMeshOffFilerTest, ManyLinesAsPrintfWritesThem)
{
    std::mt19937 random(7);
    OvMesh3d mesh;
    constexpr size_t kVertices = 60000, kFacets = 120000; // about 50 pieces
    AddRandomPointsAndFacets(random, mesh, kVertices, kFacets);
    std::string expected = "OFF\r\n";
    std::string lines;
    char line[128];
    for (size_t i = 0; i < kVertices; ++i) {
        const OvPoint3d& p = mesh.Vertex(i);
        lines.append(line,
                     static_cast<size_t>(std::snprintf(line, sizeof line, "%.9g %.9g %.9g\r\n", double(p.x),
                                                       double(p.y), double(p.z))));
    }
    for (size_t i = 0; i < kFacets; ++i) {
        const OvFacet& f = mesh.Facet(i);
        lines.append(line,
                     static_cast<size_t>(std::snprintf(line, sizeof line, "3 %u %u %u\r\n", f.v[0], f.v[1], f.v[2])));
    }
    // The counts line comes right after "OFF". It is appended before the vertex and facet lines
    // built above.
    expected.append(line,
                    static_cast<size_t>(
                        std::snprintf(line, sizeof line, "%zu %zu %zu\r\n", kVertices, kFacets, CountMeshEdges(mesh))));
    expected += lines;

    const std::string path = folder / "many.off";
    ASSERT_TRUE(OvMeshOffFiler().WriteMesh(mesh, path));
    const std::string text = ReadFileBytes(path);
    // Equal sizes are checked first, so std::mismatch never reads past the end of expected.
    ASSERT_EQ(text.size(), expected.size());
    const auto [differs, _] = std::mismatch(text.begin(), text.end(), expected.begin());
    EXPECT_EQ(differs, text.end()) << "first difference at byte " << (differs - text.begin());
}

TEST_F(OvMeshOffFilerTest, FileFailures)
{
    OvMesh3d mesh;
    // A missing file and an uncreatable one fail as file errors. ReadGroups on this filer throws
    // the filer's own exception.
    EXPECT_THROW(OvMeshOffFiler().ReadMesh(folder / "missing.off", mesh), OvFileException);
    EXPECT_THROW(OvMeshOffFiler().WriteMesh(mesh, folder / "no/such/folder.off"), OvFileException);
    EXPECT_THROW(OvMeshOffFiler().ReadGroups(folder / "x.off", *std::make_unique<OvMeshModel>()), OvMeshFilerException);
}

// A failure in the middle of the file, after many blocks have gone to the disk:
// reported as the write failure it is, and the earlier file stays as it was.
TEST_F(OvMeshOffFilerTest, WriteFailingMidFile)
{
    OvMesh3d grid; // about 800 KB of text
    constexpr size_t kSide = 120;
    for (size_t row = 0; row < kSide; ++row)
        for (size_t column = 0; column < kSide; ++column)
            grid.AddVertex({float(column) * 0.1f, float(row) * 0.1f, float(row * column) * 1e-3f});
    for (size_t row = 0; row + 1 < kSide; ++row)
        for (size_t column = 0; column + 1 < kSide; ++column) {
            // Each grid cell gives two triangles: 119 × 119 cells make 28322 facets over 14400
            // vertices.
            const size_t corner = row * kSide + column;
            grid.AddFacet(OvFacet::Of(corner, corner + 1, corner + kSide));
            grid.AddFacet(OvFacet::Of(corner + 1, corner + kSide + 1, corner + kSide));
        }

    // /dev/full takes no byte: written in place, every write fails.
    try {
        OvMeshOffFiler().WriteMesh(grid, "/dev/full");
        FAIL() << "wrote to a full device";
    } catch (const OvFileException& e) {
        // The failure must come as a write failure carrying errno ENOSPC, not as some other error.
        EXPECT_EQ(e.cause, OvFileException::Cause::Write);
        EXPECT_EQ(e.errorNumber, ENOSPC);
    }

    // A file size limit met after the first blocks (in a child process: the
    // limit holds for the whole process).
    const std::string path = folder / "grid.off";
    // Earlier contents that a failed write must leave untouched.
    WriteFileBytes(path, "earlier");
    // The limit of 600 KB lies below the grid's file, so a write is expected to fail with EFBIG
    // after some blocks have gone out.
    const std::string outcome = RunInChild({.fileSizeLimit = 600 * 1024}, [&] {
        try {
            OvMeshOffFiler().WriteMesh(grid, path);
            return std::string("written");
        } catch (const OvFileException& e) {
            return e.cause == OvFileException::Cause::Write ? std::to_string(e.errorNumber) : "not a write failure";
        }
    });
    EXPECT_EQ(outcome, std::to_string(EFBIG));
    EXPECT_EQ(ReadFileBytes(path), "earlier");
    // Only grid.off is in the folder, so the failed write left no other file behind.
    EXPECT_EQ(folder.Entries().size(), 1u);

    // Without the limit the same mesh is written whole.
    ASSERT_TRUE(OvMeshOffFiler().WriteMesh(grid, path));
    OvMesh3d back;
    ASSERT_TRUE(OvMeshOffFiler().ReadMesh(path, back));
    EXPECT_EQ(back.VertexCount(), grid.VertexCount());
    EXPECT_EQ(back.FacetCount(), grid.FacetCount());
    // The whole file is larger than the limit, which shows that the limit, not the mesh, stopped
    // the child's write.
    EXPECT_GT(ReadFileBytes(path).size(), 600u * 1024);
}

TEST_F(OvMeshOffFilerTest, RealFiles)
{
    const std::string models = std::string(kAssimpModels) + "/";
    // The test is skipped when the assimp-testmodels package is not installed.
    OV_NEED_READER(std::filesystem::exists(models + "OFF"), "assimp-testmodels");
    struct Case
    {
        const char* file;
        const char* error;
        size_t facets;
    };
    const Case cases[] = {
        {"OFF/Cube.off", "", 12},
        {"OFF/Wuson.off", "", 3732},
        {"OFF/invalid.off", "Invalid file format. (Line:2)", 0},
        {"invalid/OutOfMemory.off", "Invalid file format. (Line:2)", 0},
        {"invalid/empty.off", "OFF file header is missing.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        OvMesh3d mesh;
        std::string error;
        try {
            OvMeshOffFiler().ReadMesh(models + c.file, mesh);
        } catch (const OvMeshFilerException& e) {
            error = e.ErrorMessage();
        }
        EXPECT_EQ(error, c.error);
        // Each failing file fails before any face is read, so its mesh has no facets.
        EXPECT_EQ(mesh.FacetCount(), c.facets);
    }
}

} // namespace
