// SPDX-License-Identifier: MIT
// The document with the program's own filers: what the user sees after an edit
// is what every format saves, checked by reading the files back with our
// readers and with assimp; a tool the user cancels changes nothing and says
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "CVelmoraDoc.h"
#include "OvFilerSource.h"
#include "OvIndependentReaders.h"
#include "OvMeshFilerRegistry.h"
#include "OvMeshFilerWithTool.h"
#include "OvMeshObjFiler.h"
#include "OvToolTestSupport.h"
#include "OvTestFolder.h"
#include "OvTestMeshes.h"
#include "OvViewerFakes.h"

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

TEST(DocumentFormatsTest, ADeletedGroupIsGoneFromEveryFormat)
{
    if (!std::filesystem::exists(kSpider))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    RegistryFilers filers;
    RecordingHost host;
    OvTestFolder temp;
    CVelmoraDoc doc {filers, &host};
    ASSERT_TRUE(doc.OnOpenDocument(kSpider));
    ASSERT_EQ(doc.m_model.mesh.FacetCount(), 1312u);
    ASSERT_EQ(doc.m_model.GroupMesh("Bein1Li")->FacetCount(), 98u);
    std::map<std::string, std::vector<OvTriangle3d>> others;
    for (const std::string& name : doc.m_model.GroupNames())
        if (name != "Bein1Li")
            others[name] = TrianglesOf(*doc.m_model.GroupMesh(name));

    doc.DeleteGroup("Bein1Li");
    EXPECT_EQ(doc.m_model.mesh.FacetCount(), 1214u);
    EXPECT_EQ(doc.m_model.groups.size(), others.size());
    for (const auto& [name, triangles] : others) {
        SCOPED_TRACE(name);
        ASSERT_NE(doc.m_model.GroupMesh(name), nullptr);
        const OvSubmesh3d& group = *doc.m_model.GroupMesh(name);
        EXPECT_TRUE(SameTriangles(TrianglesOf(group), triangles));
        // Its parent-to-local look-up follows the new numbers too.
        for (size_t local = 0; local < group.VertexCount(); ++local)
            ASSERT_EQ(group.LocalVertexOf(group.ParentVertex(local)), local);
    }

    // Formats that write the whole mesh and formats that write the groups.
    const struct
    {
        const char* extension;
        bool assimpReads;
    } formats[] = {{"stl", true}, {"off", true}, {"ply", true}, {"obj", true}, {"3ds", true}, {"3dm", false}};
    const bool assimp = OvProgramOnPath("assimp");
    for (const auto& format : formats) {
        SCOPED_TRACE(format.extension);
        const std::string path = temp / (std::string("spider.") + format.extension);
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

// The OBJ filer and a tool filer for "stp" whose tool is a slow script.
class SlowToolFilers : public IOvFilerSource
{
public:
    SlowToolFilers(const std::string& modulePath, OvMeshExternalToolReactor& reactor) : tool(modulePath, &obj, &reactor)
    {}
    std::vector<OvMeshFiler*> Filers() override { return {&obj, &tool}; }
    OvMeshFiler* FindByExtension(const std::string& extension) override
    {
        return extension == "obj" ? static_cast<OvMeshFiler*>(&obj) : extension == "stp" ? &tool : nullptr;
    }

private:
    class SlowFiler : public OvMeshFilerWithTool
    {
    public:
        SlowFiler(const std::string& modulePath, OvMeshObjFiler* objFiler, OvMeshExternalToolReactor* reactor)
            : OvMeshFilerWithTool(modulePath, objFiler, "FakeSlow", reactor)
        {
            description = "Slow solids";
            AddExtension("stp");
        }
    };

    OvMeshObjFiler obj;
    SlowFiler tool;
};

class DocumentToolCancelTest : public OvToolTreeTest
{};

TEST_F(DocumentToolCancelTest, ACancelledToolShowsNoMessageAndChangesNothing)
{
    // The tool writes half its output, shows that it runs, and waits.
    const std::string marker = folder / "tool.started";
    WriteTool("app/FakeSlow", "echo partial > \"$out\"\ntouch '" + marker + "'\nexec sleep 30\n");
    OvTestProgressView view(OvTestProgressView::Action::CancelWhenMarked, folder.path);
    auto reactor = MakeReactor(view);
    SlowToolFilers filers(modulePath, *reactor);
    RecordingHost host;
    CVelmoraDoc doc {filers, &host};
    const std::string shown =
        folder.Write("shown.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\ng left\nf 1 3 2\nf 1 2 4\ng right\nf 1 4 3\n");
    ASSERT_TRUE(doc.OnOpenDocument(shown));
    const std::string part = folder.Write("part.stp", "the user's part");
    host.Clear();

    // Open: the model on show stays.
    EXPECT_FALSE(doc.OnOpenDocument(part));
    reactor->WaitForCancelledRuns();
    EXPECT_EQ(doc.m_model.Name(), "shown");
    EXPECT_EQ(doc.m_model.GroupNames(), (std::vector<std::string> {"left", "right"}));
    EXPECT_EQ(doc.m_model.mesh.FacetCount(), 3u);

    // Save: the earlier file stays, and nothing is left beside it.
    view.RemoveMarkers();
    std::filesystem::remove(marker);
    EXPECT_FALSE(doc.OnSaveDocument(part));
    reactor->WaitForCancelledRuns();
    EXPECT_EQ(ReadFileBytes(part), "the user's part");

    EXPECT_TRUE(host.messages.empty());
    std::filesystem::remove(marker);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string> {"app", "part.stp", "shown.obj"}));
    ExpectCleanAfterRun();
}

} // namespace
