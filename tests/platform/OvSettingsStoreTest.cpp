// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "CScLibRegValueAccess.h"
#include "OvSettingsStore.h"
#include "OvTestFolder.h"

namespace {

using namespace std::string_literals;

const char* const kDialogPath = "Software\\Telvora\\Velmora\\Dialogs\\ImportFileDialog\\InitialDir";

class SettingsTest : public testing::Test
{
protected:
    OvTestFolder folder;
    // The config folders do not exist yet; the first write has to create them.
    std::string path = folder / "config/Telvora/settings.ini";
    OvSettingsStore store {path};
};

TEST(RegValuePath, SetPathSplitsAtTheLastBackslash)
{
    struct Case
    {
        const char* path;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"Software\\Dialogs\\InitialDir", "Software\\Dialogs", "InitialDir"},
        {"InitialDir", "", "InitialDir"},
        {"Software\\Dialogs\\", "Software\\Dialogs", ""},
        {"\\Software\\Dialogs\\InitialDir", "Software\\Dialogs", "InitialDir"},
    };
    // Only the path splitting is checked, so the store's file is never touched.
    OvSettingsStore unused("/nonexistent/settings.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string bound;
        // A leading backslash is dropped and a trailing one leaves an empty value name; success
        // stays false until a read or write works.
        CScLibRegStringAccess access(&bound, c.path, unused);
        EXPECT_EQ(access.keyPath, c.key);
        EXPECT_EQ(access.valueName, c.value);
        EXPECT_FALSE(access.success);
    }
}

TEST_F(SettingsTest, StringsRoundTripThroughTheFile)
{
    // A plain path, an empty string, and quotes, backslashes, control characters and non-ASCII
    // bytes that the file format must escape.
    const std::string values[] = {"/home/ann/models", "", "quote \" back\\slash\ttab\nline \x01 Fl\xC3\xBCgel"};
    for (const std::string& text : values) {
        SCOPED_TRACE(text);
        std::string written = text;
        CScLibRegStringAccess writer(&written, kDialogPath, store);
        ASSERT_TRUE(writer.Write());
        EXPECT_TRUE(writer.success);
        // Preset so that a read which changed nothing would fail the comparison.
        std::string read = "unchanged";
        // The key and value names differ from kDialogPath only in case, yet the written value is
        // found.
        CScLibRegStringAccess reader(&read, "software\\TELVORA\\velmora\\Dialogs\\ImportFileDialog\\initialdir", store);
        EXPECT_TRUE(reader.Read());
        EXPECT_EQ(read, text);
    }
    OvSettingsValue raw;
    ASSERT_TRUE(store.ReadValue("Software\\Telvora\\Velmora\\Dialogs\\ImportFileDialog", "InitialDir", raw));
    EXPECT_EQ(raw.type, static_cast<uint32_t>(kOvSettingsString));
    // The stored string bytes end with a NUL.
    EXPECT_EQ(raw.bytes.back(), '\0');

    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The settings file and the lock file that lets writers take turns, nothing else.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "config/Telvora"), {}), 2);
    EXPECT_TRUE(std::filesystem::exists(path + ".lock"));
}

