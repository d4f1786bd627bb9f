// SPDX-License-Identifier: MIT
// The document with the program's own filers: what the user sees after an edit
// (a group deleted, facets inverted or unified) is what every format saves,
// checked by reading the files back with our readers, assimp and admesh; a
// tool the user cancels changes nothing and says nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "CVelmoraDoc.h"
#include "OvFilerSource.h"
#include "OvIndependentReaders.h"
#include "OvMeshFilerRegistry.h"
#include "OvMeshFilerWithTool.h"
#include "OvMeshObjFiler.h"
#include "OvNeedReader.h"
#include "OvToolTestSupport.h"
#include "OvTestFolder.h"
#include "OvTestMeshes.h"
#include "OvViewerFakes.h"

namespace {

const char* const kSpider = "/usr/share/assimp/models/OBJ/spider.obj";

// The registry's filers, STL and PLY written in the binary or the text layout;
// with a build of Brenthal, the solid formats go through it, found beside a
// program in its folder as the installed viewer finds it.
class RegistryFilers : public IOvFilerSource
{
public:
    bool binary = true;

    RegistryFilers()
    {
        registry.SetQuestionHandler([this](const std::string&) { return binary; });
    }
    std::vector<OvMeshFiler*> Filers() override
    {
        std::vector<OvMeshFiler*> list;
        for (const auto& filer : registry.filers)
            list.push_back(filer.get());
        return list;
    }
    OvMeshFiler* FindByExtension(const std::string& extension) override
    {
#ifdef OV_TEST_BRENTHAL
        for (OvMeshFiler* solids :
             {static_cast<OvMeshFiler*>(&step), static_cast<OvMeshFiler*>(&brep), static_cast<OvMeshFiler*>(&iges)})
            for (const std::string& own : solids->extensions)
                if (own == extension)
                    return solids;
#endif
        return registry.FindByExtension(extension);
    }

private:
    OvMeshFilerRegistry registry;
#ifdef OV_TEST_BRENTHAL
    const std::string modulePath = (std::filesystem::path(OV_TEST_BRENTHAL).parent_path() / "Velmora").string();
    OvMeshObjFiler obj;
    OvMeshExternalToolAsyncReactor reactor;
    OvMeshStepFiler step {modulePath, &obj, &reactor};
    OvMeshBrepFiler brep {modulePath, &obj, &reactor};
    OvMeshIgesFiler iges {modulePath, &obj, &reactor};
#endif
};

// spider.obj with the faces of "Kopf" also in a group "Schaedel" of their own
// and, when turned, every fifth face of "HLeib01" turned over.
std::string WriteSpiderVariant(const std::string& path, bool turned)
{
    std::ifstream in(kSpider);
    std::string text, line, group;
    size_t faces = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("g ", 0) == 0) {
            group = line.substr(2);
            if (group == "Kopf")
                line += " Schaedel";
        }
        if (turned && group == "HLeib01" && line.rfind("f ", 0) == 0 && faces++ % 5 == 0) {
            std::istringstream words(line.substr(2));
            std::vector<std::string> corners {std::istream_iterator<std::string>(words), {}};
            line = "f";
            for (auto corner = corners.rbegin(); corner != corners.rend(); ++corner)
                line += " " + *corner;
        }
        text += line + "\n";
    }
    WriteFileBytes(path, text);
    return path;
}

// Signed volumes as the view shows the model: each group's, and the whole
// model's, every facet that a group holds taken once as that group shows it.
struct ShownVolumes
{
    std::map<std::string, double> groups;
    double whole = 0.0;
};

ShownVolumes VolumesShown(const OvMeshModel& model)
{
    ShownVolumes shown;
    std::vector<bool> taken(model.mesh.FacetCount(), false);
    OvMesh3d whole;
    for (const std::string& name : model.GroupNames()) {
        const OvSubmesh3d& group = *model.GroupMesh(name);
        shown.groups[name] = SignedVolume(group);
        for (size_t i = 0; i < group.FacetCount(); ++i)
            if (!taken[group.ParentFacet(i)]) {
                taken[group.ParentFacet(i)] = true;
                whole.AddTriangle(group.Triangle(i));
            }
    }
    shown.whole = model.groups.empty() ? SignedVolume(model.mesh) : SignedVolume(whole);
    return shown;
}

