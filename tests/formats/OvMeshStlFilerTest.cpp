// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include "OvFileException.h"

#include "OvIndependentReaders.h"
#include "OvMeshStlFiler.h"

namespace {

// Four bytes, least significant first: Le32(2) is "\x02\0\0\0".
std::string Le32(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

std::string LeFloat(float f)
{
    uint32_t bits;
    // memcpy takes the float's bit pattern unconverted, so 1.0f is written as the bytes of
    // 0x3F800000.
    std::memcpy(&bits, &f, 4);
    return Le32(bits);
}

// A binary STL: the header padded to 80 bytes, the count (the number of
// triangles unless one is given), one record per triangle.
std::string BinaryStl(const std::vector<OvTriangle3d>& triangles, const std::string& header = "",
                      std::optional<uint32_t> count = std::nullopt)
{
    // Each record is 50 bytes: 12 for the normal (0,0,1), 36 for the corners and 2 for the
    // attribute, so two triangles make 84 + 100 = 184 bytes. A header longer than 80 is cut by the
    // resize, and count lets the stated count disagree with the records.
    std::string bytes = header;
    bytes.resize(80, '\0');
    bytes += Le32(count.value_or(static_cast<uint32_t>(triangles.size())));
    for (const OvTriangle3d& t : triangles) {
        bytes += LeFloat(0) + LeFloat(0) + LeFloat(1);
        for (const OvPoint3d& p : t.p)
            bytes += LeFloat(p.x) + LeFloat(p.y) + LeFloat(p.z);
        bytes += std::string("\x07\x00", 2); // attribute, ignored
    }
    return bytes;
}

// The two triangles share the side from (1,0,0) to (0,1,0).
const std::vector<OvTriangle3d> kTwoTriangles = {
    {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
    {{{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
};

class OvMeshStlFilerTest : public OvFolderTest
{
protected:
    // Reads `bytes` through the filer; "" on success, else the message (an STL
    // message names no line, so a line would show in it).
    std::string ReadBytes(const std::string& bytes, OvMesh3d& mesh)
    {
        // Writes the bytes to in.stl in the folder, then reads that file into mesh.
        OvMeshStlFiler filer;
        return ReadMeshMessage(filer, folder.Write("in.stl", bytes), mesh);
    }
};

TEST_F(OvMeshStlFilerTest, BinaryLayoutIsDecidedByTheLength)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* error; // "" = reads
        size_t facets;
    };
    // A header starting with "solid" at the exact binary length is still read as binary.
    const std::string good = BinaryStl(kTwoTriangles, "solid but binary");
    // A binary file must be exactly 84 + 50 × count bytes: one byte more or less is refused, as
    // are counts with no records behind them and files shorter than the 84 bytes of header and
    // count.
    const Case cases[] = {
        {"header begins with solid", good, "", 2},
        {"STLEXP header", BinaryStl(kTwoTriangles, "STLEXP Object01"), "", 2},
        {"no facets, 84 bytes", BinaryStl({}), "", 0},
        {"one byte more", BinaryStl(kTwoTriangles) + "x", "Invalid file format.", 0},
        {"one byte less", BinaryStl(kTwoTriangles).substr(0, good.size() - 1), "Invalid file format.", 0},
        {"count 2^31 in 84 bytes", BinaryStl({}, "", 2147483648u), "Invalid file format.", 0},
        {"count 2^32-1 in 84 bytes", BinaryStl({}, "", 0xFFFFFFFFu), "Invalid file format.", 0},
        {"count wraps a 32-bit sum", BinaryStl(kTwoTriangles, "", 85899347u), "Invalid file format.", 0},
        {"83 bytes", std::string(83, '\0'), "Invalid file format.", 0},
        {"empty file", "", "Invalid file format.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OvMesh3d mesh;
        // Each case reads into a fresh mesh; a refused file adds no facet.
        EXPECT_EQ(ReadBytes(c.bytes, mesh), c.error);
        EXPECT_EQ(mesh.FacetCount(), c.facets);
    }
}

// One facet in the ASCII layout, normal line first.
std::string AsciiFacet(const OvTriangle3d& t)
{
    // std::to_string writes six decimals, so 1 becomes "1.000000".
    std::string text = "  facet normal 0 0 1\n    outer loop\n";
    for (const OvPoint3d& p : t.p)
        text += "      vertex " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + "\n";
    return text + "    endloop\n  endfacet\n";
}

TEST_F(OvMeshStlFilerTest, AsciiLayout)
{
    const std::string two = AsciiFacet(kTwoTriangles[0]) + AsciiFacet(kTwoTriangles[1]);
    const std::string first = AsciiFacet(kTwoTriangles[0]);
    const std::string second = AsciiFacet(kTwoTriangles[1]);
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* error; // "" = reads
        size_t facets;
    };
    // As these cases show, "solid" is found in any case after blanks and must be a whole word;
    // solids may follow one another; a stray line where a solid should begin ends reading and is
    // an error only when no facet was read; facets with a non-finite or out-of-range number are
    // skipped; a short vertex line ends reading; and a facet cut before its end is not counted.
    const Case cases[] = {
        {"solid with a name", "solid part 7\n" + two + "endsolid part 7\n", "", 2},
        {"SOLID", "SOLID\r\n" + two + "endsolid\r\n", "", 2},
        {"Solid, blanks before it, no final line end", "  \tSolid x\n" + two + "endsolid", "", 2},
        {"no endsolid", "solid\n" + two, "", 2},
        {"only the solid line", "solid\n", "", 0},
        {"solid and one more line", "solid\nendsolid\n", "", 0},
        {"two solids", "solid a\n" + first + "endsolid a\nsolid b\n" + second + "endsolid b\n", "", 2},
        {"three solids, one of them empty, any case",
         "solid a\n" + two + "ENDSOLID a\n  Solid\n\n endsolid\nsolid c\n" + first + "endsolid c", "", 3},
        {"a line between two solids stops reading",
         "solid a\n" + first + "endsolid a\nsolids b\n" + second + "endsolid b\n", "", 1},
        {"a line between an empty solid and the next stops reading",
         "solid a\nendsolid a\nfacet\nsolid b\n" + first + "endsolid b\n", "Invalid file format.", 0},
        {"a line after the last solid stops reading",
         "solid a\n" + first + "endsolid a\nsolid b\n" + second + "endsolid b\nend\n", "", 2},
        {"a line after an empty solid", "solid\nendsolid\nend\n", "Invalid file format.", 0},
        {"blank lines carry nothing",
         "solid\n\n" + first + "  facet normal 0 0 1\n\n    outer loop\n  \t\n" +
             first.substr(first.find("      vertex")) + "\n" + AsciiFacet(kTwoTriangles[1]),
         "", 3},
        {"a vertex line with two numbers stops reading", "solid\n" + first + "facet\nouter\nvertex 1 2\n", "", 1},
        {"a nan facet is refused and reading goes on",
         "solid\n" + first + "facet\nouter\nvertex nan 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n" +
             AsciiFacet(kTwoTriangles[1]),
         "", 2},
        {"-inf, INFINITY and 1e39 too",
         "solid\n" + first +
             "facet\nouter\nvertex -inf 0 0\nvertex 1 INFINITY 0\nvertex 0 1 1e39\nendloop\nendfacet\n" +
             AsciiFacet(kTwoTriangles[1]),
         "", 2},
        {"a word that only begins like inf stops reading",
         "solid\n" + first + "facet\nouter\nvertex information 0 0\nvertex 1 0 0\nvertex 0 1 0\n", "", 1},
        {"cut inside the last facet", "solid\n" + two.substr(0, two.size() - 20), "", 1},
        {"solidmodel", "solidmodel\n" + two, "Invalid file format.", 0},
        {"long first word", "solid" + std::string(10000, 'x') + "\n" + two, "Invalid file format.", 0},
        {"facet first", two, "Invalid file format.", 0},
        {"blank first line", "\nsolid\n" + two, "Invalid file format.", 0},
        {"solid in a binary-sized file",
         "solid" + std::string(79, ' ') + std::string("\x01\0\0\0", 4) + std::string(50, '\n'), "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OvMesh3d mesh;
        EXPECT_EQ(ReadBytes(c.bytes, mesh), c.error);
        EXPECT_EQ(mesh.FacetCount(), c.facets);
    }
}

TEST_F(OvMeshStlFilerTest, AsciiMismatchedBinaryLengthFallsBackToText)
{
    // Begins with "solid" and is one byte longer than its count asks: read as text.
    const std::string body = "\n" + AsciiFacet(kTwoTriangles[1]) + "endsolid\n";
    // The count is the body rounded up to whole 50-byte records, 120 bytes giving 3; "solid " and
    // 74 x's fill the 80-byte header, the count's bytes fall on that first text line, and the body
    // begins with a line end.
    const uint32_t count = static_cast<uint32_t>((body.size() + 49) / 50);
    std::string bytes = "solid " + std::string(74, 'x') + Le32(count) + body;
    // Padding with line ends to 84 + 50 × count + 1 makes the file one byte longer than binary.
    bytes.resize(84 + 50 * count + 1, '\n');
    OvMesh3d mesh;
    EXPECT_EQ(ReadBytes(bytes, mesh), "");
    ASSERT_EQ(mesh.FacetCount(), 1u);
    // Corner 1 of kTwoTriangles[1] is (1,1,0).
    EXPECT_EQ(mesh.Vertex(mesh.Facet(0).v[1]), (OvPoint3d {1, 1, 0}));
}

TEST_F(OvMeshStlFilerTest, AsciiUtf16AndAsciiRoundTrip)
{
    const std::string text = "solid\r\n" + AsciiFacet(kTwoTriangles[0]) + "endsolid\r\n";
    // "\xFF\xFE" starts little-endian UTF-16, and each ASCII character is followed by a zero byte.
    std::string utf16 = "\xFF\xFE";
    for (char c : text)
        utf16 += std::string(1, c) + '\0';
    OvMesh3d mesh;
    EXPECT_EQ(ReadBytes(utf16, mesh), "");
    EXPECT_EQ(mesh.FacetCount(), 1u);

    OvMesh3d written;
    AddTetrahedron(written);
    // A small, a very small and a large negative coordinate, and a third that no decimal writes
    // exactly.
    written.AddTriangle({{{0.1f, 1e-20f, -3.3e7f}, {7, 8, 9}, {1.0f / 3, 2, 2}}});
    const std::string path = folder / "round.stl";
    // OvFixedAnswer(false) gives the ASCII layout and true the binary one, as the writer layout
    // tests show.
    ASSERT_TRUE(OvMeshStlFiler(OvFixedAnswer(false)).WriteMesh(written, path));
    OvMesh3d read;
    ASSERT_TRUE(OvMeshStlFiler().ReadMesh(path, read));
    ASSERT_EQ(read.FacetCount(), written.FacetCount());
    for (size_t i = 0; i < read.FacetCount(); ++i)
        for (int k = 0; k < 3; ++k) {
            // "%#e" keeps seven significant digits.
            const OvPoint3d a = written.Triangle(i).p[k], b = read.Triangle(i).p[k];
            // The 1e-30 term bounds the error where a coordinate is zero, where the relative term
            // alone would demand equality.
            EXPECT_NEAR(a.x, b.x, 1e-6 * std::fabs(a.x) + 1e-30);
            EXPECT_NEAR(a.y, b.y, 1e-6 * std::fabs(a.y) + 1e-30);
            EXPECT_NEAR(a.z, b.z, 1e-6 * std::fabs(a.z) + 1e-30);
        }
}

TEST_F(OvMeshStlFilerTest, LargeFilesKeepTheFacetOrder)
{
    // Several batches of the ASCII reader and blocks of the binary reader; every
    // coordinate is a whole number, which "%#e" writes exactly.
    OvMesh3d strip;
    // 7000 columns make 14000 facets.
    const int columns = 7000;
    for (int i = 0; i < columns; ++i) {
        const float x = static_cast<float>(i);
        strip.AddTriangle({{{x, 0, 0}, {x + 1, 0, 0}, {x, 1, float(i % 5)}}});
        // A column's two triangles share (x+1,0,0) and (x,1,i % 5), and the second reaches into
        // the next column with (x+1,1,(i+1) % 5).
        strip.AddTriangle({{{x + 1, 0, 0}, {x + 1, 1, float((i + 1) % 5)}, {x, 1, float(i % 5)}}});
    }
    ASSERT_EQ(strip.FacetCount(), 2u * columns);
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "ascii");
        // Both passes use one path, so the ASCII write replaces the binary file.
        const std::string path = folder / "strip.stl";
        ASSERT_TRUE(OvMeshStlFiler(OvFixedAnswer(binary)).WriteMesh(strip, path));
        OvMesh3d read;
        ASSERT_TRUE(OvMeshStlFiler().ReadMesh(path, read));
        ASSERT_EQ(read.FacetCount(), strip.FacetCount());
        // Equal vertex counts and facet indices mean the reader numbers vertices just as the
        // written mesh did.
        ASSERT_EQ(read.VertexCount(), strip.VertexCount());
        for (size_t i = 0; i < read.FacetCount(); ++i) {
            ASSERT_EQ(read.Facet(i), strip.Facet(i)) << i;
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(read.Triangle(i).p[k], strip.Triangle(i).p[k]) << i;
        }
    }
}

TEST_F(OvMeshStlFilerTest, BinaryCornersWeldAndDegenerateFacetsAreDropped)
{
    std::vector<OvTriangle3d> triangles = kTwoTriangles;
    triangles.push_back({{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}}); // collinear
    triangles.push_back({{{5, 5, 5}, {5, 5, 5.0000001f}, {6, 5, 5}}}); // two corners weld
    triangles.push_back({{{0, 0, NAN}, {1, 0, 0}, {0, 1, 0}}}); // not finite
    OvMesh3d mesh;
    // Reading appends, so the file's first corners become vertices 3 onwards.
    mesh.AddTriangle({{{9, 9, 9}, {10, 9, 9}, {9, 10, 9}}}); // reading appends to what is there
    ASSERT_EQ(ReadBytes(BinaryStl(triangles), mesh), "");
    ASSERT_EQ(mesh.FacetCount(), 3u);
    // (0,0,0), (1,0,0) and (0,1,0) become 3, 4 and 5; the second triangle reuses 4 and 5 and adds
    // (1,1,0) as 6. The other three records are refused, leaving three facets.
    EXPECT_EQ(mesh.Facet(1), (OvFacet {{3, 4, 5}}));
    EXPECT_EQ(mesh.Facet(2), (OvFacet {{4, 6, 5}}));
    EXPECT_EQ(mesh.Vertex(6), (OvPoint3d {1, 1, 0}));
}

// Reading gives the mesh that OvMesh3d::AddTriangle gives facet by facet, over
// several blocks, whatever the corners: repeats near and far in the file,
// points within the weld tolerance of earlier ones, 0 and -0, corners first met
// in a refused facet (not finite, degenerate) and used later.
TEST_F(OvMeshStlFilerTest, BinaryReadingWeldsAsAddTriangleDoes)
{
    std::mt19937 random(7);
    std::vector<OvPoint3d> pool;
    // Every tenth point repeats an earlier one, the next one repeats one nudged within the
    // tolerance, the next two are -0 and +0 at the same y and z, and the rest are grid points.
    for (int i = 0; i < 30000; ++i) {
        const float x = float(i % 173), y = float(i / 173), z = float(i % 7) * 0.5f;
        switch (i % 10) {
        case 0:
            pool.push_back(pool.empty() ? OvPoint3d {x, y, z} : pool[random() % pool.size()]);
            break;
        case 1:
            pool.push_back(pool.empty() ? OvPoint3d {x, y, z} : pool[random() % pool.size()]);
            // For x = 100 the nudge is 4e-5 + 1e-7.
            pool.back().x += 4e-7f * pool.back().x + 1e-7f; // within the tolerance
            break;
        case 2:
            pool.push_back({-0.0f, y, z});
            break;
        case 3:
            pool.push_back({0.0f, y, z});
            break;
        default:
            pool.push_back({x, y, z});
        }
    }
    std::vector<OvTriangle3d> triangles;
    for (int i = 0; i < 50000; ++i) {
        // base stops 40 short of the end so that base + 39 stays in the pool.
        const size_t base = random() % (pool.size() - 40);
        // Mostly neighbours (as meshes are written), now and then any point.
        const auto corner = [&] {
            return random() % 8 == 0 ? pool[random() % pool.size()] : pool[base + random() % 40];
        };
        OvTriangle3d t {{corner(), corner(), corner()}};
        // Every 97th triangle gets a NaN and every 89th repeats corner 0, making it degenerate;
        // triangle 0 gets both.
        if (i % 97 == 0)
            t.p[1].y = NAN;
        if (i % 89 == 0)
            t.p[2] = t.p[0];
        triangles.push_back(t);
    }
    OvMesh3d expected;
    for (const OvTriangle3d& t : triangles)
        expected.AddTriangle(t);
    OvMesh3d read;
    ASSERT_EQ(ReadBytes(BinaryStl(triangles), read), "");
    ASSERT_EQ(read.VertexCount(), expected.VertexCount());
    ASSERT_EQ(read.FacetCount(), expected.FacetCount());
    for (size_t i = 0; i < read.VertexCount(); ++i)
        ASSERT_EQ(std::memcmp(&read.Vertex(i), &expected.Vertex(i), sizeof(OvPoint3d)), 0) << i;
    for (size_t i = 0; i < read.FacetCount(); ++i)
        ASSERT_EQ(read.Facet(i), expected.Facet(i)) << i;
}

TEST_F(OvMeshStlFilerTest, AFileThatCannotBeOpenedIsNoFormatError)
{
    OvMesh3d mesh;
    // A missing file, a folder path and an unwritable destination all throw OvFileException
    // instead of giving a format message.
    EXPECT_THROW(OvMeshStlFiler().ReadMesh(folder / "missing.stl", mesh), OvFileException);
    EXPECT_THROW(OvMeshStlFiler().ReadMesh(folder.path, mesh), OvFileException);
    EXPECT_THROW(OvMeshStlFiler(OvFixedAnswer(true)).WriteMesh(mesh, folder / "no/such/folder.stl"), OvFileException);
}

// A facet OvMesh3d::AddTriangle would refuse: its cross product is 2e-13 long.
void AddCollinearFacet(OvMesh3d& mesh)
{
    // The cross product of (2,0,0) and (1,1e-13,0) is (0,0,2e-13); AddFacet takes corner indices
    // and keeps the facet, which lets the writers meet a facet without a normal.
    const size_t a = mesh.AddVertex({0, 0, 0});
    const size_t b = mesh.AddVertex({2, 0, 0});
    const size_t c = mesh.AddVertex({1, 1e-13f, 0});
    ASSERT_NE(mesh.AddFacet(OvFacet::Of(a, b, c)), OvNoIndex);
}

TEST_F(OvMeshStlFilerTest, BinaryWriterLayout)
{
    OvMesh3d mesh;
    mesh.AddTriangle({{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}});
    AddCollinearFacet(mesh);
    const std::string path = folder / "out.stl";
    ASSERT_TRUE(OvMeshStlFiler(OvFixedAnswer(true)).WriteMesh(mesh, path));
    const std::string bytes = ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), 84u + 2 * 50u);
    // The header is all zero bytes, and the count 2 follows at byte 80.
    EXPECT_EQ(bytes.substr(0, 80), std::string(80, '\0'));
    EXPECT_EQ(bytes.substr(80, 4), Le32(2));
    // The first record holds the normal (0,0,1) of the counter-clockwise corners (0,0,0), (2,0,0),
    // (0,2,0), then the corners and a zero attribute.
    const std::string first = LeFloat(0) + LeFloat(0) + LeFloat(1) + LeFloat(0) + LeFloat(0) + LeFloat(0) + LeFloat(2) +
        LeFloat(0) + LeFloat(0) + LeFloat(0) + LeFloat(2) + LeFloat(0) + std::string(2, '\0');
    EXPECT_EQ(bytes.substr(84, 50), first);
    // The degenerate facet is written with the normal 0, 0, 0.
    EXPECT_EQ(bytes.substr(134, 12), std::string(12, '\0'));

    OvMesh3d empty;
    ASSERT_TRUE(OvMeshStlFiler(OvFixedAnswer(true)).WriteMesh(empty, path));
    // An empty mesh writes only the 84 bytes of header and count.
    EXPECT_EQ(ReadFileBytes(path), std::string(80, '\0') + Le32(0));
}

TEST_F(OvMeshStlFilerTest, AsciiWriterLayout)
{
    OvMesh3d mesh;
    mesh.AddTriangle({{{0, 0, 0}, {2, 0, 0}, {0, 2.5f, -1}}});
    AddCollinearFacet(mesh);
    const std::string path = folder / "out.stl";
    ASSERT_TRUE(OvMeshStlFiler(OvFixedAnswer(false)).WriteMesh(mesh, path));
    // "%#e" with the nine significant digits a float needs to read back unchanged.
    const std::string n1 = "-0.00000000e+00 3.71390671e-01 9.28476691e-01"; // (0, 2, 5) normalised
    // Lines end in CRLF with indents of 3, 6 and 9 blanks; 1e-13f prints as 9.99999982e-14, the
    // value the float actually holds.
    EXPECT_EQ(ReadFileBytes(path),
              "solid\r\n"
              "   facet normal " +
                  n1 +
                  "\r\n"
                  "      outer loop\r\n"
                  "         vertex 0.00000000e+00 0.00000000e+00 0.00000000e+00\r\n"
                  "         vertex 2.00000000e+00 0.00000000e+00 0.00000000e+00\r\n"
                  "         vertex 0.00000000e+00 2.50000000e+00 -1.00000000e+00\r\n"
                  "      endloop\r\n"
                  "   endfacet\r\n"
                  "   facet normal 0.00000000e+00 0.00000000e+00 0.00000000e+00\r\n"
                  "      outer loop\r\n"
                  "         vertex 0.00000000e+00 0.00000000e+00 0.00000000e+00\r\n"
                  "         vertex 2.00000000e+00 0.00000000e+00 0.00000000e+00\r\n"
                  "         vertex 1.00000000e+00 9.99999982e-14 0.00000000e+00\r\n"
                  "      endloop\r\n"
                  "   endfacet\r\n"
                  "endsolid\r\n");

    OvMesh3d empty;
    ASSERT_TRUE(OvMeshStlFiler(OvFixedAnswer(false)).WriteMesh(empty, path));
    // An empty mesh writes only the solid and endsolid lines.
    EXPECT_EQ(ReadFileBytes(path), "solid\r\nendsolid\r\n");
}

// Enough facets for many pieces of the text, with points of any bit pattern:
// the file is what printf's "%#.8e" lines would make, byte for byte.
TEST_F(OvMeshStlFilerTest, AsciiWriterWritesManyFacetsAsPrintfDoes)
{
    std::mt19937 random(13);
    OvMesh3d mesh;
    std::string expected = "solid\r\n";
    char line[256];
    // Appends one line built by snprintf, whose return value gives its length.
    const auto numbers = [&](const char* head, const OvPoint3d& p) {
        expected.append(line,
                        static_cast<size_t>(std::snprintf(line, sizeof line, "%s%#.8e %#.8e %#.8e\r\n", head,
                                                          double(p.x), double(p.y), double(p.z))));
    };
    while (mesh.FacetCount() < 20000) {
        OvTriangle3d t;
        for (OvPoint3d& p : t.p)
            for (float* c : {&p.x, &p.y, &p.z}) {
                // Random bit patterns are redrawn until finite, so subnormals, huge values and
                // signed zeros all occur.
                do
                    *c = std::bit_cast<float>(static_cast<uint32_t>(random()));
                while (!std::isfinite(*c));
            }
        // A facet AddTriangle refuses is skipped and adds nothing to the expected text.
        if (mesh.AddTriangle(t) == OvNoIndex)
            continue;
        // The text is built from the triangle as stored, not as drawn, with the normal from
        // TriangleNormal.
        const OvTriangle3d added = mesh.Triangle(mesh.FacetCount() - 1);
        numbers("   facet normal ", TriangleNormal(added));
        expected += "      outer loop\r\n";
        for (const OvPoint3d& p : added.p)
            numbers("         vertex ", p);
        expected += "      endloop\r\n   endfacet\r\n";
    }
    expected += "endsolid\r\n";
    const std::string path = folder / "many.stl";
    ASSERT_TRUE(OvMeshStlFiler(OvFixedAnswer(false)).WriteMesh(mesh, path));
    const std::string text = ReadFileBytes(path);
    // Sizes are checked first so that std::mismatch never reads past the end of expected.
    ASSERT_EQ(text.size(), expected.size());
    const auto [differs, _] = std::mismatch(text.begin(), text.end(), expected.begin());
    EXPECT_EQ(differs, text.end()) << "first difference at byte " << (differs - text.begin());
}

TEST_F(OvMeshStlFilerTest, AFailedWriteLeavesTheEarlierFile)
{
    OvFailingMesh mesh(1);
    mesh.AddTriangle(kTwoTriangles[0]);
    mesh.AddTriangle(kTwoTriangles[1]);
    const std::string path = folder / "keep.stl";
    for (const bool binary : {true, false}) {
        WriteFileBytes(path, "earlier content");
        // The write throws, the file keeps its earlier bytes, and the folder holds only that one
        // file.
        EXPECT_THROW(OvMeshStlFiler(OvFixedAnswer(binary)).WriteMesh(mesh, path), std::runtime_error);
        EXPECT_EQ(ReadFileBytes(path), "earlier content");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1);
    }
}

