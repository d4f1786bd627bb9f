// SPDX-License-Identifier: MIT
// The document with the program's own filers: what the user sees after an edit
// is what every format saves, checked by reading the files back with our
// readers and with assimp.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "CVelmoraDoc.h"
#include "OvFilerSource.h"
#include "OvIndependentReaders.h"
#include "OvMeshFilerRegistry.h"
#include "OvViewerFakes.h"
#include "OvViewerTestSupport.h"

namespace {

const char* const kSpider = "/usr/share/assimp/models/OBJ/spider.obj";

class RegistryFilers : public IOvFilerSource
{
public:
    std::vector<OvMeshFiler*> Filers() override
    {
        std::vector<OvMeshFiler*> list;
        for (const auto& filer : registry.filers)
            list.push_back(filer.get());
        return list;
    }
    OvMeshFiler* FindByExtension(const std::string& extension) override { return registry.FindByExtension(extension); }

private:
    OvMeshFilerRegistry registry;
};

std::vector<OvTriangle3d> Triangles(const IOvMesh3d& mesh)
{
    std::vector<OvTriangle3d> triangles;
    for (size_t i = 0; i < mesh.FacetCount(); ++i)
        triangles.push_back(mesh.Triangle(i));
    return triangles;
}

bool SameTriangles(const std::vector<OvTriangle3d>& a, const std::vector<OvTriangle3d>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const OvTriangle3d& s, const OvTriangle3d& t) {
        return s.p[0] == t.p[0] && s.p[1] == t.p[1] && s.p[2] == t.p[2];
    });
}

TEST(DocumentFormatsTest, ADeletedGroupIsGoneFromEveryFormat)
{
    if (!std::filesystem::exists(kSpider))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    RegistryFilers filers;
    RecordingHost host;
    TempFolder temp;
    CVelmoraDoc doc {filers, &host};
    ASSERT_TRUE(doc.OnOpenDocument(kSpider));
    ASSERT_EQ(doc.m_model.mesh.FacetCount(), 1312u);
    ASSERT_EQ(doc.m_model.GroupMesh("Bein1Li")->FacetCount(), 98u);
    std::map<std::string, std::vector<OvTriangle3d>> others;
    for (const std::string& name : doc.m_model.GroupNames())
        if (name != "Bein1Li")
            others[name] = Triangles(*doc.m_model.GroupMesh(name));

    doc.DeleteGroup("Bein1Li");
    EXPECT_EQ(doc.m_model.mesh.FacetCount(), 1214u);
    EXPECT_EQ(doc.m_model.groups.size(), others.size());
    for (const auto& [name, triangles] : others) {
        SCOPED_TRACE(name);
        ASSERT_NE(doc.m_model.GroupMesh(name), nullptr);
        EXPECT_TRUE(SameTriangles(Triangles(*doc.m_model.GroupMesh(name)), triangles));
    }

    // Formats that write the whole mesh and formats that write the groups.
    const struct
    {
        const char* extension;
        bool assimpReads;
    } formats[] = {{"stl", true}, {"off", true}, {"ply", true}, {"obj", true}, {"3ds", true}, {"3dm", false}};
    const bool assimp = ToolExists("assimp");
    for (const auto& format : formats) {
        SCOPED_TRACE(format.extension);
        const std::string path = temp.Path(std::string("spider.") + format.extension);
        ASSERT_TRUE(doc.OnSaveDocument(path));
        OvMeshModel back;
        ASSERT_TRUE(filers.FindByExtension(format.extension)->Read(path, back));
        EXPECT_EQ(back.mesh.FacetCount(), 1214u);
        if (format.assimpReads && assimp) {
            EXPECT_EQ(RunAssimpInfo(path).faces, 1214);
        }
    }
    EXPECT_TRUE(host.messages.empty());
}

} // namespace