TEST(DocumentFormatsTest, ADeletedGroupIsGoneFromEveryFormat)
{
    OV_NEED_READER(std::filesystem::exists(kSpider), "assimp-testmodels");
    OV_NEED_READER(OvProgramOnPath("assimp"), "assimp (assimp-utils)");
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
    for (const auto& format : formats) {
        SCOPED_TRACE(format.extension);
        const std::string path = temp / (std::string("spider.") + format.extension);
        ASSERT_TRUE(doc.OnSaveDocument(path));
        OvMeshModel back;
        ASSERT_TRUE(filers.FindByExtension(format.extension)->Read(path, back));
        EXPECT_EQ(back.mesh.FacetCount(), 1214u);
        if (format.assimpReads) {
            EXPECT_EQ(RunAssimpInfo(path).faces, 1214);
        }
    }
    EXPECT_TRUE(host.messages.empty());
}

// A volume written with the precision of a text format.
void ExpectVolume(double actual, double expected, const char* what)
{
    EXPECT_NEAR(actual, expected, 1e-4 * std::abs(expected) + 0.5) << what;
}

double Sum(const std::map<std::string, double>& volumes)
{
    double sum = 0.0;
    for (const auto& [name, volume] : volumes)
        sum += volume;
    return sum;
}

TEST(DocumentFormatsTest, EveryFormatSavesTheOrientationsTheViewShows)
{
    if (!std::filesystem::exists(kSpider))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    OvTestFolder temp;
    RegistryFilers filers;
    RecordingHost host;
    CVelmoraDoc doc {filers, &host};
    ASSERT_TRUE(doc.OnOpenDocument(WriteSpiderVariant(temp / "plain.obj", false)));
    const double plainAbdomen = VolumesShown(doc.m_model).groups.at("HLeib01");
    const std::string turned = WriteSpiderVariant(temp / "spider.obj", true);

    enum class Edit
    {
        kInvert,
        kUnify
    };
    const struct
    {
        const char* name;
        Edit edit;
        const char* group; // null: the whole model
        size_t flipped;
    } cases[] = {
        {"invert the whole model", Edit::kInvert, nullptr, 0},
        {"invert a group whose faces sit in another", Edit::kInvert, "Kopf", 0},
        {"unify the whole model", Edit::kUnify, nullptr, 20},
        {"unify a group", Edit::kUnify, "HLeib01", 16},
    };
    const struct
    {
        const char* extension;
        bool binary;
        size_t nameBytes; // our reader gives the groups back named by so many bytes of their names
    } formats[] = {
        {"sat", true, 0},
        {"stl", true, 0},
        {"stl", false, 0},
        {"iv", true, 0},
        {"off", true, 0},
        {"3ds", true, 8},
        {"ply", true, 0},
        {"ply", false, 0},
        {"wrl", true, 0},
        {"3dm", true, std::string::npos},
        {"obj", true, std::string::npos},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(doc.OnOpenDocument(turned));
        const ShownVolumes opened = VolumesShown(doc.m_model);
        doc.m_bWholeModel = c.group == nullptr;
        doc.m_strSelectedGroup = c.group ? c.group : "";
        host.Clear();
        if (c.edit == Edit::kInvert)
            doc.OnEditInvertFacets();
        else
            doc.OnEditUnifyNormals();
        const std::string flipped = "info: " + std::to_string(c.flipped) + " face(s) successfully flipped.";
        EXPECT_EQ(host.messages,
                  c.edit == Edit::kUnify ? std::vector<std::string> {flipped} : std::vector<std::string> {});

        // What the view shows: Kopf's faces are Schaedel's too, and the whole
        // model is every group's faces once.
        const ShownVolumes shown = VolumesShown(doc.m_model);
        EXPECT_DOUBLE_EQ(shown.groups.at("Schaedel"), shown.groups.at("Kopf"));
        ExpectVolume(shown.whole, Sum(shown.groups) - shown.groups.at("Schaedel"), "whole");
        for (const auto& [name, volume] : opened.groups) {
            SCOPED_TRACE(name);
            const bool inverted = c.edit == Edit::kInvert &&
                (!c.group || name == c.group || (std::string(c.group) == "Kopf" && name == "Schaedel"));
            if (c.edit == Edit::kInvert) {
                EXPECT_DOUBLE_EQ(shown.groups.at(name), inverted ? -volume : volume);
            } else if (name == "HLeib01") {
                EXPECT_NEAR(shown.groups.at(name), plainAbdomen, 1e-6 * plainAbdomen);
            }
        }
        // The whole mesh itself, as STL and the other formats of one mesh save it.
        ExpectVolume(SignedVolume(doc.m_model.mesh), shown.whole, "the whole mesh");

        for (const auto& format : formats) {
            SCOPED_TRACE(std::string(format.extension) + (format.binary ? "" : " text"));
            filers.binary = format.binary;
            const std::string path =
                temp / (std::string("saved") + (format.binary ? "" : "-text") + "." + format.extension);
            ASSERT_TRUE(doc.OnSaveDocument(path));
            OvMeshFiler& filer = *filers.FindByExtension(format.extension);
            if (!filer.canRead)
                continue;
            OvMeshModel back;
            ASSERT_TRUE(filer.Read(path, back));
            // A format of groups writes a face once per group that holds it.
            ExpectVolume(SignedVolume(back.mesh), filer.supportsGroups ? Sum(shown.groups) : shown.whole,
                         "the file's whole");
            for (const auto& [name, volume] : shown.groups) {
                if (format.nameBytes == 0)
                    break;
                const OvSubmesh3d* group = back.GroupMesh(name.substr(0, format.nameBytes));
                if (group) {
                    ExpectVolume(SignedVolume(*group), volume, name.c_str());
                } else {
                    ADD_FAILURE() << "no group " << name;
                }
            }
        }
        // Shells split from the whole mesh show the same orientations.
        doc.OnEditSplitShells();
        ExpectVolume(VolumesShown(doc.m_model).whole, shown.whole, "the shells");
    }
}

