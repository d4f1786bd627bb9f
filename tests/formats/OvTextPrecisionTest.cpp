// SPDX-License-Identifier: MIT
// The numbers every format writes read back as the same floats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "OvFormatsTestSupport.h"
#include "OvMeshFilerRegistry.h"

namespace {

// The fixture's coordinates, sorted, as the floats the model holds.
std::vector<OvPoint3d> SortedPoints(std::vector<OvPoint3d> points)
{
    std::sort(points.begin(), points.end(),
              [](const OvPoint3d& a, const OvPoint3d& b) { return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z); });
    return points;
}

std::vector<OvPoint3d> VerticesOf(const IOvMesh3d& mesh)
{
    std::vector<OvPoint3d> points;
    for (size_t i = 0; i < mesh.VertexCount(); ++i)
        points.push_back(mesh.Vertex(i));
    return SortedPoints(points);
}

// Every point of a write-only format's text, parsed back: the numbers that
// follow the record or list that holds the points, three at a time.
std::vector<OvPoint3d> PointsInText(const std::string& text, const std::regex& pointList)
{
    std::vector<OvPoint3d> points;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), pointList); match != std::sregex_iterator();
         ++match) {
        const std::string numbers = (*match)[1].str();
        const std::regex number(R"([-+0-9.eE]+)");
        std::vector<float> values;
        for (auto n = std::sregex_iterator(numbers.begin(), numbers.end(), number); n != std::sregex_iterator(); ++n)
            values.push_back(std::strtof(n->str().c_str(), nullptr));
        for (size_t i = 0; i + 2 < values.size(); i += 3)
            points.push_back({values[i], values[i + 1], values[i + 2]});
    }
    return SortedPoints(points);
}

TEST(OvTextPrecisionTest, WrittenFloatsReadBackExactly)
{
    OvMeshModel source;
    ReadObjFixture("off_wrl_precision_bigcoord.obj", source);
    ASSERT_EQ(source.mesh.VertexCount(), 4u);
    const std::vector<OvPoint3d> expected = VerticesOf(source.mesh);
    OvTestFolder folder;

    // Formats that read: write, read back, compare the vertices.
    struct ReadBack
    {
        const char* extension;
        bool binaryAnswer;
    };
    for (const ReadBack format :
         {ReadBack {"off", false}, ReadBack {"stl", false}, ReadBack {"ply", false}, ReadBack {"obj", false}}) {
        SCOPED_TRACE(format.extension);
        OvMeshFilerRegistry registry;
        registry.SetQuestionHandler(OvFixedAnswer(format.binaryAnswer)); // No: the text layout
        OvMeshFiler& filer = *registry.FindByExtension(format.extension);
        const std::string path = folder / (std::string("round.") + format.extension);
        ASSERT_TRUE(filer.WriteMesh(source.mesh, path));
        OvMesh3d back;
        ASSERT_TRUE(filer.ReadMesh(path, back));
        EXPECT_EQ(VerticesOf(back), expected);
        EXPECT_EQ(back.FacetCount(), source.mesh.FacetCount());
    }

    // Write-only formats: the numbers of the text, parsed back.
    struct Parsed
    {
        const char* extension;
        std::regex pointList;
    };
    const Parsed writeOnly[] = {
        {"wrl", std::regex(R"(point\s*\[([^\]]*)\])")},
        {"iv", std::regex(R"(point \[([^\]]*)\])")},
        {"sat", std::regex(R"(\npoint \$-1 ([^#]*)#)")},
    };
    for (const Parsed& format : writeOnly) {
        SCOPED_TRACE(format.extension);
        OvMeshFilerRegistry registry;
        const std::string path = folder / (std::string("round.") + format.extension);
        ASSERT_TRUE(registry.FindByExtension(format.extension)->WriteMesh(source.mesh, path));
        EXPECT_EQ(PointsInText(ReadFileBytes(path), format.pointList), expected);
    }
}

} // namespace
