// SPDX-License-Identifier: MIT
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "OvIndependentReaders.h"
#include "OvMeshPlyFiler.h"

namespace {

class OvMeshPlyFilerTest : public testing::Test
{
protected:
    OvTestFolder folder;

    OvMeshPlyFiler filer;
};

const std::string kSquareVertices = "element vertex 5\nproperty float x\nproperty float y\nproperty float z\n";
const std::string kSquareBody = "0 0 0\n1 0 0\n1 1 0\n0 1 0\n0.5 1.5 0\n";

// Reads path into mesh and expects success for an empty message, else that
// message with no line number.
void ExpectReadResult(OvMeshPlyFiler& filer, const std::string& path, OvMesh3d& mesh, const char* message)
{
    if (*message == '\0') {
        EXPECT_TRUE(filer.ReadMesh(path, mesh));
        return;
    }
    const OvMeshFilerException e = FilerExceptionOf([&] { filer.ReadMesh(path, mesh); });
    EXPECT_EQ(e.message, message);
    EXPECT_EQ(e.line, -1);
}

std::string AsciiFile(const std::string& items, const std::string& body)
{
    return "ply\nformat ascii 1.0\n" + items + "end_header\n" + body;
}

TEST_F(OvMeshPlyFilerTest, Description)
{
    EXPECT_EQ(filer.description, "Stanford Polygon");
    EXPECT_EQ(filer.extensions, std::vector<std::string> {"ply"});
    EXPECT_TRUE(filer.canRead);
    EXPECT_TRUE(filer.canWrite);
    EXPECT_FALSE(filer.supportsGroups);
    OvMeshModel model;
    EXPECT_EQ(FilerExceptionOf([&] { filer.ReadGroups(folder / "x.ply", model); }).ErrorMessage(),
              "Operation is not supported.");
}

TEST_F(OvMeshPlyFilerTest, FacesAndTheirFailures)
{
    const std::string face = "element face 1\nproperty list uchar int vertex_indices\n";
    struct Case
    {
        const char* label;
        std::string file;
        size_t vertices;
        std::vector<OvFacet> facets;
        const char* message; // empty: the read succeeds
    };
    const Case cases[] = {
        {"quad",
         AsciiFile(kSquareVertices + face, kSquareBody + std::string("4 0 1 2 3\n")),
         5,
         {{{0, 1, 2}}, {{0, 2, 3}}},
         ""},
        {"pentagon fan",
         AsciiFile(kSquareVertices + face, kSquareBody + std::string("5 0 1 2 4 3\n")),
         5,
         {{{0, 1, 2}}, {{0, 2, 4}}, {{0, 4, 3}}},
         ""},
        {"two indices", AsciiFile(kSquareVertices + face, kSquareBody + std::string("2 0 1\n")), 5, {}, ""},
        {"welded corners", AsciiFile(kSquareVertices + face, kSquareBody + std::string("3 0 0 1\n")), 5, {}, ""},
        {"list named vertex_index",
         AsciiFile(kSquareVertices + std::string("element face 1\nproperty list uchar int vertex_index\n"),
                   kSquareBody + std::string("3 0 1 2\n")),
         5,
         {{{0, 1, 2}}},
         ""},
        {"both names: vertex_indices is the face list",
         AsciiFile(kSquareVertices +
                       std::string("element face 1\nproperty list uchar int vertex_index\n"
                                   "property list uchar int vertex_indices\n"),
                   kSquareBody + std::string("3 0 1 2 3 0 2 3\n")),
         5,
         {{{0, 2, 3}}},
         ""},
        {"faces without a list of either name",
         AsciiFile(kSquareVertices + std::string("element face 1\nproperty list uchar int corners\n"),
                   kSquareBody + std::string("3 0 1 2\n")),
         0,
         {},
         "Invalid file format."},
        {"no faces and no list", AsciiFile(kSquareVertices + std::string("element face 0\n"), kSquareBody), 5, {}, ""},
        {"no face element", AsciiFile(kSquareVertices, kSquareBody), 5, {}, ""},
        {"index V",
         AsciiFile(kSquareVertices + face, kSquareBody + std::string("3 0 1 5\n")),
         5,
         {},
         "Invalid file format."},
        {"negative index",
         AsciiFile(kSquareVertices + face, kSquareBody + std::string("3 -1 1 2\n")),
         5,
         {},
         "Invalid file format."},
        {"face before vertex",
         AsciiFile(face + kSquareVertices, std::string("3 0 1 2\n") + kSquareBody),
         0,
         {},
         "Invalid file format."},
        {"no x property",
         AsciiFile("element vertex 1\nproperty float y\nproperty float z\n" + face, "0 0\n3 0 0 0\n"),
         0,
         {},
         "Invalid file format."},
        {"second face fails after the first",
         AsciiFile(kSquareVertices + "element face 2\nproperty list uchar int vertex_indices\n",
                   kSquareBody + std::string("3 0 1 2\n3 0 1 9\n")),
         5,
         {{{0, 1, 2}}},
         "Invalid file format."},
        {"NaN index",
         AsciiFile(kSquareVertices + "element face 1\nproperty list uchar float vertex_indices\n",
                   kSquareBody + std::string("3 0 1 nan\n")),
         5,
         {},
         "Invalid file format."},
        {"huge index",
         AsciiFile(kSquareVertices + "element face 1\nproperty list uchar double vertex_indices\n",
                   kSquareBody + std::string("3 0 1 1e300\n")),
         5,
         {},
         "Invalid file format."},
        {"bad header", "ply\nformat ascii 1.0\nelemnt vertex 1\n", 0, {}, "Unexpected token 'elemnt'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OvMesh3d mesh;
        const std::string path = folder.Write("f.ply", c.file);
        ExpectReadResult(filer, path, mesh, c.message);
        EXPECT_EQ(mesh.VertexCount(), c.vertices);
        EXPECT_EQ(FacetsOf(mesh), c.facets);
    }

    OvMesh3d mesh;
    EXPECT_EQ(FilerExceptionOf([&] { filer.ReadMesh(folder / "missing.ply", mesh); }).message, "Unable to open file");
}

// Vertices are assembled per read, whatever the order of x, y and z, and never
// take coordinates from an earlier vertex or an earlier file.
TEST_F(OvMeshPlyFilerTest, PointsWhateverThePropertyOrder)
{
    OvMesh3d first;
    filer.ReadMesh(folder.Write("a.ply", AsciiFile(kSquareVertices, "7 8 9\n1 1 1\n2 2 2\n3 3 3\n4 4 4\n")), first);
    const char* const orders[][2] = {
        {"property float z\nproperty float y\nproperty float x\n", "3 2 1\n6 5 4\n"},
        {"property float y\nproperty float x\nproperty uchar red\nproperty float z\n", "2 1 255 3\n5 4 0 6\n"},
        {"property float x\nproperty float y\n", "1 2\n4 5\n"},
    };
    const OvPoint3d expected[3][2] = {{{1, 2, 3}, {4, 5, 6}}, {{1, 2, 3}, {4, 5, 6}}, {{1, 2, 0}, {4, 5, 0}}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(orders[i][0]);
        OvMesh3d mesh;
        EXPECT_TRUE(filer.ReadMesh(
            folder.Write("o.ply", AsciiFile(std::string("element vertex 2\n") + orders[i][0], orders[i][1])), mesh));
        ASSERT_EQ(mesh.VertexCount(), 2u);
        EXPECT_EQ(mesh.Vertex(0), expected[i][0]);
        EXPECT_EQ(mesh.Vertex(1), expected[i][1]);
    }
}

TEST_F(OvMeshPlyFilerTest, DuplicatePointsWeldAndNonFiniteCornersRefuseTheirFacets)
{
    OvMesh3d mesh;
    const std::string face = "element face 3\nproperty list uchar int vertex_indices\n";
    EXPECT_TRUE(filer.ReadMesh(folder.Write("w.ply",
                                            AsciiFile(kSquareVertices + face,
                                                      "0 0 0\n1 0 0\n1 1 0\n0 0 0\nnan 1 0\n"
                                                      "3 3 1 2\n3 0 1 4\n4 0 2 4 1\n")),
                               mesh));
    // File vertices 0 and 3 are one mesh vertex; the NaN point enters no mesh.
    EXPECT_EQ(mesh.VertexCount(), 3u);
    // (3,1,2) is (0,1,2); facets at the NaN corner are refused, the fan's last one is not.
    EXPECT_EQ(FacetsOf(mesh), (std::vector<OvFacet> {{{0, 1, 2}}}));
}

// One content in either encoding: points as the words of their ASCII line (the
// binary body holds what strtof makes of them, so "1e39" is an infinity there),
// faces as int lists counted by a uchar, under the given list name.
struct OvPlyContent
{
    std::vector<std::string> points;
    std::vector<std::vector<int32_t>> faces;
    std::string listName = "vertex_indices";
};

std::string PlyFileOf(const OvPlyContent& content, bool binary)
{
    std::string file = std::string("ply\nformat ") + (binary ? "binary_little_endian" : "ascii") +
        " 1.0\nelement vertex " + std::to_string(content.points.size()) +
        "\nproperty float x\nproperty float y\nproperty float z\nelement face " + std::to_string(content.faces.size()) +
        "\nproperty list uchar int " + content.listName + "\nend_header\n";
    const auto appendLe32 = [&file](uint32_t bits) {
        for (int i = 0; i < 4; ++i)
            file += static_cast<char>((bits >> (8 * i)) & 0xFF);
    };
    for (const std::string& point : content.points) {
        if (!binary) {
            file += point + "\n";
            continue;
        }
        std::istringstream words(point);
        for (std::string word; words >> word;)
            appendLe32(std::bit_cast<uint32_t>(std::strtof(word.c_str(), nullptr)));
    }
    for (const std::vector<int32_t>& face : content.faces) {
        if (binary) {
            file += static_cast<char>(face.size());
            for (const int32_t index : face)
                appendLe32(static_cast<uint32_t>(index));
            continue;
        }
        file += std::to_string(face.size());
        for (const int32_t index : face)
            file += " " + std::to_string(index);
        file += "\n";
    }
    return file;
}

// The same content gives the same mesh in both encodings. A point that is not
// finite (a float beyond 3.4e38 is an infinity) enters no mesh and the facets
// at it are refused, as degenerate ones are; the file reads.
TEST_F(OvMeshPlyFilerTest, BothEncodingsReadTheSameContentAlike)
{
    const std::vector<std::string> square = {"0 0 0", "1 0 0", "1 1 0", "0 1 0"};
    const std::vector<OvFacet> halves = {{{0, 1, 2}}, {{0, 2, 3}}};
    struct Case
    {
        std::string label;
        OvPlyContent content;
        std::vector<OvFacet> facets;
    };
    std::vector<Case> cases = {{"list named vertex_index", {square, {{0, 1, 2, 3}}, "vertex_index"}, halves}};
    for (const char* value : {"inf", "-inf", "nan", "1e39", "-1e39"}) {
        std::vector<std::string> points = square;
        points.push_back(std::string("0.5 ") + value + " 0");
        cases.push_back({std::string("unused point at ") + value, {points, {{0, 1, 2}, {0, 2, 3}}}, halves});
        // (0,1,4) and the fan's (0,4,2) are refused, (0,2,3) is not.
        cases.push_back(
            {std::string("faces at a point at ") + value, {points, {{0, 1, 2}, {0, 1, 4}, {0, 4, 2, 3}}}, halves});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const bool binary : {false, true}) {
            SCOPED_TRACE(binary ? "binary" : "ASCII");
            OvMesh3d mesh;
            ExpectReadResult(filer, folder.Write("e.ply", PlyFileOf(c.content, binary)), mesh, "");
            ASSERT_EQ(mesh.VertexCount(), square.size());
            for (size_t i = 0; i < square.size(); ++i)
                EXPECT_EQ(mesh.Vertex(i), (OvPoint3d {float(i == 1 || i == 2), float(i >= 2), 0}));
            EXPECT_EQ(FacetsOf(mesh), c.facets);
        }
    }
}

// assimp's exporter names the face list vertex_index. These two files are what
// it wrote from a real mesh (assimp's sphereWithHole.stl: a sphere with a hole,
// 285 triangles), one vertex per corner, which welding shares again.
TEST_F(OvMeshPlyFilerTest, FilesAssimpWroteReadTheirFaces)
{
    // The distinct points among the 855 written.
    constexpr size_t kSphereWithHoleVertices = 146;
    const std::string data = std::string(OV_TEST_DATA) + "/ply/";
    OvMesh3d ascii;
    OvMesh3d binary;
    ExpectReadResult(filer, data + "assimp_sphere_with_hole.ply", ascii, "");
    ExpectReadResult(filer, data + "assimp_sphere_with_hole_binary.ply", binary, "");
    EXPECT_EQ(ascii.FacetCount(), 285u);
    EXPECT_EQ(ascii.VertexCount(), kSphereWithHoleVertices);
    ASSERT_EQ(binary.VertexCount(), ascii.VertexCount());
    for (size_t i = 0; i < ascii.VertexCount(); ++i)
        EXPECT_EQ(binary.Vertex(i), ascii.Vertex(i)) << i;
    EXPECT_EQ(FacetsOf(binary), FacetsOf(ascii));
}

TEST_F(OvMeshPlyFilerTest, HeaderCountsReserveNoMoreThanTheFileHolds)
{
    OvMesh3d mesh;
    const std::string path =
        folder.Write("lie.ply",
                     AsciiFile("element vertex 4000000000\nproperty float x\nproperty float y\nproperty float z\n"
                               "element face 4000000000\nproperty list uchar int vertex_indices\n",
                               "0 0 0\n"));
    EXPECT_THROW(filer.ReadMesh(path, mesh), OvMeshFilerException);
    EXPECT_LE(mesh.Vertices().ChunkCount(), 1u);
    EXPECT_LE(mesh.Facets().ChunkCount(), 1u);
    EXPECT_LE(mesh.Vertices().ChunkCount() ? mesh.Vertices().ChunkStorage(0) : 0, 100u);
}

TEST_F(OvMeshPlyFilerTest, RealFiles)
{
    const std::string models = std::string(kAssimpModels) + "/";
    struct Case
    {
        const char* file;
        size_t vertices;
        size_t facets;
        const char* message;
    };
    const Case cases[] = {
        {"PLY/cube.ply", 8, 12, ""}, // six quads in a list named vertex_index
        {"PLY/cube_binary.ply", 8, 12, ""}, // binary little endian
        {"PLY/cube_uv.ply", 8, 12, ""}, // 24 file vertices weld into 8; six quads
        {"PLY/float-color.ply", 3, 1, ""},
        {"PLY/points.ply", 4, 0, ""}, // points only
        // A face list inside the vertex element, no face element, and no list values in the body.
        {"PLY/issue623.ply", 1, 0, "Error reading 'vertex_indices' of 'vertex' number 0"},
        // A binary point cloud whose body ends 69 bytes early, inside vertex 70048; the
        // 70048 vertices before it weld into 64924 points, 639 of which are NaN and
        // enter no mesh.
        {"PLY/pond.0.ply", 64285, 0, "Error reading 'diffuse_red' of 'vertex' number 70048"},
        {"PLY/Wuson.ply", 0, 0, "Unexpected token 'Created'"}, // a header line without "comment"
        {"invalid/empty.ply", 0, 0, "Unable to read magic number from file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = models + c.file;
        ASSERT_TRUE(std::filesystem::exists(path)) << "the assimp-testmodels package is missing";
        OvMesh3d mesh;
        ExpectReadResult(filer, path, mesh, c.message);
        EXPECT_EQ(mesh.VertexCount(), c.vertices);
        EXPECT_EQ(mesh.FacetCount(), c.facets);
    }
}

// The counts line of an OFF file: the first line after "OFF" that is not a comment.
std::string OffCounts(const std::string& off)
{
    std::istringstream lines(off);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line))
        if (!line.empty() && line[0] != '#')
            return line;
    return "";
}

