// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "OvFormatsTestSupport.h"
#include "OvMeshSatFiler.h"
#include "OvMeshShells.h"
#include "OvMeshTopology.h"

namespace {

// One record line split into words: type holds the first word, words holds every later word in
// order (the "$n" references and the closing "#" included), and refs holds the number after each
// '$' word, so refs[0] is always the leading attribute reference.
struct SatRecord
{
    std::string type;
    std::vector<long> refs; // the "$n" fields in order, the leading "$-1" attribute included
    std::vector<std::string> words;
};

// A written file split into its three header lines and the record lines after them; lines[r] and
// records[r] describe the same record, and r is also the number a "$r" reference names, the body
// being "$0".
struct SatFile
{
    std::vector<std::string> header;
    std::vector<std::string> lines;
    std::vector<SatRecord> records;
    bool endsProperly = false;
};

// Parses file text into a SatFile. endsProperly needs the terminator, its trailing blank included,
// to close the text; the last end.size() characters are cut before the lines are split, so the
// terminator never becomes a record.
SatFile ParseSat(const std::string& text)
{
    SatFile sat;
    const std::string end = "End-of-ACIS-data ";
    sat.endsProperly = text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    const std::vector<std::string> lines = SplitLines(text.substr(0, text.size() - end.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i < 3) {
            sat.header.push_back(lines[i]);
            continue;
        }
        sat.lines.push_back(lines[i]);
        SatRecord record;
        std::istringstream words(lines[i]);
        // The first word is the record type; each later word is kept, and one starting with '$' is
        // also read as a reference, "$-1" giving -1.
        words >> record.type;
        for (std::string word; words >> word;) {
            record.words.push_back(word);
            if (word[0] == '$')
                record.refs.push_back(std::stol(word.substr(1)));
        }
        sat.records.push_back(record);
    }
    return sat;
}

// The structure every file we write must have: references in range and of the
// right type, closed coedge rings of three, symmetric partners on edges with
// two facets, edges and vertices that point back at what points at them.
void CheckSatStructure(const SatFile& sat)
{
    // Reference layouts as the checks below read them: a coedge has attribute, next, previous,
    // partner, edge, loop and one more; an edge has attribute, start vertex, end vertex, coedge,
    // curve; a vertex has attribute, edge, point; a face has its loop, shell and surface at 2, 3
    // and 5.
    const long n = static_cast<long>(sat.records.size());
    // Any index outside the records, -1 included, maps to "?", so a missing reference fails the
    // type comparison.
    const auto type = [&](long r) { return r >= 0 && r < n ? sat.records[r].type : std::string("?"); };
    for (long r = 0; r < n; ++r) {
        SCOPED_TRACE(sat.lines[r]);
        for (const long ref : sat.records[r].refs)
            EXPECT_TRUE(ref >= -1 && ref < n) << ref;
        const SatRecord& record = sat.records[r];
        const auto& ref = record.refs;
        if (record.type == "coedge") {
            // ASSERT_EQ returns from the whole check on failure, so refs of the wrong length are
            // never indexed below and later records go unchecked.
            ASSERT_EQ(ref.size(), 7u);
            EXPECT_EQ(type(ref[1]), "coedge");
            // In SingleTriangle coedge 7 has next 8 and previous 9: record 8's previous is 7,
            // record 8's next is 9 and record 9's next is 7, closing the ring.
            EXPECT_EQ(sat.records[ref[1]].refs[2], r); // next's previous is this one
            EXPECT_EQ(sat.records[ref[1]].refs[1], ref[2]); // a ring of three:
            EXPECT_EQ(sat.records[sat.records[ref[1]].refs[1]].refs[1], r); // next thrice is itself
            EXPECT_EQ(type(ref[4]), "edge");
            EXPECT_EQ(type(ref[5]), "loop");
            // A coedge without a partner holds -1 here, as every side of a lone triangle does.
            if (ref[3] != -1) {
                EXPECT_EQ(type(ref[3]), "coedge");
                EXPECT_EQ(sat.records[ref[3]].refs[4], ref[4]); // the partner lies on the same edge
            }
        } else if (record.type == "edge") {
            ASSERT_EQ(ref.size(), 5u);
            EXPECT_EQ(type(ref[1]), "vertex");
            EXPECT_EQ(type(ref[2]), "vertex");
            EXPECT_EQ(type(ref[3]), "coedge");
            // The edge's coedge must name this edge back.
            EXPECT_EQ(sat.records[ref[3]].refs[4], r);
            EXPECT_EQ(type(ref[4]), "straight-curve");
        } else if (record.type == "vertex") {
            ASSERT_EQ(ref.size(), 3u);
            EXPECT_EQ(type(ref[1]), "edge");
            const auto& edge = sat.records[ref[1]].refs;
            // A vertex names one edge it starts or ends, not necessarily the one it starts.
            EXPECT_TRUE(edge[1] == r || edge[2] == r);
            EXPECT_EQ(type(ref[2]), "point");
        } else if (record.type == "face") {
            EXPECT_EQ(type(ref[2]), "loop");
            EXPECT_EQ(type(ref[3]), "shell");
            EXPECT_EQ(type(ref[5]), "plane-surface");
            // The loop's refs[3] must name this face back.
            EXPECT_EQ(sat.records[ref[2]].refs[3], r);
        }
        // "%.9g": at most nine significant digits, what a float needs to read back.
        for (const std::string& word : record.words)
            if (word.find_first_of("0123456789") == 0 || word[0] == '-') {
                // Only words beginning with a digit or '-' are numbers; "$-1" begins with '$' and
                // is skipped. Digits count from the first non-zero one up to the exponent, so
                // "-0.707106769" gives 707106769, nine digits.
                const std::string mantissa = word.substr(0, word.find_first_of("eE"));
                size_t digits = 0;
                bool leading = true;
                for (const char c : mantissa)
                    if (c >= '0' && c <= '9' && !(leading && c == '0')) {
                        ++digits;
                        leading = false;
                    }
                EXPECT_LE(digits, 9u) << word;
            }
    }
    // Partners are mutual when an edge has two coedges.
    std::map<long, std::vector<long>> coedgesOfEdge;
    // Coedges are grouped by their edge in record order; an edge with one coedge, or with three as
    // in EdgeOfThreeFacets, gets no mutual check here.
    for (long r = 0; r < n; ++r)
        if (sat.records[r].type == "coedge")
            coedgesOfEdge[sat.records[r].refs[4]].push_back(r);
    for (const auto& [edge, coedges] : coedgesOfEdge)
        if (coedges.size() == 2) {
            EXPECT_EQ(sat.records[coedges[0]].refs[3], coedges[1]);
            EXPECT_EQ(sat.records[coedges[1]].refs[3], coedges[0]);
        }
}

class OvMeshSatFilerTest : public testing::Test
{
protected:
    // The folder each test writes into.
    OvTestFolder folder;

