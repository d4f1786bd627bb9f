// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <locale.h>
#include <string>
#include <vector>

#include "OvCommaLocale.h"
#include "OvMeshFiler.h"
#include "OvObjReader.h"
#include "OvTestFolder.h"

namespace {

// Records what the reader hands over. Vertex k is given the number
// vertexAnswers[k] when the list has one (another vertex it welded to, or
// OvNoIndex for a point the target refused), else the next number of its own.
class RecordingBuilder : public OvObjDataBuilder
{
public:
    std::vector<size_t> vertexAnswers;
    std::vector<OvPoint3d> points;
    std::vector<std::string> triangles; // "group: a b c", "a+b: ..." for a shared one

    size_t AddVertex(const OvPoint3d& point) override
    {
        points.push_back(point);
        return points.size() <= vertexAnswers.size() ? vertexAnswers[points.size() - 1] : points.size() - 1;
    }
    size_t AddTriangle(const std::string& groupName, const OvFacet& facet) override
    {
        triangles.push_back(groupName + ": " + Corners(facet));
        return triangles.size() - 1;
    }
    size_t AddSharedTriangle(const std::vector<std::string>& groupNames, const OvFacet& facet) override
    {
        std::string names;
        for (const std::string& name : groupNames)
            names += (names.empty() ? "" : "+") + name;
        triangles.push_back(names + ": " + Corners(facet));
        return triangles.size() - 1;
    }

private:
    static std::string Corners(const OvFacet& f)
    {
        return std::to_string(f.v[0]) + " " + std::to_string(f.v[1]) + " " + std::to_string(f.v[2]);
    }
};

const std::string kThree = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

class OvObjReaderTest : public testing::Test
{
protected:
    // Reads the text, saved as part.obj, into the builder; the error message,
    // or "" when the read succeeded.
    std::string Read(const std::string& text, RecordingBuilder& builder)
    {
        OvObjReader reader(folder.Write("part.obj", text));
        try {
            EXPECT_TRUE(reader.Read(builder));
            return "";
        } catch (const OvMeshFilerException& e) {
            return e.ErrorMessage();
        }
    }

