// SPDX-License-Identifier: MIT
#include <lib3ds/file.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "OvIndependentReaders.h"
#include "OvMesh3dsFiler.h"

namespace {

// --- crafting 3DS bytes ------------------------------------------------------

template <typename T> std::string Le(T value)
{
    // Copies the value's bytes as they lie in memory, sizeof(T) of them: a uint16_t gives two
    // bytes, a float four.
    std::string bytes(sizeof(T), '\0');
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

std::string Chunk(uint16_t id, const std::string& data)
{
    // Every chunk is a two-byte id and a four-byte length that counts the six header bytes as well
    // as the data, so an empty chunk has length 6 and one holding 12 bytes has length 18.
    return Le(id) + Le(static_cast<uint32_t>(6 + data.size())) + data;
}

std::string Name(const std::string& name)
{
    // Names are stored with their closing NUL: "Moved" takes six bytes.
    return name + std::string(1, '\0');
}

std::string Points(const std::vector<OvPoint3d>& points)
{
    // A 16-bit point count, then x, y and z as floats for each point, 12 bytes a point.
    std::string data = Le(static_cast<uint16_t>(points.size()));
    for (const OvPoint3d& p : points)
        data += Le(p.x) + Le(p.y) + Le(p.z);
    return Chunk(0x4110, data);
}

std::string Faces(const std::vector<std::vector<uint16_t>>& faces, const std::string& subchunks = "")
{
    // A 16-bit face count, then three 16-bit corners and the flag word 7 for each face; any
    // subchunks, such as a material group, follow inside this chunk and count toward its length.
    std::string data = Le(static_cast<uint16_t>(faces.size()));
    for (const auto& f : faces)
        data += Le(f[0]) + Le(f[1]) + Le(f[2]) + Le(uint16_t {7});
    return Chunk(0x4120, data + subchunks);
}

std::string MaterialGroup(const std::vector<uint16_t>& faces)
{
    // A material group named "Mat" that lists face numbers; the tests use it to name faces the
    // face list does not hold.
    std::string data = Name("Mat") + Le(static_cast<uint16_t>(faces.size()));
    for (const uint16_t f : faces)
        data += Le(f);
    return Chunk(0x4130, data);
}

// A mesh matrix: the three axes, then the translation.
std::string Matrix(float tx, float ty, float tz, float scale = 1.0f)
{
    // Twelve floats: three axis rows with the scale on the diagonal, then the translation; a scale
    // of 0 gives a matrix that cannot be inverted.
    std::string data;
    for (const float v : {scale, 0.0f, 0.0f, 0.0f, scale, 0.0f, 0.0f, 0.0f, scale, tx, ty, tz})
        data += Le(v);
    return Chunk(0x4160, data);
}

std::string Object(const std::string& name, const std::string& triObject)
{
    // An object chunk holds its NUL-ended name, then a 0x4100 chunk whose data is the points,
    // matrix and faces the caller built.
    return Chunk(0x4000, Name(name) + Chunk(0x4100, triObject));
}

// An object node of the keyframer with a pivot.
std::string ObjectNode(const std::string& name, uint16_t id, OvPoint3d pivot, uint16_t parent = 0xFFFF)
{
    // The node id, then the name, two zero words and the parent id (0xFFFF for a top node), then
    // the pivot as three floats.
    return Chunk(0xB002,
                 Chunk(0xB030, Le(id)) + Chunk(0xB010, Name(name) + Le(uint16_t {0}) + Le(uint16_t {0}) + Le(parent)) +
                     Chunk(0xB013, Le(pivot.x) + Le(pivot.y) + Le(pivot.z)));
}

std::string File3ds(const std::string& objects, const std::string& keyframer = "")
{
    // Objects go inside a 0x3D3D chunk next to a 0x0002 chunk, all wrapped in 0x4D4D; an empty
    // keyframer string adds no 0xB000 chunk at all.
    return Chunk(0x4D4D,
                 Chunk(0x0002, Le(uint32_t {3})) + Chunk(0x3D3D, Chunk(0x3D3E, Le(uint32_t {3})) + objects) +
                     (keyframer.empty() ? "" : Chunk(0xB000, keyframer)));
}

const std::vector<OvPoint3d> kTriangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

class OvMesh3dsFilerTest : public testing::Test
{
protected:
    OvTestFolder folder;

    OvMesh3dsFiler filer;
};

// Only OvMeshFilerException becomes a message; any other exception leaves the test, and the bool
// ReadGroups returns is ignored, so "" means no such exception was thrown.
std::string ReadError(OvMesh3dsFiler& filer, const std::string& path, OvMeshModel& model)
{
    try {
        filer.ReadGroups(path, model);
    } catch (const OvMeshFilerException& e) {
        return e.ErrorMessage();
    }
    return "";
}

TEST_F(OvMesh3dsFilerTest, Description)
{
    EXPECT_EQ(filer.description, "3D-Studio File Format");
    EXPECT_EQ(filer.extensions, std::vector<std::string> {"3ds"});
    EXPECT_TRUE(filer.canRead && filer.canWrite && filer.supportsGroups);
}

// Files lib3ds crashes on, or that break the chunk structure, fail with the
// read failure and add nothing.
TEST_F(OvMesh3dsFilerTest, MalformedFilesFailBeforeLib3dsSeesThem)
{
    const std::string tri = Points(kTriangle);
    // A track header whose final field claims 1000000 keys, with no key bytes after it.
    const std::string track =
        Chunk(0xB020, Le(uint16_t {0}) + Le(uint32_t {0}) + Le(uint32_t {0}) + Le(int32_t {1000000}));
    struct Case
    {
        const char* label;
        std::string bytes;
    };
    const std::string good = File3ds(Object("Ok", tri + Faces({{0, 1, 2}})));
    // "Chunk longer than its parent" keeps good's first six bytes, then a 0x3D3D chunk whose data
    // begins a 0x4000 header claiming 1000 bytes when only 6 follow.
    const Case cases[] = {
        {"face index beyond the points", File3ds(Object("Bad", tri + Faces({{0, 1, 60000}})))},
        {"faces without points", File3ds(Object("Bad", Faces({{0, 1, 2}})))},
        {"material face beyond the faces", File3ds(Object("Bad", tri + Faces({{0, 1, 2}}, MaterialGroup({0, 1}))))},
        {"more points than the chunk holds",
         File3ds(Object("Bad", Chunk(0x4110, Le(uint16_t {50}) + std::string(12, '\0')) + Faces({})))},
        {"chunk longer than its parent",
         good.substr(0, 6) + Chunk(0x3D3D, Le(uint32_t {0x4000}) + Le(uint32_t {1000}))},
        {"chunk length below six", Chunk(0x4D4D, Le(uint16_t {0x3D3D}) + Le(uint32_t {0}))},
        {"truncated file", good.substr(0, good.size() - 5)},
        {"object name without its end", Chunk(0x4D4D, Chunk(0x3D3D, Chunk(0x4000, "NoEnd")))},
        {"a million keys in a short track", File3ds("", Chunk(0xB002, track))},
        {"object name of 64 bytes", File3ds(Object(std::string(64, 'n'), tri + Faces({{0, 1, 2}})))},
        {"not a 3DS file", "solid x\nendsolid x\n"},
        {"empty file", ""},
    };
    // Each file is written over the same bad.3ds; a failed read must leave the fresh model without
    // vertices and groups, so reading is all or nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OvMeshModel model;
        EXPECT_EQ(ReadError(filer, folder.Write("bad.3ds", c.bytes), model), "Can not open file.");
        EXPECT_EQ(model.mesh.VertexCount(), 0u);
        EXPECT_TRUE(model.groups.empty());
    }
    OvMeshModel model;
    // The model is reused for the missing path, which gives the same message as a malformed file.
    EXPECT_EQ(ReadError(filer, folder.Write("good.3ds", good), model), "");
    EXPECT_EQ(model.mesh.FacetCount(), 1u);
    EXPECT_EQ(ReadError(filer, folder / "missing.3ds", model), "Can not open file.");

    // The crafted files that crash lib3ds_file_load itself.
    for (const char* name : {"face_index_beyond_points.3ds", "material_index_beyond_faces.3ds"}) {
        SCOPED_TRACE(name);
        OvMeshModel crashModel;
        // OV_TEST_DATA must be a string literal for this concatenation to compile.
        EXPECT_EQ(ReadError(filer, std::string(OV_TEST_DATA "/3ds/") + name, crashModel), "Can not open file.");
    }
    // A keyframer node that names itself as its parent (lib3ds recursed until the
    // stack ran out): the meshes read, the node is only looked up by name.
    OvMeshModel loopModel;
    EXPECT_EQ(ReadError(filer, OV_TEST_DATA "/3ds/node_own_parent.3ds", loopModel), "");
    EXPECT_GT(loopModel.mesh.FacetCount(), 0u);
}

// lib3ds abandons a parse on, for instance, a material name longer than its
// 64-byte field, and every abandoned parse leaves its static reader state a
// level deeper until the process aborts. Only mesh objects reach lib3ds, so
// such files read, however often.
TEST_F(OvMesh3dsFilerTest, ChunksBesideTheMeshesNeverReachLib3ds)
{
    // The material name takes 100 bytes, beyond the 64-byte field named above, while the object
    // name stays at 63, one byte under the 64 that the malformed cases refuse.
    const std::string material = Chunk(0xAFFF, Chunk(0xA000, Name(std::string(100, 'm'))));
    const std::string path =
        folder.Write("m.3ds", File3ds(material + Object(std::string(63, 'n'), Points(kTriangle) + Faces({{0, 1, 2}}))));
    // A single read would pass even if lib3ds saw the material; two hundred repeats are what
    // expose state left behind by abandoned parses.
    for (int i = 0; i < 200; ++i) {
        OvMesh3d mesh;
        ASSERT_TRUE(filer.ReadMesh(path, mesh));
        ASSERT_EQ(mesh.FacetCount(), 1u);
    }
}

TEST_F(OvMesh3dsFilerTest, GroupsPlacementAndNames)
{
    // "Moved" has a translated mesh matrix and no node: its points stay where
    // they are stored. "Pivoted" has a node with a pivot: mesh x T(-pivot) x
    // inverse(mesh), here a shift by -pivot scaled by the matrix's factor 2.
    // "Flat" has a node but a matrix that cannot be inverted: placed as stored.
    // "Caf\xE9" is a Windows-1252 name; its fourth point is used by no face.
    const std::string bytes = File3ds(
        Object("Moved", Points(kTriangle) + Matrix(10, 0, 0) + Faces({{0, 1, 2}})) +
            Object("Pivoted", Points({{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}) + Matrix(3, 0, 0, 2) + Faces({{0, 1, 2}})) +
            Object("Flat", Points({{7, 7, 7}, {8, 7, 7}, {7, 8, 7}}) + Matrix(0, 0, 0, 0) + Faces({{0, 1, 2}})) +
            Object("Caf\xE9", Points({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {9, 9, 9}}) + Faces({{0, 2, 1}, {0, 0, 1}})),
        ObjectNode("Pivoted", 1, {1, 0, 0}) + ObjectNode("Flat", 2, {1, 1, 1}) +
            ObjectNode("Loop", 3, {0, 0, 0}, 3)); // names itself as its parent: lib3ds would recurse without end
    OvMeshModel model;
    ASSERT_TRUE(filer.ReadGroups(folder.Write("g.3ds", bytes), model));
    // No object is called "Loop", so its node adds no group; the Windows-1252 byte \xE9 comes back
    // as the UTF-8 "é".
    EXPECT_EQ(model.GroupNames(), (std::vector<std::string> {"Café", "Flat", "Moved", "Pivoted"}));
    const auto corner = [&](const std::string& group, size_t facet, size_t c) {
        // The vertex that corner c of the group's facet names, looked up in that group's own mesh.
        return model.GroupMesh(group)->Vertex(model.GroupMesh(group)->Facet(facet).v[c]);
    };
    // The translation of 10 is ignored because Moved has no node.
    EXPECT_EQ(corner("Moved", 0, 1), (OvPoint3d {1, 0, 0}));
    // Traced: x 5 shifted by -pivot 1 times the factor 2 gives 3; y and z keep 5.
    EXPECT_EQ(corner("Pivoted", 0, 0), (OvPoint3d {3, 5, 5}));
    EXPECT_EQ(corner("Flat", 0, 0), (OvPoint3d {7, 7, 7}));
    // The second face names point 0 twice, so it is refused.
    EXPECT_EQ(model.GroupMesh("Café")->FacetCount(), 1u); // (0, 0, 1) welds together
    // 3 + 3 + 3 + 4 points; (0,0,0) and (1,0,0) are shared by Moved and Café.
    EXPECT_EQ(model.mesh.VertexCount(), 11u);

    OvMesh3d mesh;
    // ReadMesh takes every object into one mesh: one facet each from four objects, and the same 11
    // welded vertices.
    ASSERT_TRUE(filer.ReadMesh(folder / "g.3ds", mesh));
    EXPECT_EQ(mesh.FacetCount(), 4u);
    EXPECT_EQ(mesh.VertexCount(), 11u);

    OvMeshModel empty;
    // A file with no objects is a successful read of an empty model.
    ASSERT_TRUE(filer.ReadGroups(folder.Write("e.3ds", File3ds("")), empty));
    EXPECT_EQ(empty.mesh.VertexCount(), 0u);
    EXPECT_TRUE(empty.groups.empty());
}

TEST_F(OvMesh3dsFilerTest, RealFiles)
{
    struct Case
    {
        const char* file;
        size_t groups;
        size_t facets;
    };
    // Facet counts agree with assimp's face counts.
    const Case cases[] = {
        {"3DS/test1.3ds", 9, 108},           {"3DS/fels.3ds", 1, 768},
        {"3DS/cubes_with_alpha.3DS", 5, 60}, {"3DS/CameraRollAnimWithChildObject.3ds", 2, 24},
        {"3DS/RotatingCube.3DS", 1, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = std::string(kAssimpModels) + "/" + c.file;
        // Without the package the case fails here rather than reporting a misleading read error.
        ASSERT_TRUE(std::filesystem::exists(path)) << "the assimp-testmodels package is missing";
        OvMeshModel model;
        EXPECT_EQ(ReadError(filer, path, model), "");
        EXPECT_EQ(model.groups.size(), c.groups);
        EXPECT_EQ(model.mesh.FacetCount(), c.facets);
    }
    OvMeshModel model;
    EXPECT_EQ(ReadError(filer, std::string(kAssimpModels) + "/invalid/empty.3ds", model), "Can not open file.");
}

// "Nodes:", "Meshes:" or "Faces:" of `assimp info -r` (its node count includes its own root), or -1.
long AssimpCount(const std::string& path, const std::string& label)
{
    const std::string report = OvRunProgram({"assimp", "info", path, "-r"}).Printed();
    std::smatch match;
    // The leading newline makes the label match only where a line begins.
    if (!std::regex_search(report, match, std::regex("\n" + label + R"(:\s+(\d+))")))
        return -1;
    return std::stol(match[1].str());
}

// The node lines of `3dsdump -n`, each indented by its depth.
std::vector<std::string> DumpedNodes(const std::string& path)
{
    const std::string dump = OvRunProgram({"3dsdump", "-n", path}).Printed();
    std::vector<std::string> nodes;
    // The captured text keeps its leading spaces, so the comparison checks each node's depth; \S*
    // lets an empty name match.
    const std::regex nodeLine(R"(\n( +\S*) \[\] \(Object\))");
    for (auto it = std::sregex_iterator(dump.begin(), dump.end(), nodeLine); it != std::sregex_iterator(); ++it)
        nodes.push_back((*it)[1].str());
    return nodes;
}

struct Lib3dsFileFree
{
    // As a unique_ptr deleter this frees the loaded file on every exit, including a failed ASSERT.
    void operator()(Lib3dsFile* file) const { lib3ds_file_free(file); }
};
using Loaded3ds = std::unique_ptr<Lib3dsFile, Lib3dsFileFree>;

struct NodeFacts
{
    std::string name;
    unsigned id;
    unsigned parentId;
    size_t children;
};

std::vector<NodeFacts> TopNodes(Lib3dsFile* file)
{
    std::vector<NodeFacts> nodes;
    // Walks the top-level list only, counting each node's direct children but not theirs.
    for (Lib3dsNode* n = file->nodes; n != nullptr; n = n->next) {
        size_t children = 0;
        for (Lib3dsNode* c = n->childs; c != nullptr; c = c->next)
            ++children;
        nodes.push_back({n->name, n->node_id, n->parent_id, children});
    }
    return nodes;
}

void AddGroup(OvMeshModel& model, const std::string& name, float offset)
{
    // A tetrahedron at x = offset; offsets five apart keep groups from sharing points, and every
    // facet goes into the parent mesh and the named group.
    const OvPoint3d a {offset, 0, 0}, b {offset + 1, 0, 0}, c {offset, 1, 0}, d {offset, 0, 1};
    for (const OvTriangle3d& t :
         {OvTriangle3d {{a, c, b}}, OvTriangle3d {{a, b, d}}, OvTriangle3d {{a, d, c}}, OvTriangle3d {{b, c, d}}}) {
        const size_t k = model.mesh.AddTriangle(t);
        model.Group(name)->AddParentFacet(k);
    }
}

TEST_F(OvMesh3dsFilerTest, GroupsBecomeNamedObjectsWithNumberedNodes)
{
    OvMeshModel model;
    // Leading, inner and trailing spaces, a blank name, and two names that agree in their first
    // eight letters once spaces are dropped.
    AddGroup(model, "  Front Door Left ", 0);
    AddGroup(model, "body", 5);
    AddGroup(model, "   ", 10);
    AddGroup(model, "FrontDoorRight", 15);
    const std::string path = folder / "groups.3ds";
    ASSERT_TRUE(filer.WriteGroups(model, path));

    Loaded3ds file(lib3ds_file_load(path.c_str()));
    ASSERT_NE(file, nullptr);
    // Node ids follow the groups' case-insensitive name order: "   ", "  Front Door
    // Left ", "body", "FrontDoorRight" (lib3ds lists the nodes by name).
    std::vector<NodeFacts> nodes = TopNodes(file.get());
    // Sorted by id because lib3ds lists nodes by name.
    std::sort(nodes.begin(), nodes.end(), [](const NodeFacts& a, const NodeFacts& b) { return a.id < b.id; });
    ASSERT_EQ(nodes.size(), 4u);
    // Names cut to the same 8 characters are told apart by a numbered tail.
    const char* const names[] = {"", "FrontDoo", "body", "FrontD~1"};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(nodes[i].name, names[i]);
        EXPECT_EQ(nodes[i].id, i + 1);
        EXPECT_EQ(nodes[i].parentId, 0xFFFFu);
    }
    size_t meshes = 0;
    for (Lib3dsMesh* m = file->meshes; m != nullptr; m = m->next, ++meshes) {
        // Each written face carries the flag word 7, smoothing value 10 and no material name.
        EXPECT_EQ(m->faces, 4u);
        EXPECT_EQ(m->faceL[0].flags, 7);
        EXPECT_EQ(m->faceL[0].smoothing, 10u);
        EXPECT_STREQ(m->faceL[0].material, "");
    }
    EXPECT_EQ(meshes, 4u);

    EXPECT_EQ(AssimpCount(path, "Faces"), 16);
    EXPECT_EQ(AssimpCount(path, "Meshes"), 4);
    // Four group nodes plus assimp's own root.
    EXPECT_EQ(AssimpCount(path, "Nodes"), 5);
    const std::string dump = OvRunProgram({"3dsdump", "-t", path}).Printed();
    // One such line per written mesh is expected.
    const std::regex meshLine("vertices=4 faces=4");
    EXPECT_EQ(std::distance(std::sregex_iterator(dump.begin(), dump.end(), meshLine), std::sregex_iterator()), 4)
        << dump;

    OvMeshModel back;
    ASSERT_TRUE(filer.ReadGroups(path, back));
    // The read-back group names are the shortened names stored in the file, not the originals.
    EXPECT_EQ(back.GroupNames(), (std::vector<std::string> {"", "body", "FrontDoo", "FrontD~1"}));
    EXPECT_EQ(back.GroupMesh("FrontDoo")->FacetCount(), 4u);
    EXPECT_EQ(back.GroupMesh("FrontD~1")->FacetCount(), 4u);
    EXPECT_EQ(back.mesh.FacetCount(), 16u);
}

// A strip of triangles: n vertices, n - 2 facets, one shell.
void AddStrip(OvMesh3d& mesh, size_t vertices)
{
    // Vertex i sits at (i / 2, i % 2, 0): 0 at (0,0), 1 at (0,1), 2 at (1,0).
    for (size_t i = 0; i < vertices; ++i)
        mesh.AddVertex({static_cast<float>(i / 2), static_cast<float>(i % 2), 0.0f});
    for (size_t i = 0; i + 2 < vertices; ++i)
        mesh.AddFacet(i % 2 == 0 ? OvFacet::Of(i, i + 1, i + 2) : OvFacet::Of(i + 1, i, i + 2));
}

TEST_F(OvMesh3dsFilerTest, LargeObjectsAreSplitIntoShells)
{
    struct Case
    {
        size_t vertices;
        size_t extraFacets; // facets added across the strip's far corners
        size_t meshes; // 0: one object without parts
    };
    // Traced: 32767 vertices make 32765 strip facets, plus 2 extras is 32767 and fits one object,
    // plus 3 is 32768 and splits; 32768 vertices give only 32766 facets but too many vertices, so
    // they split too.
    const Case cases[] = {
        {32767, 2, 0}, // exactly 32767 facets and 32767 vertices
        {32767, 3, 2}, // 32768 facets
        {32768, 0, 2}, // 32768 vertices
        {70000, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vertices << " vertices");
        OvMesh3d mesh;
        AddStrip(mesh, c.vertices);
        for (size_t k = 0; k < c.extraFacets; ++k)
            mesh.AddFacet(OvFacet::Of(0, c.vertices - 1 - 2 * k, c.vertices - 3 - 2 * k));
        const std::string path = folder / "Body.3ds";
        // The object and node take the file's stem, "Body".
        ASSERT_TRUE(filer.WriteMesh(mesh, path));
        Loaded3ds file(lib3ds_file_load(path.c_str()));
        ASSERT_NE(file, nullptr);
        const std::vector<NodeFacts> nodes = TopNodes(file.get());
        ASSERT_EQ(nodes.size(), 1u);
        EXPECT_EQ(nodes[0].name, "Body");
        EXPECT_EQ(nodes[0].id, 1u);
        EXPECT_EQ(nodes[0].children, c.meshes);
        size_t meshes = 0, facets = 0;
        for (Lib3dsMesh* m = file->meshes; m != nullptr; m = m->next, ++meshes) {
            EXPECT_LE(m->faces, 32767u);
            EXPECT_LE(m->points, 32767u);
            facets += m->faces;
            char expected[16];
            std::snprintf(expected, sizeof expected, "Body%03zu", meshes + 1);
            // Parts are numbered from 001 in the order lib3ds lists the meshes; an unsplit object
            // keeps the plain name.
            EXPECT_EQ(std::string(m->name), c.meshes == 0 ? "Body" : expected);
        }
        EXPECT_EQ(meshes, std::max<size_t>(c.meshes, 1));
        EXPECT_EQ(facets, mesh.FacetCount());
        // Parts hang under node 1 with node id 0xFFFF.
        for (Lib3dsNode* child = file->nodes->childs; child != nullptr; child = child->next) {
            EXPECT_EQ(child->node_id, 0xFFFF);
            EXPECT_EQ(child->parent_id, 1);
        }
        EXPECT_EQ(AssimpCount(path, "Faces"), static_cast<long>(mesh.FacetCount()));
        EXPECT_EQ(AssimpCount(path, "Meshes"), static_cast<long>(std::max<size_t>(c.meshes, 1)));
        // assimp's root, the Body node and one node per part.
        EXPECT_EQ(AssimpCount(path, "Nodes"), static_cast<long>(2 + c.meshes));
        // 3dsdump indents a top node by two spaces and each child by four.
        std::vector<std::string> expectedNodes = {"  Body"};
        for (size_t i = 1; i <= c.meshes; ++i) {
            char part[32];
            std::snprintf(part, sizeof part, "    Body%03zu", i);
            expectedNodes.push_back(part);
        }
        EXPECT_EQ(DumpedNodes(path), expectedNodes);

        OvMeshModel back;
        ASSERT_TRUE(filer.ReadGroups(path, back));
        // Reading back gives one group per part and the same counts, so the split loses no facet
        // or vertex.
        EXPECT_EQ(back.groups.size(), std::max<size_t>(c.meshes, 1));
        EXPECT_EQ(back.mesh.FacetCount(), mesh.FacetCount());
        EXPECT_EQ(back.mesh.VertexCount(), mesh.VertexCount());
    }
}

TEST_F(OvMesh3dsFilerTest, AFailedSaveReturnsFalseAndKeepsTheEarlierFile)
{
    OvMesh3d mesh;
    AddTetrahedron(mesh);
    // A target inside a missing folder fails.
    EXPECT_FALSE(filer.WriteMesh(mesh, folder / "no/such/folder/x.3ds"));
    // A folder in the target's place cannot be replaced: the save fails and leaves
    // the folder and no temporary file behind.
    std::filesystem::create_directories(folder / "taken.3ds/inside");
    EXPECT_FALSE(filer.WriteMesh(mesh, folder / "taken.3ds"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.3ds/inside"));
    // The folder holds only taken.3ds afterwards: the failed save left no temporary file beside
    // it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), std::filesystem::directory_iterator()),
              1);
}

} // namespace