#ifdef OV_TEST_BRENTHAL
TEST(DocumentFormatsTest, ASolidOpenedThroughBrenthalIsSavedInverted)
{
    // Two boxes saved as STEP and opened from it, then inverted.
    OvTestFolder temp;
    OvMeshModel boxes;
    AddGroupTriangles(boxes, "boxes", CubeTriangles({0, 0, 0}, 1));
    AddGroupTriangles(boxes, "boxes", CubeTriangles({3, 0, 0}, 2));
    OvMeshObjFiler obj;
    ASSERT_TRUE(obj.WriteGroups(boxes, temp / "boxes.obj"));
    RegistryFilers filers;
    RecordingHost host;
    CVelmoraDoc doc {filers, &host};
    ASSERT_TRUE(doc.OnOpenDocument(temp / "boxes.obj"));
    ASSERT_TRUE(doc.OnSaveDocument(temp / "boxes.stp"));
    ASSERT_TRUE(doc.OnOpenDocument(temp / "boxes.stp"));
    ASSERT_EQ(doc.m_model.mesh.FacetCount(), 24u);
    ASSERT_FALSE(doc.m_model.groups.empty());
    EXPECT_NEAR(VolumesShown(doc.m_model).whole, 9.0, 1e-4);

    doc.OnEditInvertFacets();
    EXPECT_NEAR(VolumesShown(doc.m_model).whole, -9.0, 1e-4);
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        filers.binary = binary;
        const std::string path = temp / (binary ? "boxes.stl" : "boxes-text.stl");
        ASSERT_TRUE(doc.OnSaveDocument(path));
        OvMeshModel back;
        ASSERT_TRUE(filers.FindByExtension("stl")->Read(path, back));
        EXPECT_NEAR(SignedVolume(back.mesh), -9.0, 1e-4);
        if (OvProgramOnPath("admesh")) {
            const OvAdmeshReport report = RunAdmesh(path);
            ASSERT_TRUE(report.ran);
            EXPECT_EQ(report.backwardsEdges, 0);
            EXPECT_NEAR(report.volume, -9.0, 1e-3);
        }
    }
    EXPECT_TRUE(host.messages.empty());
}
#endif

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