// A tetrahedron with a shared vertex layout the readers must keep.
void AddScaledTetrahedron(OvMesh3d& mesh)
{
    const OvPoint3d p[4] = {{0, 0, 0}, {1.5f, 0, 0}, {0, 2.25f, 0}, {0, 0, -3.125f}};
    mesh.AddTriangle({{p[0], p[2], p[1]}});
    mesh.AddTriangle({{p[0], p[1], p[3]}});
    mesh.AddTriangle({{p[0], p[3], p[2]}});
    mesh.AddTriangle({{p[1], p[2], p[3]}});
}

TEST_F(OvMeshPlyFilerTest, WrittenFilesReadBackHereAndInTheIndependentReaders)
{
    OvMesh3d tetra;
    AddScaledTetrahedron(tetra);
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "ASCII");
        std::string asked;
        OvMeshPlyFiler filer([&](const std::string& question) {
            asked = question;
            return binary;
        });
        const std::string path = folder / (binary ? "b.ply" : "a.ply");
        EXPECT_TRUE(filer.WriteMesh(tetra, path));
        EXPECT_EQ(asked, "Create a binary PLY file?");
        const std::string bytes = ReadFileBytes(path);
        EXPECT_EQ(bytes.substr(0, bytes.find("element")),
                  std::string("ply\nformat ") + (binary ? "binary_little_endian" : "ascii") +
                      " 1.0\ncomment created by kestrano application\n");
        if (!binary) {
            EXPECT_NE(bytes.find("end_header\n0 0 0 \n0 2.25 0 \n1.5 0 0 \n0 0 -3.125 \n3 0 1 2 \n"),
                      std::string::npos);
        }

        OvMesh3d back;
        EXPECT_TRUE(filer.ReadMesh(path, back));
        ASSERT_EQ(back.VertexCount(), 4u);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(back.Vertex(i), tetra.Vertex(i));
        EXPECT_EQ(FacetsOf(back), FacetsOf(tetra));

        const OvAssimpReport assimp = RunAssimpInfo(path);
        EXPECT_TRUE(assimp.ran);
        EXPECT_EQ(assimp.faces, 4);
        const std::string off = folder / "check.off";
        OvRunProgram({"ctmconv", path, off});
        EXPECT_EQ(OffCounts(ReadFileBytes(off)), "4 4 0");
        std::filesystem::remove(off);
    }
}

TEST_F(OvMeshPlyFilerTest, AFailedWriteKeepsTheEarlierFile)
{
    const std::string path = folder.Write("keep.ply", "earlier contents");
    OvMesh3d mesh;
    AddScaledTetrahedron(mesh);
    mesh.Vertex(3).z = std::numeric_limits<float>::infinity();
    EXPECT_EQ(FilerExceptionOf([&] { filer.WriteMesh(mesh, path); }).message, "Can not write to file.");
    EXPECT_EQ(ReadFileBytes(path), "earlier contents");
    EXPECT_EQ(folder.Entries().size(), 1u);

    // A device that takes no byte: written in place, and the failure is reported.
    OvMesh3d finite;
    AddScaledTetrahedron(finite);
    EXPECT_EQ(FilerExceptionOf([&] { filer.WriteMesh(finite, "/dev/full"); }).message, "Can not write to file.");

    EXPECT_EQ(FilerExceptionOf([&] { filer.WriteMesh(mesh, folder / "no/such/folder.ply"); }).message,
              "Can not write to file.");
}

} // namespace