    // Writes to out.sat, replaced on each call, expects success and the terminator, and returns
    // the parsed file.
    SatFile Write(const IOvMesh3d& mesh)
    {
        const std::string path = folder / "out.sat";
        EXPECT_TRUE(OvMeshSatFiler().WriteMesh(mesh, path));
        SatFile sat = ParseSat(ReadFileBytes(path));
        EXPECT_TRUE(sat.endsProperly);
        return sat;
    }
};

TEST_F(OvMeshSatFilerTest, EmptyMesh)
{
    OvMesh3d mesh;
    const std::string path = folder / "empty.sat";
    ASSERT_TRUE(OvMeshSatFiler().WriteMesh(mesh, path));
    const std::string text = ReadFileBytes(path);
    const std::vector<std::string> lines = SplitLines(text);
    // An empty mesh gives only the three header lines, body, name attribute and terminator.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "400 0 1 0");
    // The second header line is counted strings; the date field is 24 characters, as "Www Mmm dd
    // hh:mm:ss yyyy" is.
    EXPECT_TRUE(
        std::regex_match(lines[1], std::regex(R"(7 Velmora 8 ACIS 4\.0 24 \w{3} \w{3} [ 0-9]\d \d\d:\d\d:\d\d \d{4})")))
        << lines[1];
    EXPECT_EQ(lines[2], "1 9.9999999999999995e-007 1e-010");
    // The body's lump reference is $-1: there is no lump.
    EXPECT_EQ(lines[3], "body $1 $-1 $-1 $-1 #");
    EXPECT_EQ(lines[4], "name_attrib-gen-attrib $-1 $-1 $-1 $0 keep keep_kept ignore 4 Part #");
    EXPECT_EQ(lines[5], "End-of-ACIS-data ");
    // 19 = "\r\n" plus the 17-character terminator: lines end in CRLF and nothing follows the
    // terminator's blank.
    EXPECT_EQ(text.substr(text.size() - 19), "\r\nEnd-of-ACIS-data ");
}

TEST_F(OvMeshSatFilerTest, SingleTriangle)
{
    OvMesh3d mesh;
    mesh.AddTriangle({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
    const SatFile sat = Write(mesh);
    // Records come as body, attribute, lump, shell, then face, loop, plane and three coedges, then
    // an edge and curve per side, then a vertex and point per corner. The plane holds the first
    // corner, the normal (0,0,1) and the first side (1,0,0); curve directions are unit, so side
    // (1,0,0) to (0,1,0) gives -1/√2 = -0.707106769. Each vertex names the lowest-numbered edge
    // touching it.
    const std::vector<std::string> expected = {
        "body $1 $2 $-1 $-1 #",
        "name_attrib-gen-attrib $-1 $-1 $-1 $0 keep keep_kept ignore 4 Part #",
        "lump $-1 $-1 $3 $0 #",
        "shell $-1 $-1 $-1 $4 $-1 $2 #",
        "face $-1 $-1 $5 $3 $-1 $6 forward single #",
        "loop $-1 $-1 $7 $4 #",
        "plane-surface $-1 0 0 0 0 0 1 1 0 0 forward_v I I I I #",
        "coedge $-1 $8 $9 $-1 $10 forward $5 $-1 #",
        "coedge $-1 $9 $7 $-1 $12 forward $5 $-1 #",
        "coedge $-1 $7 $8 $-1 $14 forward $5 $-1 #",
        "edge $-1 $16 $18 $7 $11 forward #",
        "straight-curve $-1 0 0 0 1 0 0 I I #",
        "edge $-1 $18 $20 $8 $13 forward #",
        "straight-curve $-1 1 0 0 -0.707106769 0.707106769 0 I I #",
        "edge $-1 $20 $16 $9 $15 forward #",
        "straight-curve $-1 0 1 0 0 -1 0 I I #",
        "vertex $-1 $10 $17 #",
        "point $-1 0 0 0 #",
        "vertex $-1 $10 $19 #",
        "point $-1 1 0 0 #",
        "vertex $-1 $12 $21 #",
        "point $-1 0 1 0 #",
    };
    EXPECT_EQ(sat.lines, expected);
    CheckSatStructure(sat);
}

TEST_F(OvMeshSatFilerTest, SharedSidesAndShells)
{
    // Two triangles over the side from vertex 0 to vertex 2.
    OvMesh3d pair;
    // Facet A's side 2 runs from (1,1,0) to (0,0,0) and B's side 0 back from (0,0,0) to (1,1,0).
    pair.AddTriangle({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}});
    pair.AddTriangle({{{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}});
    SatFile sat = Write(pair);
    CheckSatStructure(sat);
    // Facet k's records start at 4 + 6k and its coedges at 7 + 6k plus the side: A's side 2 is 9
    // and B's side 0 is 13.
    EXPECT_EQ(sat.records[9].refs[3], 13);
    EXPECT_EQ(sat.records[13].refs[3], 9);
    EXPECT_EQ(sat.records[9].words[5], "forward");
    // The edge follows A's coedge, which runs with it, while B's runs against it; the edge keeps
    // A's coedge.
    EXPECT_EQ(sat.records[13].words[5], "reversed");
    const long sharedEdge = sat.records[9].refs[4];
    EXPECT_EQ(sat.records[13].refs[4], sharedEdge);
    EXPECT_EQ(sat.records[sharedEdge].refs[3], 9);

    // Two triangles without a common vertex: two lumps.
    OvMesh3d apart;
    apart.AddTriangle({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
    apart.AddTriangle({{{5, 0, 0}, {6, 0, 0}, {5, 1, 0}}});
    sat = Write(apart);
    CheckSatStructure(sat);
    // Each lone triangle takes 20 records (lump, shell, face, loop, plane and three each of
    // coedge, edge, curve, vertex and point), so 2 + 2 × 20 = 42.
    ASSERT_EQ(sat.records.size(), 42u);
    EXPECT_EQ(sat.lines[0], "body $1 $2 $-1 $-1 #");
    // A lump's references are attribute, next lump, shell and body: the first lump links to the
    // second at 22 = 2 + 20, whose $-1 ends the chain.
    EXPECT_EQ(sat.lines[2], "lump $-1 $22 $3 $0 #");
    EXPECT_EQ(sat.lines[22], "lump $-1 $-1 $23 $0 #");
    EXPECT_EQ(sat.lines[23], "shell $-1 $-1 $-1 $24 $-1 $22 #");
}

TEST_F(OvMeshSatFilerTest, EdgeOfThreeFacets)
{
    // A, B and C all use the side 0-1; C repeats A's corners, so all three are one shell.
    OvMesh3d mesh;
    for (const OvPoint3d& p : {OvPoint3d {0, 0, 0}, OvPoint3d {1, 0, 0}, OvPoint3d {0, 1, 0}, OvPoint3d {0, -1, 0}})
        mesh.AddVertex(p);
    // A uses corners 0, 1, 2, B uses 1, 0, 3 and C uses 1, 0, 2.
    ASSERT_NE(mesh.AddFacet({{0, 1, 2}}), OvNoIndex);
    ASSERT_NE(mesh.AddFacet({{1, 0, 3}}), OvNoIndex);
    ASSERT_NE(mesh.AddFacet({{1, 0, 2}}), OvNoIndex);
    const SatFile sat = Write(mesh);
    ASSERT_EQ(sat.lines[2].substr(0, 4), "lump");
    EXPECT_EQ(sat.lines[2], "lump $-1 $-1 $3 $0 #"); // one shell
    // Facet k's coedges are records 4 + 6k + 3 + side; side 0-1 is side 0 of A and B, side 0 of C (1 to 0).
    const long a = 7, b = 13, c = 19;
    // Three coedges share the side: A's partner and B's are both C, and C's is B.
    EXPECT_EQ(sat.records[a].refs[3], c);
    EXPECT_EQ(sat.records[b].refs[3], c);
    EXPECT_EQ(sat.records[c].refs[3], b);
}

TEST_F(OvMeshSatFilerTest, DegenerateFacetAndStructureOfALargerMesh)
{
    OvMesh3d mesh;
    const size_t a = mesh.AddVertex({0, 0, 0});
    const size_t b = mesh.AddVertex({2, 0, 0});
    // c lies 1e-13 off the line from a to b; AddFacet takes corner indices and keeps the facet.
    const size_t c = mesh.AddVertex({1, 1e-13f, 0});
    ASSERT_NE(mesh.AddFacet(OvFacet::Of(a, b, c)), OvNoIndex);
    SatFile sat = Write(mesh);
    // The normal comes out 0 0 0, while the third triple still holds the side b - a = (2,0,0), not
    // normalised.
    EXPECT_EQ(sat.lines[6], "plane-surface $-1 0 0 0 0 0 0 2 0 0 forward_v I I I I #");

    OvMesh3d larger;
    AddTetrahedron(larger);
    AddTetrahedron(larger, 3.0f);
    for (int i = 0; i < 6; ++i) // an open strip
        larger.AddTriangle({{{10.0f + i, 0, 0}, {10.0f + i + 1, 0, 0.1f * i}, {10.0f + i, 1, 0}}});
    sat = Write(larger);
    CheckSatStructure(sat);
    size_t lumps = 0;
    for (const SatRecord& r : sat.records)
        lumps += r.type == "lump";
    EXPECT_GE(lumps, 3u);
}

// Shells large enough for their faces, edges and vertices to be formatted in
// many pieces: the records keep their order (every reference lands on a record
// of its type) and each face's plane starts at its own facet's first corner.
TEST_F(OvMeshSatFilerTest, RecordsOfManyPiecesStayInOrder)
{
    // Two tori, the second moved 20 along x so the two shells lie apart.
    OvTestMesh scene = TestTorus(60, 50);
    OvTestMesh second = TestTorus(30, 20, 2.0f, 0.5f);
    second.Translate(20, 0, 0);
    scene.Append(second);
    OvMesh3d mesh;
    scene.Build(mesh);
    const SatFile sat = Write(mesh);
    CheckSatStructure(sat);
    // Faces come shell by shell, each shell's in its own order.
    const OvMeshTopology topology(mesh);
    const OvEdgeFacetIndex index(topology);
    // facetOfFace lists each shell's facets in shell order, so its n-th entry is the facet the
    // n-th face record should come from.
    const OvMeshShells shells(index, OvNoIndex, OvNoIndex);
    ASSERT_EQ(shells.ShellCount(), 2u);
    std::vector<size_t> facetOfFace;
    for (size_t k = 0; k < shells.ShellCount(); ++k)
        for (size_t i = 0; i < shells.Shell(k).FacetCount(); ++i)
            facetOfFace.push_back(shells.Shell(k).ParentFacet(i));
    size_t faces = 0;
    for (size_t r = 0; r < sat.records.size(); ++r) {
        if (sat.records[r].type != "face")
            continue;
        ASSERT_LT(faces, facetOfFace.size());
        const OvPoint3d& corner = mesh.Vertex(mesh.Facet(facetOfFace[faces]).v[0]);
        // A face's plane-surface is two records on (face, loop, plane); words[0] is the "$-1"
        // attribute, so words 1 to 3 are the plane's root point.
        const std::vector<std::string>& plane = sat.records[r + 2].words;
        ASSERT_EQ(sat.records[r + 2].type, "plane-surface");
        // Exact equality holds because nine significant digits read back to the same float.
        EXPECT_EQ(std::stof(plane[1]), corner.x) << "face " << faces;
        EXPECT_EQ(std::stof(plane[2]), corner.y) << "face " << faces;
        EXPECT_EQ(std::stof(plane[3]), corner.z) << "face " << faces;
        ++faces;
    }
    // Every facet became exactly one face.
    EXPECT_EQ(faces, mesh.FacetCount());
}

TEST_F(OvMeshSatFilerTest, UncreatableFileAndOtherOperations)
{
    OvMesh3d mesh;
    // Writing into a folder that does not exist throws, and ReadMesh on this filer throws
    // OvMeshFilerException.
    EXPECT_ANY_THROW(OvMeshSatFiler().WriteMesh(mesh, folder / "no/such/folder.sat"));
    EXPECT_THROW(OvMeshSatFiler().ReadMesh(folder / "x.sat", mesh), OvMeshFilerException);
    // Neither call leaves any file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 0);
}

} // namespace