TEST_F(SettingsTest, ValuesOfOtherTypesAndMissingValuesLeaveTheStringAlone)
{
    // 42 as four little-endian bytes, written to the file as dword:0000002a.
    ASSERT_TRUE(store.WriteValue("Software\\Telvora\\Velmora\\Dialogs\\ImportFileDialog", "InitialDir",
                                 {kOvSettingsDword, "\x2a\0\0\0"s}));
    // An empty value name is written as @ and binary bytes as comma-separated hex pairs.
    ASSERT_TRUE(store.WriteValue("Software\\Telvora\\Velmora\\Settings", "", {kOvSettingsBinary, "\x01\xff"s}));
    // Stored without a trailing NUL, yet it still reads back as "abc".
    ASSERT_TRUE(store.WriteValue("Software\\Telvora\\Velmora\\Settings", "NoZero", {kOvSettingsString, "abc"}));
    ASSERT_TRUE(store.WriteValue("Software\\Telvora\\Velmora\\Settings", "Empty", {kOvSettingsString, ""}));
    EXPECT_EQ(ReadFileBytes(path),
              "; Settings of Telvora's programs. Rewritten by them: edit only while none runs.\n"
              "\n[Software\\Telvora\\Velmora\\Dialogs\\ImportFileDialog]\n"
              "\"InitialDir\"=dword:0000002a\n"
              "\n[Software\\Telvora\\Velmora\\Settings]\n"
              "@=hex:01,ff\n"
              "\"NoZero\"=\"abc\"\n"
              "\"Empty\"=\"\"\n");

    struct Case
    {
        std::string path;
        bool found;
        std::string text;
    };
    const Case cases[] = {
        {kDialogPath, false, "unchanged"}, // a DWORD is no string
        {"Software\\Telvora\\Velmora\\Settings\\", false, "unchanged"}, // binary default value
        {"Software\\Telvora\\Velmora\\Settings\\Missing", false, "unchanged"},
        {"Software\\Nobody\\InitialDir", false, "unchanged"},
        {"Software\\Telvora\\Velmora\\Settings\\NoZero", true, "abc"},
        {"Software\\Telvora\\Velmora\\Settings\\Empty", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string bound = "unchanged";
        CScLibRegStringAccess access(&bound, c.path, store);
        EXPECT_EQ(access.Read(), c.found);
        EXPECT_EQ(access.success, c.found);
        EXPECT_EQ(bound, c.text);
    }
}

TEST_F(SettingsTest, StringBufferRules)
{
    std::string bound = "unchanged";
    CScLibRegStringAccess access(&bound, "Key\\Value", store);
    // A null buffer is refused and the bound string stays as it was.
    EXPECT_FALSE(access.FromBuffer(nullptr, 0));
    EXPECT_EQ(bound, "unchanged");
    const unsigned char stored[] = {'a', 'b', 0, 'c'};
    // Reading stops at the first NUL, or at the given length when that comes first.
    EXPECT_TRUE(access.FromBuffer(stored, 4));
    EXPECT_EQ(bound, "ab");
    EXPECT_TRUE(access.FromBuffer(stored, 1));
    EXPECT_EQ(bound, "a");
    std::vector<unsigned char> bytes;
    bound = "";
    // An empty string goes out as a single NUL byte.
    EXPECT_TRUE(access.ToBuffer(bytes));
    EXPECT_EQ(bytes, std::vector<unsigned char> {0});
}

TEST_F(SettingsTest, MissingOrDamagedFileReadsAsNoValue)
{
    std::string bound = "unchanged";
    CScLibRegStringAccess access(&bound, kDialogPath, store);
    EXPECT_FALSE(access.Read()); // no file yet

    std::filesystem::create_directories(folder / "config/Telvora");
    // Stray bytes, an unclosed section, a value outside any section, a bad escape, a malformed hex
    // list, a CRLF ending and a trailing NUL; the bad InitialDir line reads as no value, while
    // Kept is still found.
    WriteFileBytes(path,
                   "\xff\xfegarbage\n[unclosed\n\"x\"=1\n"
                   "[Software\\Telvora\\Velmora\\Dialogs\\ImportFileDialog]\n"
                   "\"InitialDir\"=\"bad \\q escape\"\n"
                   "\"Other\"=hex:1,2\n"
                   "\"Kept\"=\"yes\"\r\n"s +
                       std::string(1, '\0'));
    EXPECT_FALSE(access.Read());
    EXPECT_EQ(bound, "unchanged");
    std::string kept;
    EXPECT_TRUE(
        CScLibRegStringAccess(&kept, "Software\\Telvora\\Velmora\\Dialogs\\ImportFileDialog\\Kept", store).Read());
    EXPECT_EQ(kept, "yes");

    // A write rewrites the file from what could be read.
    bound = "/data";
    EXPECT_TRUE(access.Write());
    bound.clear();
    EXPECT_TRUE(access.Read());
    EXPECT_EQ(bound, "/data");
    // The rewrite keeps only what parsed, so the garbage line is gone.
    EXPECT_EQ(ReadFileBytes(path).find("garbage"), std::string::npos);

    // 5 << 20 newlines put the valid value behind more than five mebibytes, and the store then
    // reads no value at all.
    WriteFileBytes(path, std::string(5 << 20, '\n') + "[K]\n\"V\"=\"x\"\n");
    EXPECT_FALSE(CScLibRegStringAccess(&bound, "K\\V", store).Read());
}

TEST_F(SettingsTest, FailedWriteKeepsTheEarlierFile)
{
    std::string bound = "/first";
    ASSERT_TRUE(CScLibRegStringAccess(&bound, kDialogPath, store).Write());
    const std::string before = ReadFileBytes(path);
    // A ']' or a line break cannot stand in a section header, and an empty key is refused as well;
    // each write must fail.
    for (const std::string& key : {"Bad]Key"s, "Line\nBreak"s, ""s}) {
        bound = "/second";
        CScLibRegStringAccess access(&bound, key + "\\InitialDir", store);
        EXPECT_FALSE(access.Write());
        EXPECT_FALSE(access.success);
    }
    // The parent of this path is the existing settings file, so the write cannot create it.
    OvSettingsStore blocked(folder / "config/Telvora/settings.ini/inner.ini");
    EXPECT_FALSE(CScLibRegStringAccess(&bound, kDialogPath, blocked).Write());
    // Compared byte for byte: none of the failed writes touched the file.
    EXPECT_EQ(ReadFileBytes(path), before);
}

TEST_F(SettingsTest, WritersInSeveralProcessesLoseNoValue)
{
    constexpr int kWriters = 4, kValues = 15;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        // Each forked child writes 15 values under names of its own; since every write rewrites
        // the whole file, a value is lost unless the writers take turns.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            bool ok = true;
            for (int v = 0; v < kValues; ++v) {
                std::string text = std::to_string(w) + "/" + std::to_string(v);
                ok = CScLibRegStringAccess(&text, "Software\\Test\\W" + text, store).Write() && ok;
            }
            // _exit leaves without running the test framework's exit handlers or this fixture's
            // destructors in the child.
            _exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int w = 0; w < kWriters; ++w)
        for (int v = 0; v < kValues; ++v) {
            const std::string text = std::to_string(w) + "/" + std::to_string(v);
            std::string read;
            EXPECT_TRUE(CScLibRegStringAccess(&read, "Software\\Test\\W" + text, store).Read()) << text;
            EXPECT_EQ(read, text);
        }
}

TEST(SettingsFile, DefaultPathFollowsXdgConfigHome)
{
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    const std::string xdg = savedXdg ? savedXdg : "";
    const char* home = std::getenv("HOME");
    // The trailing slash of the absolute XDG_CONFIG_HOME is not doubled in the result.
    setenv("XDG_CONFIG_HOME", "/cfg/", 1);
    EXPECT_EQ(OvSettingsStore::DefaultFilePath(), "/cfg/Telvora/settings.ini");
    const std::string homeFile = std::string(home ? home : "") + "/.config/Telvora/settings.ini";
    // A relative XDG_CONFIG_HOME is ignored, as is an unset one below, and the path falls back to
    // HOME/.config.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    if (home && *home) {
        EXPECT_EQ(OvSettingsStore::DefaultFilePath(), homeFile);
    }
    unsetenv("XDG_CONFIG_HOME");
    if (home && *home) {
        EXPECT_EQ(OvSettingsStore::DefaultFilePath(), homeFile);
    }
    // Puts back the earlier value; when there was none, the unsetenv above already left the
    // variable unset.
    if (savedXdg)
        setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
}

} // namespace
