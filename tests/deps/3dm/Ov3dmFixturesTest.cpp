// SPDX-License-Identifier: MIT
// The real files, and agreement with the independent reader.
#include <gtest/gtest.h>

#include "Ov3dmModel.h"
#include "Ov3dmTestSupport.h"

namespace {

using namespace ov3dmtest;

// Compares our reading of each file with rhino3dm's: layer names, objects
// (rhino3dm also lists lights, which are no objects of the object table), each
// object's layer index, and each mesh's vertex, face and quad counts.
void ExpectAgreement(const std::vector<std::string>& files)
{
    // An empty list would make every check below pass vacuously.
    ASSERT_FALSE(files.empty());
    const std::map<std::string, RhinoFile> rhino = RhinoSummary(files);
    // rhino3dm must report on every file asked for, one entry per path.
    ASSERT_EQ(rhino.size(), files.size());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const RhinoFile& theirs = rhino.at(file);
        ASSERT_TRUE(theirs.readable);
        Ov3dmModel ours;
        ASSERT_NO_THROW(ours.ReadFile(file));
        ASSERT_EQ(ours.layers.size(), theirs.layers.size());
        for (size_t i = 0; i < ours.layers.size(); ++i)
            EXPECT_EQ(ours.layers[i].name, theirs.layers[i].name);
        // rhino3dm's lights are dropped so that the remaining entries line up index by index with
        // our object table.
        std::vector<RhinoObject> objects;
        for (const RhinoObject& o : theirs.objects)
            if (o.type != "Light")
                objects.push_back(o);
        ASSERT_EQ(ours.objects.size(), objects.size());
        for (size_t i = 0; i < objects.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(ours.objects[i].layerIndex, objects[i].layer);
            const auto* mesh = dynamic_cast<const Ov3dmMesh*>(ours.objects[i].geometry.get());
            // Our geometry must be a mesh exactly when rhino3dm calls the object a "Mesh".
            EXPECT_EQ(mesh != nullptr, objects[i].type == "Mesh");
            if (!mesh)
                continue;
            // Quads are counted through IsQuad, so a triangle face is counted only in faces.
            size_t quads = 0;
            for (const Ov3dmMeshFace& f : mesh->faces)
                quads += f.IsQuad() ? 1 : 0;
            EXPECT_EQ(mesh->vertices.size(), objects[i].vertices);
            EXPECT_EQ(mesh->faces.size(), objects[i].faces);
            EXPECT_EQ(quads, objects[i].quads);
        }
    }
}

TEST(Ov3dmRealFiles, EveryFileReads)
{
    const std::vector<std::string> files = FixtureFiles();
    // The count pins the fixture set, so a missing directory fails here with a message rather than
    // by reading nothing.
    ASSERT_EQ(files.size(), 146u) << "the real files are expected in " << FixturesDir();
    std::map<int, int> versions;
    for (const std::string& file : files) {
        Ov3dmModel model;
        // EXPECT rather than ASSERT, so the loop goes on and every file is tallied, even one that
        // throws.
        EXPECT_NO_THROW(model.ReadFile(file)) << file;
        ++versions[model.archiveVersion];
    }
    // Archive versions run 1 to 4 and then 50, 60, 70 and 80, and the counts add up to all 146
    // files.
    const std::map<int, int> expected = {{1, 26}, {2, 33}, {3, 34}, {4, 10}, {50, 17}, {60, 11}, {70, 12}, {80, 3}};
    EXPECT_EQ(versions, expected);
}

TEST(Ov3dmRealFiles, AgreeWithRhino3dm)
{
    ExpectAgreement(FixtureFiles());
}

// Files rhino3dm writes in every archive version from 2 to 8 (meshes, a NURBS
// surface, box and sphere b-reps, extrusions).
TEST(Ov3dmRhino3dmFiles, AgreeWithRhino3dm)
{
    OvTestFolder dir;
    // The probe writes files named rh_v2.3dm to rh_v8.3dm into the folder.
    RunProbe({"write", dir.path});
    std::vector<std::string> files;
    for (int version = 2; version <= 8; ++version)
        files.push_back(dir / ("rh_v" + std::to_string(version) + ".3dm"));
    ExpectAgreement(files);
    for (const std::string& file : files) {
        Ov3dmModel model;
        // No guard is needed here, since ExpectAgreement has already read each file without a
        // throw.
        model.ReadFile(file);
        SCOPED_TRACE(file);
        int surfaces = 0, breps = 0, extrusions = 0;
        for (const Ov3dmObject& o : model.objects) {
            surfaces += dynamic_cast<const Ov3dmNurbsSurface*>(o.geometry.get()) ? 1 : 0;
            extrusions += dynamic_cast<const Ov3dmExtrusion*>(o.geometry.get()) ? 1 : 0;
            if (const auto* b = dynamic_cast<const Ov3dmBrep*>(o.geometry.get())) {
                ++breps;
                for (size_t f = 0; f < b->faceSurface.size(); ++f)
                    EXPECT_NE(b->FaceSurface(f), nullptr);
            }
        }
        EXPECT_EQ(surfaces, 1);
        EXPECT_EQ(breps, 2);
        // An extrusion is expected only from archive version 50 onwards; earlier files must hold
        // none.
        EXPECT_EQ(extrusions, model.archiveVersion >= 50 ? 1 : 0);
    }
}

} // namespace