TEST_F(OvMeshStlFilerTest, IndependentReadersAgreeWithWhatWeWrite)
{
    // The test is skipped unless both programs are on the path.
    OV_NEED_READER(OvProgramOnPath("admesh"), "admesh");
    OV_NEED_READER(OvProgramOnPath("assimp"), "assimp (assimp-utils)");
    OvMesh3d mesh;
    AddTetrahedron(mesh);
    AddTetrahedron(mesh, 5.0f);
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "ascii");
        const std::string path = folder / (binary ? "b.stl" : "a.stl");
        ASSERT_TRUE(OvMeshStlFiler(OvFixedAnswer(binary)).WriteMesh(mesh, path));
        // admesh must find all eight facets, no edge used backwards and a positive volume.
        const OvAdmeshReport admesh = RunAdmesh(path);
        ASSERT_TRUE(admesh.ran);
        EXPECT_EQ(admesh.facets, 8);
        EXPECT_EQ(admesh.backwardsEdges, 0);
        EXPECT_NEAR(admesh.volume, 2.0 / 6.0, 1e-5); // outward facets: positive
        const OvAssimpReport assimp = RunAssimpInfo(path);
        ASSERT_TRUE(assimp.ran);
        EXPECT_EQ(assimp.faces, 8);
    }
}

TEST_F(OvMeshStlFilerTest, RealFiles)
{
    const std::string models = std::string(kAssimpModels) + "/STL/";
    // The test is skipped unless the assimp test models are present.
    OV_NEED_READER(std::filesystem::exists(models), "assimp-testmodels");
    struct Case
    {
        const char* file;
        size_t facets;
    };
    const Case cases[] = {
        {"3DSMaxExport.STL", 2000},
        {"Spider_binary.stl", 1312}, // 1368 records, 56 of which weld to degenerate
        {"Spider_ascii.stl", 1312},
        {"Wuson.stl", 3732},
        {"sphereWithHole.stl", 285},
        {"triangle.stl", 1},
        {"triangle_with_empty_solid.stl", 1},
        {"triangle_with_two_solids.stl", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        OvMesh3d mesh;
        // Each file must read without error and give the listed facet count after welding.
        ASSERT_TRUE(OvMeshStlFiler().ReadMesh(models + c.file, mesh));
        EXPECT_EQ(mesh.FacetCount(), c.facets);
    }
}

} // namespace
