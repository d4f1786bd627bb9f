// SPDX-License-Identifier: MIT
// The OBJ filer against assimp: its test models must read without a crash and
// with the expected results, and assimp's own reader must find in our files the
// groups, faces and extent we wrote.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>

#include "OvMeshObjFiler.h"
#include "OvNeedReader.h"
#include "OvRunProgram.h"
#include "OvTestFolder.h"

namespace {

namespace fs = std::filesystem;

const std::string kModels = "/usr/share/assimp/models/";

TEST(ObjAssimpModels, ReadAsExpected)
{
    OV_NEED_READER(fs::is_directory(kModels + "OBJ"), "assimp-testmodels");
    struct Case
    {
        std::string file;
        std::string error; // "" when the read succeeds
        // Expected counts after the read, also after a failed one: malformed.obj keeps its 8
        // vertices but gets no group or facet.
        size_t groups, vertices, facets;
    };
    const Case cases[] = {
        {"OBJ/spider.obj", "", 19, 722, 1312},
        {"OBJ/regr01.obj", "", 55, 1270, 2710},
        {"OBJ/box.obj", "", 1, 8, 12},
        {"OBJ/box_UTF16BE.obj", "", 1, 8, 12},
        {"OBJ/box_without_lineending.obj", "", 1, 8, 12},
        {"OBJ/box_longline.obj", "", 1, 8, 478},
        {"OBJ/point_cloud.obj", "", 0, 3, 0},
        {"invalid/empty.obj", "", 0, 0, 0},
        {"invalid/malformed2.obj", "", 1, 8, 10},
        {"invalid/malformed.obj", "Vertex index is out of range. (Line:23)", 0, 8, 0},
    };
    OvMeshObjFiler filer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        OvMeshModel model;
        std::string error;
        // ReadGroups either returns true or throws OvMeshFilerException, whose message is compared
        // with the expected one; an empty message means the read succeeded.
        try {
            EXPECT_TRUE(filer.ReadGroups(kModels + c.file, model));
        } catch (const OvMeshFilerException& e) {
            error = e.ErrorMessage();
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(model.groups.size(), c.groups);
        EXPECT_EQ(model.mesh.VertexCount(), c.vertices);
        EXPECT_EQ(model.mesh.FacetCount(), c.facets);
    }
    // Every other model of the folder reads too.
    for (const auto& entry : fs::directory_iterator(kModels + "OBJ")) {
        if (entry.path().extension() != ".obj")
            continue;
        SCOPED_TRACE(entry.path().string());
        OvMesh3d mesh;
        // The other models have no expected counts; ReadMesh must only finish without throwing.
        EXPECT_NO_THROW(filer.ReadMesh(entry.path().string(), mesh));
    }
}

// Vertex and face counts summed over every mesh line that carries the same name.
struct AssimpMesh
{
    size_t vertices = 0, faces = 0;
};

struct AssimpReport
{
    std::map<std::string, AssimpMesh> meshes;
    // Points are kept as the text assimp printed, so they can be compared with PointText.
    std::string minimum, maximum;
};

// What `assimp info -r` reports about a file; false when assimp is not there.
bool RunAssimpInfo(const std::string& path, AssimpReport& report)
{
    const OvProgramRun run = OvRunProgram({"assimp", "info", path, "-r"});
    if (run.exitCode != 0)
        return false;
    const std::string output = run.Printed();
    // The name in parentheses is group 1; the first and third numbers in the brackets are read as
    // vertices and faces, and the middle one is skipped.
    const std::regex meshLine(R"(^\s+\d+ \((.*)\): \[(\d+) / \d+ / (\d+) \|)");
    const std::regex pointLine(R"(^(Minimum|Maximum) point\s+\((.*)\))");
    size_t start = 0;
    // Splits the output at each newline; a last line without one runs to the end of the output.
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        const std::string line = output.substr(start, end - start);
        start = end + 1;
        std::smatch m;
        if (std::regex_search(line, m, meshLine)) {
            // operator[] creates a zeroed entry on first sight of a name, and later lines with
            // that name add to it.
            AssimpMesh& mesh = report.meshes[m[1]];
            mesh.vertices += std::stoul(m[2]);
            mesh.faces += std::stoul(m[3]);
        } else if (std::regex_search(line, m, pointLine)) {
            (m[1] == "Minimum" ? report.minimum : report.maximum) = m[2];
        }
    }
    return true;
}

