// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdlib>

#include "CKestranoDocManager.h"
#include "OvFileDialogLogic.h"
#include "OvSdiController.h"
#include "OvSettingsProfileStore.h"
#include "OvSettingsStore.h"
#include "CVelmoraDoc.h"
#include "OvViewerFakes.h"
#include "OvTestFolder.h"

namespace {

// Each test points XDG_CONFIG_HOME at its own fresh folder, so OvSettingsStore::DefaultFilePath
// resolves inside it. SetUp keeps the earlier value and TearDown restores it or unsets it again,
// so later tests in the same process see the environment as it was.
class SettingsFileTest : public testing::Test
{
protected:
    OvTestFolder temp;
    std::string savedConfigHome;
    bool hadConfigHome = false;
    FakeFilerSource filers;
    RecordingHost host;

    void SetUp() override
    {
        // The single filer gives the dialogs an "stl" type, which they need to build their
        // filters.
        filers.Add("Lithography", {"stl"}, true, true, false);
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
            savedConfigHome = old;
            hadConfigHome = true;
        }
        // The overwrite flag 1 replaces any value the caller's environment already had.
        setenv("XDG_CONFIG_HOME", temp.path.c_str(), 1);
    }
    void TearDown() override
    {
        if (hadConfigHome)
            setenv("XDG_CONFIG_HOME", savedConfigHome.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
};

TEST_F(SettingsFileTest, DialogFoldersOutliveTheProgramInTheSettingsFile)
{
    const std::string settingsPath = OvSettingsStore::DefaultFilePath();
    EXPECT_EQ(settingsPath, temp / "Telvora/settings.ini");
    {
        OvSettingsStore store(settingsPath);
        OvSettingsProfileStore profile(&store);
        ScriptedDialogFactory dialogs(filers, &profile);
        CKestranoDocManager prompt(filers, dialogs, &host);
        dialogs.script = DialogScript {{"/data/in/a.stl"}};
        std::string name;
        // The first call (true) runs the import dialog and the second (false) runs the export
        // dialog, each answering one scripted path. The folder of that path, "/data/in" or
        // "/data/out", is what each dialog stores.
        ASSERT_TRUE(prompt.DoPromptFileName(name, true));
        dialogs.script = DialogScript {{"/data/out/b.stl"}};
        ASSERT_TRUE(prompt.DoPromptFileName(name, false));
    }
    const std::string text = ReadFileBytes(settingsPath);
    EXPECT_NE(text.find("[Software\\Telvora\\Velmora\\Dialogs\\ImportFileDialog]"), std::string::npos) << text;
    EXPECT_NE(text.find("\"InitialDir\"=\"/data/in\""), std::string::npos) << text;

    // A later run of the program starts each dialog where it was left.
    OvSettingsStore store(settingsPath);
    // A new store reads the same file, so nothing comes from the first run's objects.
    OvSettingsProfileStore profile(&store);
    ScriptedDialogFactory dialogs(filers, &profile);
    CKestranoDocManager prompt(filers, dialogs, &host);
    std::string name;
    // Two empty answers cancel both dialogs, so both prompts return false and only the folders
    // they started in are checked.
    dialogs.script = DialogScript {{"", ""}};
    EXPECT_FALSE(prompt.DoPromptFileName(name, true));
    EXPECT_FALSE(prompt.DoPromptFileName(name, false));
    EXPECT_EQ(dialogs.script.startFolders, (std::vector<std::string> {"/data/in", "/data/out"}));
}

// One run of the program's document side over the settings file at path.
struct ProgramRun
{
    // Members are built in declaration order, each from the ones above it: store, then the profile
    // over it, then the dialogs and prompt over the profile, then the document, then the
    // controller over all of them.
    ProgramRun(const std::string& path, FakeFilerSource& filers, RecordingHost& host)
        : store(path),
          profile(&store),
          dialogs(filers, &profile),
          prompt(filers, dialogs, &host),
          doc(filers, &host),
          controller(doc, prompt, &profile)
    {}

    OvSettingsStore store;
    OvSettingsProfileStore profile;
    ScriptedDialogFactory dialogs;
    CKestranoDocManager prompt;
    CVelmoraDoc doc;
    OvSdiController controller;
};

TEST_F(SettingsFileTest, RecentFilesOutliveTheProgram)
{
    const std::string settingsPath = OvSettingsStore::DefaultFilePath();
    std::vector<std::string> opened;
    {
        ProgramRun first(settingsPath, filers, host);
        for (const char* name : {"a.stl", "b.stl"}) {
            const std::string path = temp / name;
            WriteFileBytes(path, "x");
            ASSERT_TRUE(first.controller.OpenDocumentFile(path));
        }
        // The list is copied before the first run is destroyed, so it can be compared with what
        // the second run reads from the file.
        opened = first.controller.RecentFiles().Entries();
    }
    ProgramRun second(settingsPath, filers, host);
    // The most recent entry comes first: b.stl was opened last, so it leads.
    EXPECT_EQ(second.controller.RecentFiles().Entries(), (std::vector<std::string> {temp / "b.stl", temp / "a.stl"}));
    EXPECT_EQ(second.controller.RecentFiles().Entries(), opened);
}

} // namespace
