// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "CVelmoraDoc.h"
#include "OvFileDialogLogic.h"
#include "OvViewerFakes.h"
#include "OvTestFolder.h"

namespace {

// The first flag of Add puts a format in the reading list and the second puts it in the writing
// list. Each list starts with an "All known formats" entry that joins every listed pattern. Then
// comes one "Name (patterns)|patterns|" entry per filer, in the order they were added, and an
// extra "|" closes the string.
TEST(BuildFilterStringTest, ListsOnlyTheFormatsOfTheDirection)
{
    FakeFilerSource filers;
    // The upper-case "B" comes out as "*.b", so extensions are lower-cased in both the description
    // and the pattern.
    filers.Add("X", {"a", "B"}, true, false, false);
    filers.Add("Write only", {"w"}, false, true, false);
    filers.Add("Y", {"c"}, true, true, true);

    EXPECT_EQ(BuildFilterString(filers.Filers(), true),
              "All known formats (*.a;*.b;*.c)|*.a;*.b;*.c|X (*.a;*.b)|*.a;*.b|Y (*.c)|*.c||");
    EXPECT_EQ(BuildFilterString(filers.Filers(), false),
              "All known formats (*.w;*.c)|*.w;*.c|Write only (*.w)|*.w|Y (*.c)|*.c||");
    // With no filers the joined entry is still written, with an empty pattern.
    EXPECT_EQ(BuildFilterString({}, true), "All known formats ()|||");
}

TEST(FilterExtensionTest, FirstExtensionOfAnEntry)
{
    const std::string filter = "All known formats (*.sat;*.stl)|*.sat;*.stl|Standard ACIS Text (*.sat)|*.sat|"
                               "Virtual Reality (*.wrl;*.vrml)|*.wrl;*.vrml|No pattern|*|";
    struct Case
    {
        int n;
        const char* extension;
    };
    // Entries count from 0 in pairs of description and pattern, and the result is the first
    // extension of the pattern without "*.": entry 2 gives "wrl", not "vrml". -1 gives "". 9 is
    // past the end, so the last entry counts, and its pattern "*" has no extension, so it also
    // gives "".
    const Case cases[] = {{-1, ""}, {0, "sat"}, {1, "sat"}, {2, "wrl"}, {3, ""}, {9, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(FilterExtension(filter, c.n), c.extension);
    }
    // Past the end the last entry counts.
    EXPECT_EQ(FilterExtension("A|*.x;*.y|B|*.stl||", 5), "stl");
}

// FixExtensionText trims blanks and then replaces only the extension of the last path component,
// or adds one if there is none. A blank name gives "". A name ending in "/" stays as it is.
TEST(FixExtensionTextTest, KeepsTheNameInStepWithTheType)
{
    struct Case
    {
        const char* typed;
        const char* fixed;
    };
    // In "a.b.c" only the last ".c" is replaced, giving "a.b.stl". In "part." the bare dot takes
    // the extension without doubling, giving "part.stl".
    const Case cases[] = {
        {"part.obj", "part.stl"},
        {"part", "part.stl"},
        {"a.b.c", "a.b.stl"},
        {"", ""},
        {"   ", ""},
        {"  part.obj \t", "part.stl"},
        {"v1.2/part", "v1.2/part.stl"}, // a dot in a folder name is not an extension
        {"/home/a.b/part.obj", "/home/a.b/part.stl"},
        {"folder/", "folder/"},
        {"part.", "part.stl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(FixExtensionText(c.typed, "stl"), c.fixed);
    }
}

// Unlike FixExtensionText, this only adds the extension and never replaces one. "/a/part.obj"
// keeps ".obj" even though the type is stl. An empty default extension leaves the name unchanged.
TEST(WithDefaultExtensionTest, GivesANameWithoutExtensionTheTypesFirst)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/a/part", "/a/part.stl"},
        {"/a/part.obj", "/a/part.obj"},
        {"/a/a.b.c", "/a/a.b.c"},
        {"/v1.2/part", "/v1.2/part.stl"}, // a dot in a folder name is not an extension
        {"/a/", "/a/"},
    };
    for (const auto& [typed, chosen] : cases) {
        SCOPED_TRACE(typed);
        EXPECT_EQ(WithDefaultExtension(typed, "stl"), chosen);
    }
    EXPECT_EQ(WithDefaultExtension("/a/part", ""), "/a/part");
}

// The key is a fixed prefix, then the dialog's name, then "InitialDir", joined by backslashes.
TEST(DialogRegistryPathTest, NamesTheDialogsKey)
{
    EXPECT_EQ(DialogRegistryPath({"ExportFileDialog"}),
              "Software\\Telvora\\Velmora\\Dialogs\\ExportFileDialog\\InitialDir");
    EXPECT_EQ(DialogRegistryPath({"ImportFileDialog"}),
              "Software\\Telvora\\Velmora\\Dialogs\\ImportFileDialog\\InitialDir");
}

// Members are built in the order they are declared, so filers, host and profile exist before the
// dialog factory and the prompt take them. The dialog factory keeps its remembered folders in the
// in-memory profile.
class PromptTest : public testing::Test
{
protected:
    FakeFilerSource filers;
    RecordingHost host;
    MemoryProfile profile;
    ScriptedDialogFactory dialogs {filers, &profile};
    CKestranoDocManager prompt {filers, dialogs, &host};
    OvTestFolder temp;

