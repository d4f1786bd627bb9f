// SPDX-License-Identifier: MIT
// OpenCASCADE's own command tool reads the files our writers make from a
// mesh, finds every shape in them valid and measures the volume we measure.
#include "OvBrenthalTestSupport.h"
#include "OvBrepFiler.h"
#include "OvIgesFiler.h"
#include "OvMeshSolidConversion.h"
#include "OvShapeList.h"
#include "OvStepFiler.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>

namespace {

// One output format: the extension picks the writer below, and the read command, whose %s becomes
// the written path, must load every shape into draw variables whose names start with r.
struct DrawCase
{
    const char* extension;
    const char* readCommand; // reads %s into draw variables named r...
};

// Lets gtest name each parameter by its extension in failure messages instead of dumping the
// struct's bytes.
void PrintTo(const DrawCase& c, std::ostream* os)
{
    *os << c.extension;
}

class OvIndependentCheckTest : public ::testing::TestWithParam<DrawCase>
{};

// Adds the integer after every "label : n" in the text, so lines "FACE : 12" and "FACE : 72" give
// 84; text without the label gives 0.
int SumOf(const std::string& text, const std::string& label)
{
    int sum = 0;
    const std::regex line(label + "\\s*:\\s*(\\d+)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
        sum += std::stoi((*it)[1]);
    return sum;
}

TEST_P(OvIndependentCheckTest, WrittenShapesAreValid)
{
    const DrawCase& c = GetParam();
    OvMeshModel model;
    AddCubeAndPairGroups(model);
    // Two cubes sharing a wall, and a cube with a cubic cavity.
    std::vector<OvTriangle3d> walls = CubeTriangles({50, 0, 0}, 1.0f);
    const auto neighbour = CubeTriangles({51, 0, 0}, 2.0f);
    walls.insert(walls.end(), neighbour.begin(), neighbour.end());
    AddGroupTriangles(model, "walls", walls);
    std::vector<OvTriangle3d> hollow = CubeTriangles({70, 0, 0}, 10.0f);
    // Swapping corners 1 and 2 reverses each inner triangle's winding, so the small cube faces
    // inward and bounds a cavity: 1000 − 8 = 992.
    for (OvTriangle3d t : CubeTriangles({74, 4, 4}, 2.0f))
        hollow.push_back({{t.p[0], t.p[2], t.p[1]}});
    AddGroupTriangles(model, "hollow", hollow);
    OvShapeList list;
    ASSERT_TRUE(MeshModelToShapes(model, list));
    double ourVolume = 0.0;
    for (size_t i = 0; i < list.Count(); ++i)
        ourVolume += ShapeVolume(list.ShapeAt(i));
    // "walls" gives 1 + 8 = 9 and "hollow" 992; the other two terms come from the groups that
    // AddCubeAndPairGroups adds.
    EXPECT_NEAR(ourVolume, 1000.0 + 9.0 + 9.0 + 992.0, 1e-6);

    OvTestFolder folder;
    const std::string path = folder / (std::string("shapes.") + c.extension);
    std::unique_ptr<OvSolidsFiler> filer;
    if (std::string(c.extension) == "step")
        filer = std::make_unique<OvStepFiler>();
    else if (std::string(c.extension) == "igs")
        filer = std::make_unique<OvIgesFiler>();
    else
        filer = std::make_unique<OvBrepFiler>();
    ASSERT_TRUE(filer->Write(path, list));

    std::string script = c.readCommand;
    // Only the first %s is replaced; each read command holds exactly one.
    script.replace(script.find("%s"), 2, path);
    // The CHECK prefix marks each checkshape result so the regex below finds one per read shape,
    // and nbshapes prints the FACE counts that SumOf adds.
    script += "\nforeach n [directory r*] { puts \"CHECK $n: [checkshape $n]\"; puts [nbshapes $n] }";
    // One compound of every read shape makes vprops print a single total volume to set against
    // ourVolume.
    script += "\neval compound [directory r*] everything\nputs [vprops everything]";
    const std::string output = RunDrawScript(folder, script);
    SCOPED_TRACE(output);
    const std::regex check("CHECK [^:]+: ([^\\n]*)");
    int checked = 0;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), check); it != std::sregex_iterator(); ++it) {
        EXPECT_EQ((*it)[1].str(), "This shape seems to be valid");
        ++checked;
    }
    // Without this, a script that read nothing would match no CHECK line and pass the loop above
    // unchecked.
    EXPECT_GT(checked, 0);
    EXPECT_EQ(SumOf(output, "FACE"), 84);
    std::smatch mass;
    ASSERT_TRUE(std::regex_search(output, mass, std::regex("Mass :\\s*([-0-9.e+]+)")));
    // vprops prints six significant digits.
    EXPECT_NEAR(std::stod(mass[1]), ourVolume, 1e-5 * ourVolume);
}

INSTANTIATE_TEST_SUITE_P(Formats, OvIndependentCheckTest,
                         ::testing::Values(DrawCase {"step", "stepread %s r *"}, DrawCase {"igs", "igesread %s r *"},
                                           DrawCase {"brep", "restore %s r"}),
                         [](const auto& info) { return std::string(info.param.extension); });

} // namespace
