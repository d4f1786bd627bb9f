// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <set>

#include "Ov3dmReader.h"
#include "Ov3dmTestSupport.h"
#include "OvMesh3dmFiler.h"
#include "OvReadMessage.h"
#include "OvTestMeshes.h"

namespace {

using namespace ov3dmtest;

TEST(OvMesh3dmFiler, DescribesItself)
{
    const OvMesh3dmFiler filer;
    EXPECT_EQ(filer.description, "Rhinoceros 3D");
    EXPECT_EQ(filer.extensions, std::vector<std::string> {"3dm"});
    EXPECT_TRUE(filer.canRead && filer.canWrite && filer.supportsGroups);
}

// A mesh object of the given faces over four vertices of a unit square.
Ov3dmObject SquareMesh(int layer, std::vector<Ov3dmMeshFace> faces)
{
    auto mesh = std::make_unique<Ov3dmMesh>();
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh->faces = std::move(faces);
    Ov3dmObject object;
    object.layerIndex = layer;
    object.geometry = std::move(mesh);
    return object;
}

void WriteModel(const Ov3dmModel& model, const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(model.Write(f));
    ASSERT_EQ(std::fclose(f), 0);
}

// Each case is one four-corner face over the unit square. A quad splits along its 0–2 diagonal
// into (0,1,2) and (0,2,3), and a repeated fourth corner makes a single triangle. A negative or
// too-large corner among the first three yields no facet, while a bad fourth corner still keeps
// the first triangle. Expected facets index the square's vertices, not the read mesh's.
TEST(OvMesh3dmFiler, QuadsTrianglesAndCornersOutOfRange)
{
    struct Case
    {
        const char* what;
        Ov3dmMeshFace face;
        std::vector<OvFacet> facets;
    };
    const Case cases[] = {
        {"quad", {{0, 1, 2, 3}}, {{{0, 1, 2}}, {{0, 2, 3}}}},
        {"triangle", {{0, 1, 2, 2}}, {{{0, 1, 2}}}},
        {"third corner out of range", {{0, 1, 4, 3}}, {}},
        {"negative corner", {{-1, 1, 2, 2}}, {}},
        {"fourth corner out of range", {{0, 1, 2, 9}}, {{{0, 1, 2}}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A fresh folder for each case, so each read sees only that case's file.
        OvTestFolder dir;
        Ov3dmModel model;
        model.layers.push_back({"L", 0});
        model.objects.push_back(SquareMesh(0, {k.face}));
        // The archive is written by the model's own writer, so the filer's reader is checked
        // against a file it did not produce.
        WriteModel(model, dir / "m.3dm");
        OvMesh3d mesh;
        OvMesh3dmFiler filer;
        ASSERT_TRUE(filer.ReadMesh(dir / "m.3dm", mesh));
        ASSERT_EQ(mesh.FacetCount(), k.facets.size());
        for (size_t i = 0; i < k.facets.size(); ++i)
            for (int c = 0; c < 3; ++c) {
                // Vertices are numbered in first-use order; compare positions.
                const OvPoint3d& p = mesh.Vertex(mesh.Facet(i).v[c]);
                const auto& square = dynamic_cast<const Ov3dmMesh&>(*model.objects[0].geometry).vertices;
                const Ov3dmFloatPoint& q = square[k.facets[i].v[c]];
                // Exact equality is sound here because the square's coordinates are 0 and 1, which
                // convert from float without rounding.
                EXPECT_EQ(p, (OvPoint3d {q.x, q.y, q.z})) << i << " " << c;
            }
    }
}

// Object layers map to groups. Layer 0 "Alpha" gets one quad, which is 2 triangles, and layer 1
// with an empty name gets two quads, which is 4. Layers -1 and 3 and 1000 fall outside the list
// and go to the group named after the file: 2 + 2 + 1 = 5. The layer with no objects gives no
// group.
TEST(OvMesh3dmFiler, LayersBecomeGroups)
{
    OvTestFolder dir;
    Ov3dmModel model;
    model.layers.push_back({"Alpha", 0});
    model.layers.push_back({"", 1});
    model.layers.push_back({"Unused", 2});
    const Ov3dmMeshFace quad {{0, 1, 2, 3}};
    model.objects.push_back(SquareMesh(0, {quad}));
    model.objects.push_back(SquareMesh(1, {quad, quad}));
    model.objects.push_back(SquareMesh(-1, {quad}));
    model.objects.push_back(SquareMesh(3, {quad})); // one past the last layer
    model.objects.push_back(SquareMesh(1000, {{{0, 1, 2, 2}}}));
    // The space survives into the group name, and only the stem without ".3dm" is used.
    const std::string path = dir / "Plan B.3dm";
    WriteModel(model, path);

    OvMeshModel groups;
    OvMesh3dmFiler filer;
    ASSERT_TRUE(filer.ReadGroups(path, groups));
    EXPECT_EQ(groups.GroupNames(), (std::vector<std::string> {"", "Alpha", "Plan B"}));
    EXPECT_EQ(groups.GroupMesh("Alpha")->FacetCount(), 2u);
    EXPECT_EQ(groups.GroupMesh("")->FacetCount(), 4u);
    EXPECT_EQ(groups.GroupMesh("Plan B")->FacetCount(), 5u);
    // The 2 + 4 + 5 group triangles add up to 11 facets in the whole mesh.
    EXPECT_EQ(groups.mesh.FacetCount(), 11u);
    EXPECT_EQ(groups.mesh.VertexCount(), 4u); // every square welds onto one
}

// Only curves or points: every group must be named after a layer of the archive and hold no
// facets, yet at least one group must exist.
TEST(OvMesh3dmFiler, LayerOfCurvesOrPointsGivesAnEmptyGroup)
{
    for (const char* file : {"V2/v2_5_curves.3dm", "V1/v1_three_points.3dm", "V5/v5_my_points.3dm"}) {
        SCOPED_TRACE(file);
        Ov3dmModel archive;
        // The archive is read directly, only to get the layer names the groups are compared
        // against.
        archive.ReadFile(Fixture(file));
        OvMeshModel groups;
        ASSERT_TRUE(OvMesh3dmFiler().ReadGroups(Fixture(file), groups));
        EXPECT_EQ(groups.mesh.FacetCount(), 0u);
        ASSERT_FALSE(groups.groups.empty());
        for (const std::string& name : groups.GroupNames()) {
            bool isLayer = false;
            for (const Ov3dmLayer& layer : archive.layers)
                isLayer = isLayer || layer.name == name;
            EXPECT_TRUE(isLayer) << name;
            EXPECT_EQ(groups.GroupMesh(name)->FacetCount(), 0u);
        }
    }
}

TEST(OvMesh3dmFiler, RealFilesReadIntoGroups)
{
    struct Case
    {
        const char* file;
        size_t groups;
        size_t facets; // triangles in the whole mesh
    };
    // A plane surface of one span: an 8 x 8 grid, 49 quads, 98 triangles; a
    // trimmed b-rep face on such a plane gives its whole surface. A mesh of
    // four triangles and a quad: six. The NURBS surface on layer -1 (a 9 x 19
    // grid) lands in the group named after the file.
    const Case cases[] = {
        {"V3/v3_my_spot_light.3dm", 1, 98},
        {"V5/v5_my_trimmed_surface.3dm", 1, 98},
        {"V5/v5_my_mesh.3dm", 1, 6},
        {"V7/v7_my_surfaces.3dm", 1, 2 * 8 * 18},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        OvMeshModel model;
        ASSERT_TRUE(OvMesh3dmFiler().ReadGroups(Fixture(k.file), model));
        EXPECT_EQ(model.groups.size(), k.groups);
        EXPECT_EQ(model.mesh.FacetCount(), k.facets);
    }
    // The 9 x 19 grid of this file has 8 x 18 quads, 2 triangles each: 288, all in the group named
    // after the file stem.
    OvMeshModel model;
    OvMesh3dmFiler().ReadGroups(Fixture("V7/v7_my_surfaces.3dm"), model);
    ASSERT_NE(model.GroupMesh("v7_my_surfaces"), nullptr);
    EXPECT_EQ(model.GroupMesh("v7_my_surfaces")->FacetCount(), 2u * 8 * 18);
}

// Takes the triangles without welding them (the mesh's own tests cover that),
// checking that every corner is finite.
class CountingBuilder : public Ov3dmDataBuilder
{
public:
    // Each call to AddTriangle adds one, and its value before the increment is the returned index,
    // so the first triangle is 0.
    size_t triangles = 0;
    // Counts NaN or infinite values over all nine coordinates of every triangle.
    size_t nonFinite = 0;
    // The distinct names handed to SetGroup; a repeated name is stored once.
    std::set<std::string> groups;
    size_t AddTriangle(const std::array<float, 9>& corners) override
    {
        for (float c : corners)
            nonFinite += std::isfinite(c) ? 0 : 1;
        return triangles++;
    }
    void SetGroup(const std::string& name) override { groups.insert(name); }
};

TEST(OvMesh3dmFiler, EveryRealFileReads)
{
    const std::vector<std::string> files = FixtureFiles();
    // The fixture count is pinned, so a fixture that goes missing fails here instead of silently
    // shrinking the loop.
    ASSERT_EQ(files.size(), 146u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        Ov3dmReader reader(file);
        ASSERT_TRUE(reader.Read());
        CountingBuilder counter;
        // Objects can only be read after Read has taken the archive's header and tables.
        ASSERT_TRUE(reader.ReadObjects(counter));
        EXPECT_EQ(counter.nonFinite, 0u);
        // Triangles come exactly from the files holding meshes with faces,
        // surfaces or b-reps with faces.
        Ov3dmModel model;
        model.ReadFile(file);
        bool hasShapes = false;
        for (const Ov3dmObject& o : model.objects) {
            const Ov3dmGeometry* g = o.geometry.get();
            const auto* mesh = dynamic_cast<const Ov3dmMesh*>(g);
            const auto* brep = dynamic_cast<const Ov3dmBrep*>(g);
            // A file counts as having shapes when it holds a mesh with at least one face, any
            // surface, or a b-rep with at least one face surface.
            hasShapes = hasShapes || (mesh && !mesh->faces.empty()) || dynamic_cast<const Ov3dmSurface*>(g) ||
                (brep && !brep->faceSurface.empty());
        }
        EXPECT_EQ(counter.triangles > 0, hasShapes);
        // The smaller files also through the filer into a model: the groups
        // are the layers' (and the title's), the welded facets at most the
        // triangles handed over.
        if (fs::file_size(file) > 200000)
            continue;
        OvMeshModel groups;
        ASSERT_TRUE(OvMesh3dmFiler().ReadGroups(file, groups));
        // Welding can merge triangles handed over, so the model holds at most as many facets as
        // the counter saw.
        EXPECT_LE(groups.mesh.FacetCount(), counter.triangles);
        EXPECT_EQ(groups.groups.size(), counter.groups.size());
    }
}

// Each broken file must raise the same error with no line number, and leave the model that was
// passed in unchanged. Its "Kept" group stays the only one, and no facets are added.
TEST(OvMesh3dmFiler, FailedReadAddsNothing)
{
    OvTestFolder dir;
    const std::vector<uint8_t> whole = AsBytes(ReadFileBytes(Fixture("V5/v5_my_mesh.3dm")));
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> flipped = whole;
    flipped[flipped.size() / 2] ^= 0x40;
    const Case cases[] = {
        {"truncated", std::vector<uint8_t>(whole.begin(), whole.end() - 100)},
        {"empty", {}},
        {"text", {'s', 'o', 'l', 'i', 'd', ' ', 'x', '\n'}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        WriteFileBytes(dir / "bad.3dm", AsText(k.bytes));
        OvMeshModel model;
        model.Group("Kept");
        OvMesh3dmFiler filer;
        const OvMeshFilerException e = FilerExceptionOf([&] { filer.ReadGroups(dir / "bad.3dm", model); });
        EXPECT_EQ(e.ErrorMessage(), "Can not open file.");
        EXPECT_EQ(e.line, -1);
        EXPECT_EQ(model.GroupNames(), std::vector<std::string> {"Kept"});
        EXPECT_EQ(model.mesh.FacetCount(), 0u);
    }
    OvMesh3d mesh;
    // A missing file makes ReadMesh throw as well.
    EXPECT_THROW(OvMesh3dmFiler().ReadMesh(dir / "missing.3dm", mesh), OvMeshFilerException);
}

TEST(OvMesh3dmFiler, WrittenGroupsAreReadByRhino3dm)
{
    OvTestFolder dir;
    OvMeshModel model;
    // B is added before A, yet the layers come back as A, B, "c empty" with indices 0 to 2. The
    // empty group still gets a layer and a Mesh object whose counts must both be zero.
    AddGroupTriangles(model, "B", TestTorus(6, 5, 10, 3).Triangles());
    AddGroupTriangles(model, "A", {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}});
    model.Group("c empty");
    const std::string path = dir / "groups.3dm";
    ASSERT_TRUE(OvMesh3dmFiler().WriteGroups(model, path));
    // Only the written file remains in the folder, so no temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1); // nothing left beside it
    // umask has no read-only form: it is set and at once restored to learn the current mask. The
    // file must carry 0666 minus that mask, as a plainly created file would.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(static_cast<mode_t>(fs::status(path).permissions()), 0666 & ~mask);

    const RhinoFile rhino = RhinoSummary({path})[path];
    ASSERT_TRUE(rhino.readable);
    ASSERT_EQ(rhino.layers.size(), 3u);
    const char* names[3] = {"A", "B", "c empty"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        const RhinoLayer& l = rhino.layers[static_cast<size_t>(i)];
        EXPECT_EQ(l.name, names[i]);
        EXPECT_EQ(l.index, i);
        EXPECT_TRUE(l.visible);
        EXPECT_FALSE(l.locked);
        // The channels are summed, so a zero sum here means all three are zero.
        EXPECT_EQ(l.r + l.g + l.b, 0); // black
        const OvSubmesh3d* group = model.GroupMesh(names[i]);
        ASSERT_EQ(rhino.objects.size(), 3u);
        const RhinoObject& o = rhino.objects[static_cast<size_t>(i)];
        EXPECT_EQ(o.type, "Mesh");
        EXPECT_EQ(o.layer, i);
        EXPECT_EQ(o.vertices, group->VertexCount());
        EXPECT_EQ(o.faces, group->FacetCount());
        // The writer emits triangles only, never quads.
        EXPECT_EQ(o.quads, 0u);
    }
    // The header values checked here are the ones the writer puts in this file.
    EXPECT_EQ(rhino.archiveVersion, 4);
    EXPECT_EQ(rhino.application, "Kestrano Application");
    EXPECT_EQ(rhino.url, "");
    EXPECT_EQ(rhino.revision, 1);
    EXPECT_EQ(rhino.unitSystem, 2);
    EXPECT_DOUBLE_EQ(rhino.absoluteTolerance, 0.001);
    EXPECT_DOUBLE_EQ(rhino.angleTolerance, M_PI / 180);
    EXPECT_DOUBLE_EQ(rhino.relativeTolerance, 0.01);

    // Our own reader gives the groups back.
    OvMeshModel back;
    // Reading back must give the same group names and the same facet count.
    ASSERT_TRUE(OvMesh3dmFiler().ReadGroups(path, back));
    EXPECT_EQ(back.GroupNames(), model.GroupNames());
    EXPECT_EQ(back.mesh.FacetCount(), model.mesh.FacetCount());
}

TEST(OvMesh3dmFiler, WrittenMeshIsOneLayerNamedAfterTheFile)
{
    OvTestFolder dir;
    struct Case
    {
        size_t rings, segments;
    };
    // Vertex counts below 256, below 65,536 and above: all three index widths.
    for (const Case& k : {Case {10, 12}, Case {100, 200}, Case {200, 400}}) {
        SCOPED_TRACE(k.rings * k.segments);
        OvMesh3d mesh;
        AddTriangles(mesh, TestTorus(k.rings, k.segments, 10, 3).Triangles());
        // The space in the file name must appear unchanged in the single layer's name.
        const std::string path = dir / ("Torus " + std::to_string(k.rings) + ".3dm");
        ASSERT_TRUE(OvMesh3dmFiler().WriteMesh(mesh, path));
        const RhinoFile rhino = RhinoSummary({path})[path];
        ASSERT_TRUE(rhino.readable);
        ASSERT_EQ(rhino.layers.size(), 1u);
        EXPECT_EQ(rhino.layers[0].name, "Torus " + std::to_string(k.rings));
        ASSERT_EQ(rhino.objects.size(), 1u);
        EXPECT_EQ(rhino.objects[0].vertices, mesh.VertexCount());
        EXPECT_EQ(rhino.objects[0].faces, mesh.FacetCount());
        OvMesh3d back;
        ASSERT_TRUE(OvMesh3dmFiler().ReadMesh(path, back));
        EXPECT_EQ(back.FacetCount(), mesh.FacetCount());
        EXPECT_EQ(back.VertexCount(), mesh.VertexCount());
    }
}

TEST(OvMesh3dmFiler, UnwritableTargetKeepsTheOldFile)
{
    OvTestFolder dir;
    OvMesh3d mesh;
    AddTriangles(mesh, TestTorus(4, 4, 10, 3).Triangles());
    // A target in a folder that does not exist fails with the write message.
    EXPECT_EQ(FilerExceptionOf([&] { OvMesh3dmFiler().WriteMesh(mesh, dir / "missing/x.3dm"); }).ErrorMessage(),
              "Can not write to file.");
    // A target that can't be replaced (here: a folder) fails the same way and is
    // left alone.
    fs::create_directory(dir / "target.3dm");
    EXPECT_THROW(OvMesh3dmFiler().WriteMesh(mesh, dir / "target.3dm"), OvMeshFilerException);
    EXPECT_TRUE(fs::is_directory(dir / "target.3dm"));
    // Only the folder remains, so the failed write left no temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

} // namespace