std::string PointText(const OvPoint3d& p)
{
    char text[128];
    // Six decimals per axis, the same format the test expects assimp's minimum and maximum to be
    // printed in.
    std::snprintf(text, sizeof text, "%f %f %f", p.x, p.y, p.z);
    return text;
}

// A strip of quads in the xy plane with a little height, cut into named groups.
void BuildStripModel(OvMeshModel& model, const std::vector<std::pair<std::string, int>>& groups)
{
    // The column counts on across groups, so each quad spans x from column*0.5 to column*0.5+0.5
    // and no two quads overlap.
    int column = 0;
    for (const auto& [name, quads] : groups) {
        for (int q = 0; q < quads; ++q, ++column) {
            const float x = static_cast<float>(column) * 0.5f;
            // Corner a rises by 0.25 per column modulo 3, and corner c sits at z = -1, so a strip
            // of three or more columns spans z from -1 to 0.5.
            const size_t a = model.mesh.AddVertex({x, 0, 0.25f * static_cast<float>(column % 3)});
            const size_t b = model.mesh.AddVertex({x + 0.5f, 0, 0});
            const size_t c = model.mesh.AddVertex({x + 0.5f, 1.5f, -1});
            const size_t d = model.mesh.AddVertex({x, 1.5f, 0});
            // Each quad gets four vertices of its own and two triangles, a-b-c and a-c-d, both
            // added to the group of that name.
            model.Group(name)->AddParentFacet(model.mesh.AddFacet(OvFacet::Of(a, b, c)));
            model.Group(name)->AddParentFacet(model.mesh.AddFacet(OvFacet::Of(a, c, d)));
        }
    }
}

TEST(ObjAssimpCheck, AssimpReadsWhatWeWrote)
{
    OvTestFolder folder;
    OvMeshModel model;
    // 9 quads in all: 18 facets and 36 vertices, with 6, 10 and 2 facets in the three groups.
    BuildStripModel(model, {{"Left Wing", 3}, {"Body", 5}, {"tail", 1}});
    OvMeshObjFiler filer;
    const std::string groupsPath = folder / "groups.obj";
    const std::string meshPath = folder / "mesh.obj";
    // Both files are written before assimp is checked for, so the writers run even where assimp is
    // absent.
    ASSERT_TRUE(filer.WriteGroups(model, groupsPath));
    ASSERT_TRUE(filer.WriteMesh(model.mesh, meshPath));

    OV_NEED_READER(OvProgramOnPath("assimp"), "assimp (assimp-utils)");
    AssimpReport groups;
    ASSERT_TRUE(RunAssimpInfo(groupsPath, groups));
    // Without post-processing assimp keeps one vertex per face corner.
    const std::map<std::string, std::pair<size_t, size_t>> expected = {
        {"body", {30, 10}}, {"left_wing", {18, 6}}, {"tail", {6, 2}}};
    // The expected names are those assimp reports, lowercase with the space turned into an
    // underscore; each face has 3 vertices, so 6 faces give 18.
    ASSERT_EQ(groups.meshes.size(), expected.size());
    for (const auto& [name, counts] : expected) {
        SCOPED_TRACE(name);
        ASSERT_EQ(groups.meshes.count(name), 1u);
        EXPECT_EQ(groups.meshes[name].vertices, counts.first);
        EXPECT_EQ(groups.meshes[name].faces, counts.second);
    }
    // Both files hold every vertex, so each report must show the same extent as the model's
    // bounding box.
    EXPECT_EQ(groups.minimum, PointText(model.mesh.BoundingBox().min));
    EXPECT_EQ(groups.maximum, PointText(model.mesh.BoundingBox().max));

    AssimpReport whole;
    ASSERT_TRUE(RunAssimpInfo(meshPath, whole));
    // Faces are summed over all meshes in the report, whatever names assimp gives them, and the
    // total must equal the model's 18 facets.
    size_t faces = 0;
    for (const auto& [name, mesh] : whole.meshes)
        faces += mesh.faces;
    EXPECT_EQ(faces, model.mesh.FacetCount());
    EXPECT_EQ(whole.minimum, PointText(model.mesh.BoundingBox().min));
    EXPECT_EQ(whole.maximum, PointText(model.mesh.BoundingBox().max));
}

} // namespace
