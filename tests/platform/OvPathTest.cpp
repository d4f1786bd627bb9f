// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "OvPath.h"

namespace fs = std::filesystem;

namespace {

TEST(OvPath, PartsOfPaths)
{
    struct Case
    {
        const char* path;
        const char* folder;
        const char* extension;
        const char* title;
    };
    const Case cases[] = {
        {"/a/b/f.obj", "/a/b/", "obj", "f"},
        {"/a/b/", "/a/", "", ""},
        {"/a/b", "/a/", "", "b"},
        {"f.obj", "", "obj", "f"},
        {".obj", "", "obj", ""},
        {"/a/model.final.obj", "/a/", "obj", "model.final"},
        {"/a/x.tar.gz", "/a/", "gz", "x.tar"},
        {"/a/f", "/a/", "", "f"},
        {"/a.b/f", "/a.b/", "", "f"},
        {"/f.stl", "/", "stl", "f"},
        {"", "", "", ""},
        {"a/b\\c.obj", "a/", "obj", "b\\c"}, // a backslash is an ordinary character here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The folder keeps its trailing slash, the extension is taken after the last dot of the
        // last component, and the title is that component without it; "/a/b/" has an empty title.
        EXPECT_EQ(GetPathFolder(c.path), c.folder);
        EXPECT_EQ(GetPathExtension(c.path), c.extension);
        EXPECT_EQ(GetPathTitle(c.path), c.title);
    }
}

TEST(OvPath, PrivateTempFolder)
{
    const std::string folder = GetTempFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(GetTempFolder(), folder); // one folder per process
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Only the owner may read, write or enter the folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, getuid());
}

TEST(OvPath, TempFileNamesSkipEveryExistingEntry)
{
    const std::string folder = GetTempFolder();
    // Occupy all but a few names with files, folders and dangling links, then make
    // sure the free ones are the only ones returned.
    std::srand(1234);
    std::set<std::string> taken;
    for (int i = 0; i < 64; ++i) {
        std::srand(1234);
        const std::string name = MakeTempFileName("obj");
        if (taken.count(name))
            break;
        taken.insert(name);
        // A file, a folder and a dangling link in turn, so each kind of entry must count as taken.
        switch (i % 3) {
        case 0:
            std::ofstream(name) << "x";
            break;
        case 1:
            fs::create_directory(name);
            break;
        case 2:
            fs::create_symlink(folder + "missing-target", name);
            break;
        }
    }
    // At least one entry of each of the three kinds was made.
    ASSERT_GE(taken.size(), 3u);
    std::srand(1234);
    const std::string fresh = MakeTempFileName("obj");
    EXPECT_EQ(taken.count(fresh), 0u);
    EXPECT_EQ(GetPathFolder(fresh), folder);
    const std::string title = GetPathTitle(fresh);
    ASSERT_EQ(title.size(), 8u);
    EXPECT_EQ(title.substr(0, 2), "ov");
    // The title is "ov" followed by six lowercase hexadecimal digits.
    EXPECT_EQ(title.find_first_not_of("0123456789abcdef", 2), std::string::npos);
    EXPECT_EQ(GetPathExtension(fresh), "obj");
    // symlink_status does not follow links, so a dangling link would count as existing here.
    EXPECT_FALSE(fs::exists(fs::symlink_status(fresh)));
    for (const std::string& name : taken)
        fs::remove_all(name);
}

TEST(OvPath, ModulePathIsThisProgram)
{
    const std::string path = GetModulePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    // equivalent compares the files reached, and /proc/self/exe leads to the running program.
    EXPECT_TRUE(fs::equivalent(path, "/proc/self/exe"));
}

} // namespace
