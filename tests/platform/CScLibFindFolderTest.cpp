// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "CScLibFindFolder.h"
#include "OvTestFolder.h"

namespace {

namespace fs = std::filesystem;

// Walks the search from Begin to End and collects each entry's full path; every entry must be
// valid and no path may appear twice, or the insert check fails.
std::set<std::string> Subfolders(const CScLibFindFolder& folder)
{
    std::set<std::string> paths;
    for (CScLibFindFolderIterator it = folder.Begin(); it != folder.End(); it.Next()) {
        EXPECT_TRUE(it.current.IsValidEntry());
        EXPECT_TRUE(paths.insert(it.current.GetFullPath()).second);
    }
    return paths;
}

class FindFolderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        root = folder / "tools";
        // The tree has a plain subfolder with a nested one, a hidden folder, a link to a folder, a
        // regular file and a link pointing nowhere.
        for (const char* sub : {"tools/a", "tools/.hidden", "tools/a/deeper", "empty"})
            fs::create_directories(folder / sub);
        WriteFileBytes(folder / "tools/file.txt", "x");
        fs::create_directory_symlink("a", folder / "tools/link");
        fs::create_symlink("nowhere", folder / "tools/broken");
    }

    OvTestFolder folder;
    std::string root;
};

TEST_F(FindFolderTest, PathWithAndWithoutSlashNameTheSameFolder)
{
    // Only direct subfolders are listed, hidden ones and links to folders included; the file, the
    // broken link and the nested a/deeper are not.
    const std::set<std::string> expected = {root + "/.hidden", root + "/a", root + "/link"};
    struct Case
    {
        std::string path, name, folderPath;
    };
    // Without a trailing slash, "tools" is the name inside its parent; with "/", "a/.." or "./"
    // the name is empty and folderPath is root plus "/", yet every form lists the same three
    // subfolders.
    const Case cases[] = {
        {root, "tools", folder.path + "/"},
        {root + "/", "", root + "/"},
        {root + "/a/..", "", root + "/"},
        {root + "/./", "", root + "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const CScLibFindFolder found(c.path);
        EXPECT_TRUE(found.IsValidEntry());
        EXPECT_EQ(found.name, c.name);
        EXPECT_EQ(found.folderPath, c.folderPath);
        EXPECT_EQ(Subfolders(found), expected);
    }
}

TEST_F(FindFolderTest, NothingToSearch)
{
    // A missing path, a file, a broken link, a path through a file and an empty string give no
    // valid entry and an empty search.
    for (const std::string& path : {folder / "missing", folder / "tools/file.txt", folder / "tools/broken",
                                    folder / "tools/file.txt/x", std::string()}) {
        SCOPED_TRACE(path);
        const CScLibFindFolder found(path);
        EXPECT_FALSE(found.IsValidEntry());
        EXPECT_TRUE(found.Begin() == found.End());
    }
    // A default-built iterator serves as the end, both for an empty folder and for paths that
    // cannot be searched.
    EXPECT_TRUE(CScLibFindFolder(folder / "empty").Begin() == CScLibFindFolderIterator());
    EXPECT_TRUE(CScLibFindFolderIterator(folder / "missing") == CScLibFindFolderIterator());
    EXPECT_TRUE(CScLibFindFolderIterator(folder / "empty") == CScLibFindFolderIterator());
    EXPECT_TRUE(CScLibFindFolderIterator(folder / "tools/file.txt") == CScLibFindFolderIterator());
}

TEST_F(FindFolderTest, CopiesShareOneSearch)
{
    CScLibFindFolderIterator it(root);
    ASSERT_FALSE(it == CScLibFindFolderIterator());
    const CScLibFindFolderIterator copy = it;
    EXPECT_TRUE(copy == it);
    EXPECT_EQ(it.folder, root + "/");
    // The iterator already holds the first subfolder when built, so counting starts at 1 and ends
    // at the fixture's 3.
    int seen = 1;
    while (it.Next())
        ++seen;
    EXPECT_EQ(seen, 3);
    EXPECT_TRUE(it == CScLibFindFolderIterator());
    EXPECT_FALSE(it.current.IsValidEntry());
    // Once exhausted, Next keeps returning false.
    EXPECT_FALSE(it.Next());
}

TEST_F(FindFolderTest, UnreadableFolderIsPassedOver)
{
    // The superuser could read the locked folder, so the test would not hold.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    fs::create_directories(folder / "locked/inner");
    chmod((folder / "locked").c_str(), 0);
    EXPECT_TRUE(CScLibFindFolder(folder / "locked").Begin() == CScLibFindFolderIterator());
    // Restores access so the test folder can be removed afterwards.
    chmod((folder / "locked").c_str(), 0700);
}

TEST(FindFile, IsValidEntryIsAFileWithAName)
{
    CScLibFindFile entry;
    // An entry is valid only when it is a regular file with a name; the full path is folderPath
    // followed directly by name.
    EXPECT_FALSE(entry.IsValidEntry());
    entry.type = fs::file_type::regular;
    EXPECT_FALSE(entry.IsValidEntry());
    entry.name = "Brenthal";
    entry.folderPath = "/opt/tools/";
    EXPECT_TRUE(entry.IsValidEntry());
    EXPECT_EQ(entry.GetFullPath(), "/opt/tools/Brenthal");
    entry.type = fs::file_type::directory;
    EXPECT_FALSE(entry.IsValidEntry());
}

} // namespace
