// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "OvExternalToolLocator.h"
#include "OvMeshFiler.h"
#include "OvToolTestSupport.h"

namespace {

namespace fs = std::filesystem;

class OvExternalToolLocatorTest : public OvToolTreeTest
{
protected:
    // The path found, or the message of the failure.
    std::string Find(const std::string& toolName)
    {
        try {
            return locator.FindTool(modulePath, toolName);
        } catch (const OvMeshFilerException& error) {
            EXPECT_EQ(error.line, -1);
            return error.message;
        }
    }

    OvExternalToolLocator locator;
};

TEST_F(OvExternalToolLocatorTest, SearchesTheProgramFolderThenSiblingsAndOneLevelInside)
{
    const std::string missing = "Can't find \"FakeTool\" external tool.";
    const struct
    {
        std::vector<std::string> placed; // tool copies, relative to the root
        std::string found; // relative to the root, or the message
    } cases[] = {
        {{"app/FakeTool"}, "app/FakeTool"},
        {{"app/inner/FakeTool"}, "app/inner/FakeTool"},
        {{"sibling/FakeTool"}, "sibling/FakeTool"},
        {{".hidden/FakeTool"}, ".hidden/FakeTool"},
        {{"sibling/inner/FakeTool"}, "sibling/inner/FakeTool"},
        // The program's own folder comes first, even before a name sorting earlier.
        {{"aaa/FakeTool", "app/FakeTool"}, "app/FakeTool"},
        // Siblings by name, each searched with its subfolders before the next.
        {{"b/FakeTool", "a/inner/FakeTool"}, "a/inner/FakeTool"},
        {{"z/FakeTool", "c/FakeTool", "m/FakeTool"}, "c/FakeTool"},
        {{"s/y/FakeTool", "s/x/FakeTool"}, "s/x/FakeTool"},
        // The root itself and deeper levels are not searched.
        {{"FakeTool"}, missing},
        {{"sibling/a/b/FakeTool"}, missing},
        {{"app/a/b/FakeTool"}, missing},
        // A folder of the tool's name is no tool.
        {{"sibling/FakeTool/"}, missing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.placed.front() + " -> " + c.found);
        OvExternalToolLocator fresh;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(folder.path))
            if (entry.path().filename() != "app")
                fs::remove_all(entry.path(), ignored);
        fs::remove_all(folder / "app", ignored);
        fs::create_directories(folder / "app");
        for (const std::string& place : c.placed) {
            if (place.back() == '/')
                fs::create_directories(folder / place);
            else
                WriteTool(place, "exit 0\n");
        }
        std::string result;
        try {
            result = fresh.FindTool(modulePath, "FakeTool");
        } catch (const OvMeshFilerException& error) {
            result = error.message;
        }
        EXPECT_EQ(result, c.found == missing ? missing : folder / c.found);
    }
}

TEST_F(OvExternalToolLocatorTest, RemembersTheToolUntilItMoves)
{
    const std::string first = WriteTool("one/FakeTool", "exit 0\n");
    EXPECT_EQ(Find("FakeTool"), first);
    EXPECT_EQ(locator.paths.at("faketool"), first);
    // A copy that would win a new search is not looked for while the known one stays.
    const std::string second = WriteTool("app/FakeTool", "exit 0\n");
    EXPECT_EQ(Find("FAKETOOL"), first);
    fs::remove(first);
    EXPECT_EQ(Find("FakeTool"), second);
    EXPECT_EQ(locator.paths.at("faketool"), second);
    fs::remove(second);
    // The message names the tool as the caller wrote it.
    EXPECT_EQ(Find("FakeTool"), "Can't find \"FakeTool\" external tool.");
    EXPECT_EQ(Find("fAKEtOOL"), "Can't find \"fAKEtOOL\" external tool.");
}

TEST_F(OvExternalToolLocatorTest, WithoutAProgramPathNothingIsSearched)
{
    WriteTool("app/FakeTool", "exit 0\n");
    modulePath.clear();
    EXPECT_EQ(Find("FakeTool"), "Can't find \"FakeTool\" external tool.");
}

TEST_F(OvExternalToolLocatorTest, FoldersThatCannotBeReadArePassedOver)
{
    // A loop of links and folders without permissions stand in the way; the
    // tool sits in a sibling sorted after them.
    fs::create_directory_symlink("loop", folder / "loop");
    for (const char* locked : {"a-locked", "app/a-locked"}) {
        WriteTool(std::string(locked) + "/inner/FakeTool", "exit 0\n");
        fs::permissions(folder / locked, fs::perms::none);
    }
    const std::string expected = WriteTool("z/FakeTool", "exit 0\n");
    fs::permissions(folder.path, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(folder / "app", fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(folder / "z", fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(expected, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);

    // Permissions bind only a user without privileges: search as "nobody" in a
    // child process when running as root.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            if (nobody == nullptr || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
                _exit(3);
        }
        int code = 2;
        try {
            OvExternalToolLocator fresh;
            code = fresh.FindTool(modulePath, "FakeTool") == expected ? 0 : 1;
        } catch (...) {
            code = 4;
        }
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (const char* locked : {"a-locked", "app/a-locked"})
        fs::permissions(folder / locked, fs::perms::owner_all);
}

} // namespace
