// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "OvMeshFilerRegistry.h"
#include "OvMeshStlFiler.h"
#include "OvFormatsTestSupport.h"

namespace {

// One expected registry entry: the dialog label, the extensions in their expected order, and the
// three capability flags, each compared field by field with a registered filer.
struct FilerRow
{
    const char* description;
    std::vector<std::string> extensions;
    bool canRead, canWrite, supportsGroups;
};

// Every format in dialog order. Formats whose filers are not part of this
// build are simply absent from the registry; those present keep this order.
const std::vector<FilerRow> kFormatTable = {
    {"Standard ACIS Text", {"sat"}, false, true, false},
    {"Lithography", {"stl"}, true, true, false},
    {"Inventor", {"iv"}, false, true, true},
    {"Object File Format", {"off"}, true, true, false},
    {"3D-Studio File Format", {"3ds"}, true, true, true},
    {"Stanford Polygon", {"ply"}, true, true, false},
    {"Virtual Reality", {"wrl", "vrml"}, false, true, true},
    {"Rhinoceros 3D", {"3dm"}, true, true, true},
    {"Google SketchUp", {"skp"}, true, true, true},
    {"STandardized Exchange of Product", {"stp", "step"}, true, true, true},
    {"Boundary Representation", {"brep"}, true, true, true},
    {"Initial Graphics Exchange Specification", {"igs", "iges"}, true, true, true},
    {"Alias Wavefront Object", {"obj"}, true, true, true},
};

// The formats this branch builds; each must be registered.
const char* const kBuiltHere[] = {"Standard ACIS Text",
                                  "Lithography",
                                  "Inventor",
                                  "Object File Format",
                                  "3D-Studio File Format",
                                  "Stanford Polygon",
                                  "Virtual Reality",
                                  "Rhinoceros 3D",
                                  "Google SketchUp",
                                  "STandardized Exchange of Product",
                                  "Boundary Representation",
                                  "Initial Graphics Exchange Specification",
                                  "Alias Wavefront Object"};

// The registry may hold only some of the table's formats, but those it holds must follow table
// order; the second loop then requires every name in kBuiltHere to be present.
TEST(OvMeshFilerRegistry, ListFollowsTheFormatTable)
{
    const OvMeshFilerRegistry registry;
    size_t row = 0;
    for (const auto& filer : registry.filers) {
        // The row index only moves forward, so a filer listed before its table predecessor runs
        // the index off the end. Example: if the registry lists stl and then sat, the search for
        // sat starts at row 1, never matches, and row reaches 13.
        while (row < kFormatTable.size() && filer->description != kFormatTable[row].description)
            ++row;
        // This must be an ASSERT, because the next line indexes kFormatTable with row.
        ASSERT_LT(row, kFormatTable.size()) << filer->description << " is out of order or unknown";
        const FilerRow& expected = kFormatTable[row];
        SCOPED_TRACE(expected.description);
        EXPECT_EQ(filer->extensions, expected.extensions);
        EXPECT_EQ(filer->canRead, expected.canRead);
        EXPECT_EQ(filer->canWrite, expected.canWrite);
        EXPECT_EQ(filer->supportsGroups, expected.supportsGroups);
    }
    for (const char* description : kBuiltHere) {
        bool found = false;
        for (const auto& filer : registry.filers)
            found = found || filer->description == description;
        EXPECT_TRUE(found) << description;
    }
}

TEST(OvMeshFilerRegistry, FindByExtensionIgnoresCaseAndNeedsTheWholeExtension)
{
    const OvMeshFilerRegistry registry;
    // Both filers are looked up first so the case table below can compare pointers rather than
    // descriptions.
    const OvMeshFiler* stl = registry.FindByExtension("stl");
    const OvMeshFiler* vrml = registry.FindByExtension("wrl");
    ASSERT_NE(stl, nullptr);
    ASSERT_NE(vrml, nullptr);
    EXPECT_EQ(stl->description, "Lithography");
    EXPECT_EQ(vrml->description, "Virtual Reality");
    struct Case
    {
        const char* extension;
        const OvMeshFiler* filer;
    };
    // Lookup ignores case and maps both "wrl" and "vrml" to one filer. An empty string, a trailing
    // space, a prefix such as "st", and any dot before or after the extension all give nullptr, so
    // callers must pass the bare extension.
    const Case cases[] = {
        {"STL", stl},     {"Stl", stl},  {"stl", stl},      {"WRL", vrml},   {"vrml", vrml},    {"VrMl", vrml},
        {"txt", nullptr}, {"", nullptr}, {"obj ", nullptr}, {"st", nullptr}, {"stl.", nullptr}, {".stl", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.extension + "'");
        EXPECT_EQ(registry.FindByExtension(c.extension), c.filer);
    }
    // Every extension of every registered filer leads back to that filer.
    for (const auto& filer : registry.filers)
        for (const std::string& extension : filer->extensions)
            EXPECT_EQ(registry.FindByExtension(extension), filer.get()) << extension;
}

TEST(OvMeshFilerRegistry, InstanceIsOneRegistry)
{
    // Instance hands out a reference; equal addresses on two calls show the same object is
    // returned each time.
    OvMeshFilerRegistry& first = OvMeshFilerRegistry::Instance();
    EXPECT_EQ(&first, &OvMeshFilerRegistry::Instance());
    EXPECT_FALSE(first.filers.empty());
}

TEST(OvMeshFilerRegistry, FileFiltersListReadersOrWritersInOrder)
{
    const OvMeshFilerRegistry registry;
    for (const bool forReading : {true, false}) {
        SCOPED_TRACE(forReading ? "import" : "export");
        // Index 0 is the combined "All known formats" entry, and the per-filer entries start at
        // index 1, which is why next starts at 1.
        const std::vector<OvFileFilter> filters = registry.FileFilters(forReading);
        std::string all;
        size_t next = 1;
        for (const auto& filer : registry.filers) {
            if (!(forReading ? filer->canRead : filer->canWrite))
                continue;
            std::string patterns;
            for (const std::string& extension : filer->extensions)
                patterns += (patterns.empty() ? "*." : ";*.") + extension;
            ASSERT_LT(next, filters.size());
            EXPECT_EQ(filters[next].label, filer->description + " (" + patterns + ")");
            EXPECT_EQ(filters[next].patterns, patterns);
            all += (all.empty() ? "" : ";") + patterns;
            ++next;
        }
        // After the loop, next is one more than the number of matching filers, so this equality
        // rules out extra filter entries.
        EXPECT_EQ(filters.size(), next);
        EXPECT_EQ(filters[0].label, "All known formats (" + all + ")");
        EXPECT_EQ(filters[0].patterns, all);
    }
    // Write-only formats are offered for export only.
    const auto imports = registry.FileFilters(true);
    const auto exports = registry.FileFilters(false);
    // The table marks iv and wrl as write-only, so they are absent from the import list; wrl with
    // both patterns still appears for export.
    EXPECT_EQ(imports[0].patterns.find("*.wrl"), std::string::npos);
    EXPECT_EQ(imports[0].patterns.find("*.iv"), std::string::npos);
    EXPECT_NE(exports[0].patterns.find("*.wrl;*.vrml"), std::string::npos);
    EXPECT_NE(imports[0].patterns.find("*.stl"), std::string::npos);
}

// Each test gets its own OvTestFolder, so counting directory entries there sees only the files
// this test made.
class OvMeshFilerRegistryWriteTest : public testing::Test
{
protected:
    OvTestFolder folder;
};

TEST_F(OvMeshFilerRegistryWriteTest, AFailedWriteLeavesTheEarlierFile)
{
    OvMeshFilerRegistry registry;
    // The test relies on WriteMesh throwing std::runtime_error for this mesh.
    OvFailingMesh mesh(2);
    AddTetrahedron(mesh);
    OvMeshModel model;
    AddTetrahedron(model.mesh);
    // Facets 0 and 1 go to group "a" and facets 2 and 3 to group "b", so writers that keep groups
    // get two non-empty groups.
    for (size_t i = 0; i < 4; ++i)
        model.Group(i < 2 ? "a" : "b")->AddParentFacet(i);
    // These cover both write-only formats (sat, iv, wrl) and read-write ones (stl, off).
    for (const char* extension : {"sat", "stl", "iv", "off", "wrl"}) {
        SCOPED_TRACE(extension);
        OvMeshFiler* filer = registry.FindByExtension(extension);
        ASSERT_NE(filer, nullptr);
        const std::string path = folder / (std::string("keep.") + extension);
        WriteFileBytes(path, "earlier content");
        EXPECT_THROW(filer->WriteMesh(mesh, path), std::runtime_error);
        EXPECT_EQ(ReadFileBytes(path), "earlier content");
        // Exactly one entry must remain, so the failed write may leave no temporary or partial
        // file beside the target.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1);
        std::filesystem::remove(path);
        // A whole write replaces the file.
        if (filer->supportsGroups)
            EXPECT_TRUE(filer->WriteGroups(model, path));
        else
            EXPECT_TRUE(filer->WriteMesh(model.mesh, path));
        EXPECT_GT(ReadFileBytes(path).size(), 0u);
        std::filesystem::remove(path);
    }
}

class OvMeshFilerRegistryQuestionTest : public testing::Test
{
protected:
    OvTestFolder folder;
};

TEST_F(OvMeshFilerRegistryQuestionTest, StlWriteAsksTheRegistrysHandler)
{
    OvMeshFilerRegistry registry;
    OvMesh3d mesh;
    AddTetrahedron(mesh);
    OvMeshFiler* stl = registry.FindByExtension("stl");
    ASSERT_NE(stl, nullptr);

    // No handler yet: binary.
    ASSERT_TRUE(stl->WriteMesh(mesh, folder / "default.stl"));
    // A binary STL has an 84-byte header and count, plus 50 bytes per triangle; a tetrahedron has
    // 4 triangles, so 84 + 200 = 284.
    EXPECT_EQ(ReadFileBytes(folder / "default.stl").size(), 84u + 50u * 4u);

    std::vector<std::string> asked;
    // The handler records each question and answers false; the STL writer must then ask exactly
    // once and write text instead of binary.
    registry.SetQuestionHandler([&](const std::string& question) {
        asked.push_back(question);
        return false;
    });
    ASSERT_TRUE(stl->WriteMesh(mesh, folder / "text.stl"));
    EXPECT_EQ(asked, std::vector<std::string> {"Create a binary STL file?"});
    // rfind with position 0 returns 0 only when the file starts with the prefix.
    EXPECT_EQ(ReadFileBytes(folder / "text.stl").rfind("solid\r\n", 0), 0u);
}

} // namespace
