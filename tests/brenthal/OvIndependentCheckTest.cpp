// SPDX-License-Identifier: MIT
// OpenCASCADE's own command tool reads the files our writers make from a
// mesh and finds every shape in them valid.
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

struct DrawCase
{
    const char* extension;
    const char* readCommand; // reads %s into draw variables named r...
};

void PrintTo(const DrawCase& c, std::ostream* os)
{
    *os << c.extension;
}

class OvIndependentCheckTest : public ::testing::TestWithParam<DrawCase>
{};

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
    AddGroupTriangles(model, "cube", CubeTriangles({0, 0, 0}, 10.0f));
    std::vector<OvTriangle3d> twoShells = CubeTriangles({20, 0, 0}, 1.0f);
    const auto second = CubeTriangles({30, 0, 0}, 2.0f);
    twoShells.insert(twoShells.end(), second.begin(), second.end());
    AddGroupTriangles(model, "pair", twoShells);
    OvShapeList list;
    ASSERT_TRUE(MeshModelToShapes(model, list));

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
    script.replace(script.find("%s"), 2, path);
    script += "\nforeach n [directory r*] { puts \"CHECK $n: [checkshape $n]\"; puts [nbshapes $n] }";
    const std::string output = RunDrawScript(folder, script);
    SCOPED_TRACE(output);
    const std::regex check("CHECK [^:]+: ([^\\n]*)");
    int checked = 0;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), check); it != std::sregex_iterator(); ++it) {
        EXPECT_EQ((*it)[1].str(), "This shape seems to be valid");
        ++checked;
    }
    EXPECT_GT(checked, 0);
    EXPECT_EQ(SumOf(output, "FACE"), 36);
}

INSTANTIATE_TEST_SUITE_P(Formats, OvIndependentCheckTest,
                         ::testing::Values(DrawCase {"step", "stepread %s r *"}, DrawCase {"igs", "igesread %s r *"},
                                           DrawCase {"brep", "restore %s r"}),
                         [](const auto& info) { return std::string(info.param.extension); });

} // namespace