    OvTestFolder folder;
};

// Each kind of line, as the builder sees it: faces outside any group go to
// the group named after the file.
TEST_F(OvObjReaderTest, StatementsBecomeBuilderCalls)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::vector<std::string> triangles;
    };
    const Case cases[] = {
        {"a face", kThree + "f 1 2 3\n", {"part: 0 1 2"}},
        {"counted from the end", kThree + "f -1 -3 -2\n", {"part: 2 0 1"}},
        {"texture and normal numbers", kThree + "f 3/1/2 1//5 2/4\n", {"part: 2 0 1"}},
        {"a fan", kThree + "v 1 1 0\nf 1 2 3 4\n", {"part: 0 1 2", "part: 0 2 3"}},
        {"groups", kThree + "g Lid\nf 1 2 3\ng\nf 3 2 1\n", {"Lid: 0 1 2", "part: 2 1 0"}},
        {"several names", kThree + "g a b\nf 1 2 3\n", {"a+b: 0 1 2"}},
        {"keywords in any case", "V 0 0 0\nv 1 0 0\nv 0 1 0\nG Lid\nF 1 2 3\n", {"Lid: 0 1 2"}},
        {"statements read over",
         kThree + "o body\nusemtl red\nmtllib a.mtl\nvt 0 0\nvn 0 0 1\ns off\nl 1 2\nf 1 2 3\n",
         {"part: 0 1 2"}},
        {"junk and longer keywords",
         kThree + "hello world\nvv 1 2 3\nff 1 2 3\ngg x\n\x01\x7f 2\nf 1 2 3\n",
         {"part: 0 1 2"}},
        {"comments", "# head\nv 0 0 0 # a\nv 1 0 0\nv 0 1 0\nf 1 2 3# b\n#f 1 2 3\n", {"part: 0 1 2"}},
        {"continued lines", "v 0 \\\n0 0\nv 1 0 0\nv 0 1 0\nf 1 \\\n\n# c\n 2 \\\r\n3\n", {"part: 0 1 2"}},
        {"tabs", "v\t0\t0 0\nv 1 0 0\nv 0 1 0\nf\t1\t2 3\n", {"part: 0 1 2"}},
        {"CR LF", "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 3\r\n", {"part: 0 1 2"}},
        {"lone CR", "v 0 0 0\rv 1 0 0\rv 0 1 0\rf 1 2 3\rg x\rf 3 2 1", {"part: 0 1 2", "x: 2 1 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingBuilder builder;
        EXPECT_EQ(Read(c.text, builder), "");
        EXPECT_EQ(builder.triangles, c.triangles);
    }
}

// Faces name the vertices the builder gave their points: another one where a
// point welded, none where it was refused (the face is dropped), also when the
// first such point comes after faces were read.
TEST_F(OvObjReaderTest, FacesUseTheVerticesTheBuilderGave)
{
    struct Case
    {
        const char* what;
        std::vector<size_t> answers;
        std::string text;
        std::vector<std::string> triangles;
    };
    const Case cases[] = {
        {"welded at once", {0, 0, 1, 2}, "v 0 0 0\n" + kThree + "f 1 3 4\nf 2 3 4\n", {"part: 0 1 2", "part: 0 1 2"}},
        {"refused first", {OvNoIndex, 0, 1, 2}, "v 9 9 9\n" + kThree + "f 1 2 3\nf -3 -2 -1\n", {"part: 0 1 2"}},
        {"welded after a face",
         {0, 1, 2, 1, OvNoIndex, 3},
         kThree + "f 1 2 3\nv 1 0 0\nv 9 9 9\nv 1 1 0\nf 1 4 6\nf 5 1 2\nf -4 -1 -6\n",
         {"part: 0 1 2", "part: 0 1 3", "part: 2 3 0"}},
        {"two corners on one vertex", {0, 1, 1}, kThree + "f 1 2 3\n", {"part: 0 1 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingBuilder builder;
        builder.vertexAnswers = c.answers;
        EXPECT_EQ(Read(c.text, builder), "");
        EXPECT_EQ(builder.triangles, c.triangles);
        EXPECT_EQ(builder.points.size(), c.answers.size());
    }
}

// A bad statement gives its message and the line it ends on; what came before
// it has reached the builder, nothing after it has.
TEST_F(OvObjReaderTest, BadStatementsStopWithTheirLine)
{
    struct Case
    {
        std::string text;
        std::string message;
        size_t triangles;
    };
    const Case cases[] = {
        {kThree + "f 1 2 3\nf 1 2 4\nf 1 2 3\n", "Vertex index is out of range. (Line:5)", 1},
        {kThree + "f 1 2 3\nf 1 2 \\\n\n 0\n", "Vertex index is out of range. (Line:7)", 1},
        {kThree + "f 1 2 3\r\nv 1 2\r\nf 1 2 3\r\n", "Invalid file format. (Line:5)", 1},
        {kThree + "f 1 2 3\rv 1 x 2\rf 1 2 3", "Invalid file format. (Line:5)", 1},
        {kThree + "f 1 2 -2147483649\n", "Vertex index is out of range. (Line:4)", 0},
        {kThree + "f 1 2 3 junk\n", "Invalid file format. (Line:4)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RecordingBuilder builder;
        EXPECT_EQ(Read(c.text, builder), c.message);
        EXPECT_EQ(builder.triangles.size(), c.triangles);
    }
}

// Unnamed faces take the name the caller gives, else the file's title.
TEST_F(OvObjReaderTest, DefaultGroupName)
{
    const std::string path = folder.Write("Wing.Left.obj", kThree + "f 1 2 3\n");
    for (const auto& [given, used] : {std::pair {"", "Wing.Left"}, {"SOT-23 sensor", "SOT-23 sensor"}}) {
        SCOPED_TRACE(used);
        RecordingBuilder builder;
        OvObjReader reader(path, given);
        EXPECT_TRUE(reader.Read(builder));
        EXPECT_EQ(builder.triangles, std::vector<std::string> {std::string(used) + ": 0 1 2"});
    }
}

TEST_F(OvObjReaderTest, MissingFileCannotBeOpened)
{
    try {
        OvObjReader reader(folder / "missing.obj");
        ADD_FAILURE() << "no exception";
    } catch (const OvMeshFilerException& e) {
        EXPECT_EQ(e.ErrorMessage(), "Can not open file.");
    }
}

// Hexadecimal numbers are read by the C library, whose decimal separator is
// the locale's: the reader holds the point in place for its whole life.
TEST_F(OvObjReaderTest, HexadecimalNumbersInACommaLocale)
{
    locale_t comma = MakeCommaLocale(folder);
    if (comma == static_cast<locale_t>(0))
        GTEST_SKIP() << "no German locale can be built here (localedef or its sources are missing)";
    const locale_t before = uselocale(comma);
    RecordingBuilder builder;
    EXPECT_EQ(Read("v 0x1.8p1 -0x.4p0 1\n", builder), "");
    EXPECT_EQ(builder.points, (std::vector<OvPoint3d> {{3.0f, -0.25f, 1.0f}}));
    uselocale(before);
    freelocale(comma);
}

} // namespace
