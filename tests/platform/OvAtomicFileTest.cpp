// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "OvAtomicFile.h"
#include "OvInChild.h"
#include "OvTestFolder.h"

namespace {

namespace fs = std::filesystem;

const std::string kEarlier = "earlier content\n";

// What one write through the atomic file gave, as the child reports it.
struct WriteOutcome
{
    bool ok = false;
    int error = 0;
};

WriteOutcome WriteInChild(const std::string& target, const std::string& payload, OvChildConditions conditions)
{
    const std::string text = RunInChild(conditions, [&] {
        OvAtomicFile file;
        const bool ok = file.Create(target) && file.Write(payload.data(), payload.size()) && file.Commit();
        return std::string(ok ? "1 " : "0 ") + std::to_string(file.errorNumber);
    });
    WriteOutcome outcome;
    outcome.ok = text.rfind("1 ", 0) == 0;
    outcome.error = text.size() > 2 ? std::atoi(text.c_str() + 2) : -1;
    return outcome;
}

mode_t ModeOf(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

bool IsLink(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::vector<std::string> NamesIn(const std::string& path)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct ReplaceCase
{
    const char* name;
    // Prepares the folder and returns the path to write to.
    std::function<std::string(const OvTestFolder&)> prepare;
    OvChildConditions conditions;
    std::string payload;
    bool succeeds;
    int error; // expected errorNumber on failure
    // Where the new bytes must be on success, and the earlier ones on failure
    // (empty: nothing to compare); the file written (or kept) is checked there.
    const char* dataAt;
    mode_t mode; // of dataAt afterwards; 0 = not checked
    std::vector<std::string> entries; // the folder afterwards: no temporary file
    std::vector<const char*> links; // names that must still be symbolic links
};

std::string Earlier(const OvTestFolder& folder, const std::string& name, mode_t mode)
{
    std::string path = folder / name;
    WriteFileBytes(path, kEarlier);
    chmod(path.c_str(), mode);
    return path;
}

std::vector<ReplaceCase> ReplaceCases()
{
    const std::string small = "new content\n";
    const std::string large(300 * 1024, 'x'); // more than the write buffer
    OvChildConditions root;
    OvChildConditions nobody;
    nobody.asNobody = true;
    OvChildConditions fullDisk;
    fullDisk.fileSizeLimit = 100;
    return {
        {"NewFile",
         [](const OvTestFolder& f) { return f / "new.txt"; },
         root,
         small,
         true,
         0,
         "new.txt",
         0644,
         {"new.txt"},
         {}},
        {"ExistingKeepsItsMode",
         [](const OvTestFolder& f) { return Earlier(f, "a.txt", 0640); },
         root,
         small,
         true,
         0,
         "a.txt",
         0640,
         {"a.txt"},
         {}},
        {"ReadOnlyAsRootIsWritten",
         [](const OvTestFolder& f) { return Earlier(f, "a.txt", 0444); },
         root,
         small,
         true,
         0,
         "a.txt",
         0444,
         {"a.txt"},
         {}},
        {"ReadOnlyAsUserIsRefused",
         [](const OvTestFolder& f) {
             chmod(f.path.c_str(), 0777); // the folder would let the user make a file beside
             return Earlier(f, "a.txt", 0444);
         },
         nobody,
         small,
         false,
         EACCES,
         "a.txt",
         0444,
         {"a.txt"},
         {}},
        {"LinkStaysAndItsFileIsReplaced",
         [](const OvTestFolder& f) {
             Earlier(f, "real.txt", 0600);
             symlink("real.txt", (f / "link.txt").c_str());
             return f / "link.txt";
         },
         root,
         small,
         true,
         0,
         "real.txt",
         0600,
         {"link.txt", "real.txt"},
         {"link.txt"}},
        {"ChainOfLinks",
         [](const OvTestFolder& f) {
             fs::create_directory(f / "sub");
             Earlier(f, "sub/real.txt", 0640);
             symlink("sub/real.txt", (f / "first.txt").c_str());
             symlink((f / "first.txt").c_str(), (f / "second.txt").c_str());
             return f / "second.txt";
         },
         root,
         small,
         true,
         0,
         "sub/real.txt",
         0640,
         {"first.txt", "second.txt", "sub"},
         {"first.txt", "second.txt"}},
        {"DanglingLinkCreatesItsFile",
         [](const OvTestFolder& f) {
             symlink("made.txt", (f / "link.txt").c_str());
             return f / "link.txt";
         },
         root,
         small,
         true,
         0,
         "made.txt",
         0644,
         {"link.txt", "made.txt"},
         {"link.txt"}},
        {"LinkToReadOnlyAsUserIsRefused",
         [](const OvTestFolder& f) {
             chmod(f.path.c_str(), 0777);
             Earlier(f, "real.txt", 0444);
             symlink("real.txt", (f / "link.txt").c_str());
             return f / "link.txt";
         },
         nobody,
         small,
         false,
         EACCES,
         "real.txt",
         0444,
         {"link.txt", "real.txt"},
         {"link.txt"}},
        {"LinkLoopIsRefused",
         [](const OvTestFolder& f) {
             symlink("b", (f / "a").c_str());
             symlink("a", (f / "b").c_str());
             return f / "a";
         },
         root,
         small,
         false,
         ELOOP,
         "",
         0,
         {"a", "b"},
         {"a", "b"}},
        {"FifoWithoutReaderIsRefusedNotReplaced",
         [](const OvTestFolder& f) {
             mkfifo((f / "pipe").c_str(), 0644);
             return f / "pipe";
         },
         root,
         small,
         false,
         ENXIO,
         "",
         0,
         {"pipe"},
         {}},
        {"FolderTargetIsRefused",
         [](const OvTestFolder& f) {
             fs::create_directory(f / "folder");
             return f / "folder";
         },
         root,
         small,
         false,
         EISDIR,
         "",
         0,
         {"folder"},
         {}},
        {"MissingFolder",
         [](const OvTestFolder& f) { return f / "missing/new.txt"; },
         root,
         small,
         false,
         ENOENT,
         "",
         0,
         {},
         {}},
        {"ReadOnlyFolderAsUser",
         [](const OvTestFolder& f) {
             // The file itself is writable; a new file beside it cannot be made.
             std::string path = Earlier(f, "a.txt", 0666);
             chmod(f.path.c_str(), 0555);
             return path;
         },
         nobody,
         small,
         false,
         EACCES,
         "a.txt",
         0666,
         {"a.txt"},
         {}},
        {"FullDiskWhileWriting",
         [](const OvTestFolder& f) { return Earlier(f, "a.txt", 0644); },
         fullDisk,
         large,
         false,
         EFBIG,
         "a.txt",
         0644,
         {"a.txt"},
         {}},
        {"FullDiskAtClose",
         // The bytes fit the write buffer: the failure shows only when the file is flushed and closed.
         [](const OvTestFolder& f) { return Earlier(f, "a.txt", 0644); },
         fullDisk,
         std::string(4096, 'y'),
         false,
         EFBIG,
         "a.txt",
         0644,
         {"a.txt"},
         {}},
    };
}

class OvAtomicFileReplaceTest : public testing::TestWithParam<ReplaceCase>
{};

TEST_P(OvAtomicFileReplaceTest, ReplacesOnlyOnSuccess)
{
    const ReplaceCase& c = GetParam();
    OvTestFolder folder;
    const std::string target = c.prepare(folder);
    const WriteOutcome outcome = WriteInChild(target, c.payload, c.conditions);
    chmod(folder.path.c_str(), 0700); // so that the folder can be read and removed

    EXPECT_EQ(outcome.ok, c.succeeds);
    if (!c.succeeds) {
        EXPECT_EQ(outcome.error, c.error) << std::strerror(outcome.error);
    }
    if (*c.dataAt != '\0') {
        EXPECT_EQ(ReadFileBytes(folder / c.dataAt), c.succeeds ? c.payload : kEarlier);
        EXPECT_EQ(ModeOf(folder / c.dataAt), c.mode);
    }
    EXPECT_EQ(folder.Entries(), c.entries);
    for (const char* link : c.links)
        EXPECT_TRUE(IsLink(folder / link)) << link;
    if (std::string(c.name).find("Fifo") != std::string::npos) {
        struct stat st;
        ASSERT_EQ(lstat(target.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OvAtomicFileReplaceTest, testing::ValuesIn(ReplaceCases()),
                         [](const testing::TestParamInfo<ReplaceCase>& info) { return info.param.name; });

// Devices and a pipe with a reader are written in place; they stay what they are.
TEST(OvAtomicFileTest, NonRegularTargetsAreWrittenInPlace)
{
    OvTestFolder folder;
    const std::string fifo = folder / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const std::string payload = "through the pipe\n";
    EXPECT_TRUE(WriteInChild(fifo, payload, {}).ok);
    char received[64] = {};
    EXPECT_EQ(read(reader, received, sizeof received), static_cast<ssize_t>(payload.size()));
    EXPECT_EQ(std::string(received), payload);
    close(reader);
    struct stat st;
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    EXPECT_TRUE(WriteInChild("/dev/null", payload, {}).ok);
    // A full device: the failure is the write's, and the device stays.
    const WriteOutcome full = WriteInChild("/dev/full", payload, {});
    EXPECT_FALSE(full.ok);
    EXPECT_EQ(full.error, ENOSPC);
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(OvAtomicFileTest, DiscardedOrDestroyedFileLeavesTheTarget)
{
    OvTestFolder folder;
    const std::string target = Earlier(folder, "a.txt", 0644);
    {
        OvAtomicFile file;
        ASSERT_TRUE(file.Create(target));
        ASSERT_TRUE(file.Write("half", 4));
        EXPECT_EQ(folder.Entries(), std::vector<std::string> {"a.txt"}); // the new file has no name yet
    }
    OvAtomicFile file;
    ASSERT_TRUE(file.Create(target));
    ASSERT_TRUE(file.Write("half", 4));
    file.Discard();
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(ReadFileBytes(target), kEarlier);
    EXPECT_EQ(folder.Entries(), std::vector<std::string> {"a.txt"});
}

TEST(OvAtomicFileTest, ForcedModeWinsOverTheTargets)
{
    OvTestFolder folder;
    const std::string target = Earlier(folder, "settings.ini", 0644);
    OvAtomicFile file;
    ASSERT_TRUE(file.Create(target, 0600));
    ASSERT_TRUE(file.Write("x", 1));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ModeOf(target), 0600u);
}

// A file filled by name (a library, another program) replaces the target only
// when something was written into it.
TEST(OvAtomicFileTest, StagedFileIsCommittedOnlyWithContent)
{
    OvTestFolder folder;
    const std::string target = Earlier(folder, "caf\xe9.step", 0640);
    OvAtomicFile empty;
    ASSERT_TRUE(empty.Stage(target, "step"));
    const std::string staged = empty.StagedPath();
    EXPECT_EQ(staged.substr(0, folder.path.size() + 1), folder.path + "/");
    for (const char c : staged.substr(folder.path.size() + 1))
        EXPECT_LT(static_cast<unsigned char>(c), 0x80u) << staged; // a name any library takes unchanged
    EXPECT_EQ(staged.substr(staged.size() - 5), ".step");
    EXPECT_FALSE(empty.Commit());
    EXPECT_EQ(empty.errorNumber, ENODATA);
    EXPECT_EQ(ReadFileBytes(target), kEarlier);
    EXPECT_EQ(folder.Entries(), std::vector<std::string> {"caf\xe9.step"});

    OvAtomicFile removed;
    ASSERT_TRUE(removed.Stage(target));
    ASSERT_EQ(unlink(removed.StagedPath().c_str()), 0); // a writer that gave up and removed its file
    EXPECT_FALSE(removed.Commit());
    EXPECT_EQ(ReadFileBytes(target), kEarlier);

    OvAtomicFile filled;
    ASSERT_TRUE(filled.Stage(target));
    // A writer that replaces the staged file by one of its own, as a careful writer does.
    const std::string own = folder / "own.tmp";
    WriteFileBytes(own, "solid data\n");
    ASSERT_EQ(rename(own.c_str(), filled.StagedPath().c_str()), 0);
    ASSERT_TRUE(filled.Commit());
    EXPECT_EQ(ReadFileBytes(target), "solid data\n");
    EXPECT_EQ(ModeOf(target), 0640u);
    EXPECT_EQ(folder.Entries(), std::vector<std::string> {"caf\xe9.step"});

    // A writer by name would replace a device: refused.
    OvAtomicFile device;
    EXPECT_FALSE(device.Stage("/dev/null"));
}

// The kernel's rule for links in a sticky folder everyone may write (as /tmp):
// a link is followed only when it is the saver's own or the folder owner's, so
// no other user can point a save at a file only the saver may write. The
// folder is root's, the saver uid 4242, the other user 65534.
struct StickyLinkCase
{
    const char* name;
    uid_t planter; // of out.stl
    bool throughSaversLink; // out.stl is the saver's link to the planter's link
    mode_t shared; // the shared folder's mode
    bool followed;
};

class OvAtomicFileStickyLinkTest : public testing::TestWithParam<StickyLinkCase>
{};

TEST_P(OvAtomicFileStickyLinkTest, FollowsOnlyLinksTheKernelWouldFollow)
{
    const StickyLinkCase& c = GetParam();
    if (geteuid() != 0)
        GTEST_SKIP() << "acting as three users needs root";
    constexpr uid_t kSaver = 4242;
    OvChildConditions saver, planter;
    saver.asUser = kSaver;
    planter.asUser = c.planter;
    OvTestFolder folder;
    chmod(folder.path.c_str(), 0755);
    const std::string shared = folder / "shared", home = folder / "home";
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(chmod(shared.c_str(), c.shared), 0);
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    const std::string own = Earlier(folder, "home/model.stl", 0644); // only the saver may write it
    ASSERT_EQ(chown(home.c_str(), kSaver, kSaver), 0);
    ASSERT_EQ(chown(own.c_str(), kSaver, kSaver), 0);

    const auto plant = [](const OvChildConditions& as, const std::string& to, const std::string& link) {
        return RunInChild(as, [&] { return std::string(symlink(to.c_str(), link.c_str()) == 0 ? "" : "failed"); });
    };
    const std::string target = shared + "/out.stl";
    const std::string planted = c.throughSaversLink ? shared + "/planted.stl" : target;
    ASSERT_EQ(plant(planter, own, planted), "");
    if (c.throughSaversLink) {
        ASSERT_EQ(plant(saver, "planted.stl", target), "");
    }
    const std::vector<std::string> sharedBefore = NamesIn(shared);

    const std::string payload = "new content\n";
    const WriteOutcome outcome = WriteInChild(target, payload, saver);
    EXPECT_EQ(outcome.ok, c.followed);
    if (!c.followed) {
        EXPECT_EQ(outcome.error, EACCES) << std::strerror(outcome.error);
    }
    EXPECT_EQ(ReadFileBytes(own), c.followed ? payload : kEarlier);
    EXPECT_EQ(ModeOf(own), 0644u);
    EXPECT_EQ(NamesIn(home), std::vector<std::string> {"model.stl"});
    EXPECT_EQ(NamesIn(shared), sharedBefore);
    EXPECT_TRUE(IsLink(target));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OvAtomicFileStickyLinkTest,
    testing::Values(StickyLinkCase {"AnotherUsersLinkIsRefused", 65534, false, 01777, false},
                    StickyLinkCase {"SaversOwnLinkIsFollowed", 4242, false, 01777, true},
                    StickyLinkCase {"FolderOwnersLinkIsFollowed", 0, false, 01777, true},
                    StickyLinkCase {"AnotherUsersLinkLaterInTheChainIsRefused", 65534, true, 01777, false},
                    StickyLinkCase {"WithoutTheStickyBitAnyLinkIsFollowed", 65534, false, 0777, true}),
    [](const testing::TestParamInfo<StickyLinkCase>& info) { return info.param.name; });

TEST(OvAtomicFileTest, CheckTargetRefusesWhatAWriteWouldRefuse)
{
    OvTestFolder folder;
    chmod(folder.path.c_str(), 0777);
    const std::string readOnly = Earlier(folder, "r.txt", 0444);
    const std::string writable = Earlier(folder, "w.txt", 0644);
    EXPECT_EQ(OvAtomicFile::CheckTarget(readOnly), geteuid() == 0 ? 0 : EACCES);
    EXPECT_EQ(OvAtomicFile::CheckTarget(writable), 0);
    EXPECT_EQ(OvAtomicFile::CheckTarget(folder / "new.txt"), 0);
    EXPECT_EQ(OvAtomicFile::CheckTarget(folder.path), EISDIR);
    EXPECT_EQ(RunInChild({true, -1}, [&] { return std::to_string(OvAtomicFile::CheckTarget(readOnly)); }),
              std::to_string(EACCES));
}

} // namespace