    void SetUp() override
    {
        // sat can only be written, rdo can only be read and stl can be both, so each direction has
        // a format that the other direction rejects.
        filers.Add("Standard ACIS Text", {"sat"}, false, true, false);
        filers.Add("Lithography", {"stl"}, true, true, false);
        filers.Add("Reader only", {"rdo"}, true, false, false);
    }
};

// Each empty scripted answer is a cancel, and the call returns false. An answer whose extension
// fits no format of the direction shows one "Invalid file format." box and the dialog asks again.
// A fitting answer, matched regardless of case as "x.STL" shows, is written to fileName. Example:
// when opening, "README" (no extension) and "x.sat" (write-only) cost two boxes before "x.STL" is
// taken.
TEST_F(PromptTest, AsksAgainUntilTheFormatFitsTheDirection)
{
    struct Case
    {
        bool open;
        std::vector<std::string> answers;
        bool result;
        std::string chosen;
        size_t invalidBoxes;
    };
    const std::string a = "/models/a/";
    const Case cases[] = {
        {true, {a + "x.stl"}, true, a + "x.stl", 0},
        {true, {a + "README", a + "x.sat", a + "x.STL"}, true, a + "x.STL", 2},
        {true, {a + "x.txt", ""}, false, "", 1},
        {false, {a + "x.rdo", a + "x.sat"}, true, a + "x.sat", 1},
        {false, {""}, false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers.front());
        dialogs.script = DialogScript {c.answers};
        host.Clear();
        // The proposed name is checked only after a success; the cases say nothing about its value
        // after a cancel.
        std::string fileName = "/proposed/by/the/document.stl";
        EXPECT_EQ(prompt.DoPromptFileName(fileName, c.open), c.result);
        if (c.result) {
            EXPECT_EQ(fileName, c.chosen);
        }
        EXPECT_EQ(host.messages, std::vector<std::string>(c.invalidBoxes, "exclamation: Invalid file format."));
        // Every scripted answer must be used and none left over, and every dialog shown must be in
        // the direction that was asked for.
        EXPECT_EQ(dialogs.script.next, c.answers.size());
        for (bool flag : dialogs.script.openFlags)
            EXPECT_EQ(flag, c.open);
    }
}

TEST_F(PromptTest, EachDialogRemembersItsOwnFolderOnOkOnly)
{
    // Open dialogs: the first starts with no folder and takes x.stl. The second call's dialog then
    // starts in /data/in, and after y.txt is rejected, the next dialog of that same call starts in
    // /data/in/rejected.
    dialogs.script = DialogScript {{"/data/in/x.stl", "/data/in/rejected/y.txt", "/data/in/z.stl"}};
    std::string name;
    ASSERT_TRUE(prompt.DoPromptFileName(name, true));
    ASSERT_TRUE(prompt.DoPromptFileName(name, true));
    // The first dialog starts where the platform likes; after a rejected OK the
    // next one starts in the folder of the rejected file.
    EXPECT_EQ(dialogs.script.startFolders, (std::vector<std::string> {"", "/data/in", "/data/in/rejected"}));

    // Save dialogs keep their own folder: the open folder does not carry over, and the cancelled
    // first answer stores nothing, so both save dialogs start with no folder.
    dialogs.script = DialogScript {{"", "/data/out/a.sat"}};
    EXPECT_FALSE(prompt.DoPromptFileName(name, false));
    ASSERT_TRUE(prompt.DoPromptFileName(name, false));
    EXPECT_EQ(dialogs.script.startFolders, (std::vector<std::string> {"", ""}));
    // The open dialog still starts in /data/in after the save dialogs' OK. The save folder was
    // written under the export key of the profile.
    dialogs.script = DialogScript {{""}};
    EXPECT_FALSE(prompt.DoPromptFileName(name, true));
    EXPECT_EQ(dialogs.script.startFolders, (std::vector<std::string> {"/data/in"}));
    EXPECT_EQ(profile.values.at(DialogRegistryPath({"ExportFileDialog"})), "/data/out");
}

TEST_F(PromptTest, DialogsCarryTheFiltersOfTheirDirection)
{
    // A save dialog lists only the writable sat and stl, in the order they were added, and leaves
    // out the read-only rdo.
    dialogs.script = DialogScript {{"/a/x.stl"}};
    std::string name;
    ASSERT_TRUE(prompt.DoPromptFileName(name, false));
    EXPECT_EQ(
        dialogs.script.filters.front(),
        "All known formats (*.sat;*.stl)|*.sat;*.stl|Standard ACIS Text (*.sat)|*.sat|Lithography (*.stl)|*.stl||");
}

} // namespace
