// SPDX-License-Identifier: MIT
// What saving does to the user's files, format by format through the registry:
// a file the user may not write is refused and kept, and a link stays a link.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "OvFormatsTestSupport.h"
#include "OvMeshFilerRegistry.h"
#include "OvMeshFilerWithTool.h"
#include "OvInChild.h"
#include "OvTestFolder.h"
#include "OvTestMeshes.h"

namespace {

namespace fs = std::filesystem;

const std::string kEarlier = "earlier content\n";

// Writes the model as the document does: its groups when the filer knows groups.
bool WriteModel(OvMeshFiler& filer, const OvMeshModel& model, const std::string& path)
{
    return !model.groups.empty() && filer.supportsGroups ? filer.WriteGroups(model, path)
                                                         : filer.WriteMesh(model.mesh, path);
}

// The main extension of every filer that writes by itself (not through a tool).
std::vector<std::string> OwnWriters()
{
    const OvMeshFilerRegistry registry;
    std::vector<std::string> extensions;
    for (const auto& filer : registry.filers)
        if (filer->canWrite && dynamic_cast<const OvMeshFilerWithTool*>(filer.get()) == nullptr)
            extensions.push_back(filer->extensions.front());
    return extensions;
}

class OvSaveRoadTest : public testing::TestWithParam<std::string>
{};

// As an ordinary user: a read-only file, directly or behind a link, is refused
// with the writer's message, whatever the folder allows, and kept byte for byte.
TEST_P(OvSaveRoadTest, ReadOnlyTargetIsRefusedAndKept)
{
    const std::string extension = GetParam();
    for (const bool throughLink : {false, true}) {
        SCOPED_TRACE(throughLink ? "through a link" : "directly");
        OvTestFolder folder;
        chmod(folder.path.c_str(), 0777);
        const std::string real = folder / ("real." + extension);
        WriteFileBytes(real, kEarlier);
        chmod(real.c_str(), 0444);
        const std::string target = throughLink ? folder / ("link." + extension) : real;
        if (throughLink) {
            ASSERT_EQ(symlink(real.c_str(), target.c_str()), 0);
        }
        const std::vector<std::string> before = folder.Entries();

        OvChildConditions nobody;
        nobody.asNobody = true;
        const std::string outcome = RunInChild(nobody, [&] {
            OvMeshFilerRegistry registry;
            OvMeshModel model;
            AddTetrahedron(model.mesh);
            try {
                return std::string(WriteModel(*registry.FindByExtension(extension), model, target) ? "written"
                                                                                                   : "false");
            } catch (const OvMeshFilerException& error) {
                return "refused: " + error.ErrorMessage();
            } catch (const std::runtime_error& error) {
                return std::string("refused: ") + error.what();
            }
        });
        // A library that only reports failure by its result (3DS) says false.
        EXPECT_TRUE(outcome.rfind("refused: ", 0) == 0 || outcome == "false") << outcome;
        EXPECT_EQ(ReadFileBytes(real), kEarlier);
        EXPECT_EQ(folder.Entries(), before);
    }
}

// A link stays a link; the file it names gets the new content and keeps its mode.
TEST_P(OvSaveRoadTest, LinkStaysAndItsFileIsReplaced)
{
    const std::string extension = GetParam();
    OvTestFolder folder;
    fs::create_directory(folder / "data");
    const std::string real = folder / ("data/real." + extension);
    WriteFileBytes(real, kEarlier);
    chmod(real.c_str(), 0640);
    const std::string link = folder / ("link." + extension);
    ASSERT_EQ(symlink(("data/real." + extension).c_str(), link.c_str()), 0);

    OvMeshFilerRegistry registry;
    OvMeshModel model;
    AddTetrahedron(model.mesh);
    EXPECT_TRUE(WriteModel(*registry.FindByExtension(extension), model, link));

    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    const std::string written = ReadFileBytes(real);
    EXPECT_NE(written, kEarlier);
    EXPECT_GT(written.size(), 0u);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string> {"data", "link." + extension}));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "data"), fs::directory_iterator()), 1);
}

// Another user's link in a sticky folder everyone may write (as /tmp), which
// points at a file only the saver may write: the save is refused with the
// writer's message and nothing changes. The folder is root's, the saver uid
// 4242, the link's owner uid 65534.
TEST_P(OvSaveRoadTest, LinkPlantedInStickyFolderIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "acting as three users needs root";
    const std::string extension = GetParam();
    constexpr uid_t kSaver = 4242;
    OvTestFolder folder;
    chmod(folder.path.c_str(), 0755);
    const std::string shared = folder / "shared", home = folder / "home";
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    const std::string own = home + "/model." + extension;
    WriteFileBytes(own, kEarlier);
    ASSERT_EQ(chown(home.c_str(), kSaver, kSaver), 0);
    ASSERT_EQ(chown(own.c_str(), kSaver, kSaver), 0);
    const std::string target = shared + "/out." + extension;
    OvChildConditions nobody, saver;
    nobody.asNobody = true;
    saver.asUser = kSaver;
    ASSERT_EQ(RunInChild(nobody, [&] { return std::to_string(symlink(own.c_str(), target.c_str())); }), "0");

    const std::string outcome = RunInChild(saver, [&] {
        OvMeshFilerRegistry registry;
        OvMeshModel model;
        AddTetrahedron(model.mesh);
        try {
            return std::string(WriteModel(*registry.FindByExtension(extension), model, target) ? "written" : "false");
        } catch (const OvMeshFilerException& error) {
            return "refused: " + error.ErrorMessage();
        } catch (const std::runtime_error& error) {
            return std::string("refused: ") + error.what();
        }
    });
    // A library that only reports failure by its result (3DS) says false.
    EXPECT_TRUE(outcome == "refused: Can not write to file." || outcome == "false") << outcome;
    EXPECT_EQ(ReadFileBytes(own), kEarlier);
    EXPECT_EQ(std::distance(fs::directory_iterator(home), fs::directory_iterator()), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Writers, OvSaveRoadTest, testing::ValuesIn(OwnWriters()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
