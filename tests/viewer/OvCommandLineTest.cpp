// SPDX-License-Identifier: MIT
// The viewer's command line: options are never files, "--" ends them, and the
// program answers --help and unknown options before any window exists.
#include <gtest/gtest.h>

#include "OvCommandLine.h"
#include "OvFormatsTestSupport.h"
#include "OvViewerTestSupport.h"

namespace {

using Strings = std::vector<std::string>;
using Action = OvCommandLine::Action;

TEST(OvCommandLineTest, OptionsAreNeverFiles)
{
    const struct
    {
        Strings arguments;
        Action action;
        std::string filePath;
        std::string error;
    } cases[] = {
        {{}, Action::Start, "", ""},
        {{"part.stl"}, Action::Start, "part.stl", ""},
        {{"a.stl", "b.stl"}, Action::Start, "a.stl", ""},
        {{"-x"}, Action::UsageError, "", "unknown option '-x'"},
        {{"part.stl", "--verbose"}, Action::UsageError, "", "unknown option '--verbose'"},
        {{"-"}, Action::UsageError, "", "unknown option '-'"},
        {{"--help"}, Action::Help, "", ""},
        {{"-h", "part.stl"}, Action::Help, "", ""},
        {{"--", "-x"}, Action::Start, "-x", ""},
        {{"--", "--help"}, Action::Start, "--help", ""},
        {{"--", "--", "a.stl"}, Action::Start, "--", ""},
        {{"--"}, Action::Start, "", ""},
    };
    for (const auto& c : cases) {
        Strings arguments = c.arguments;
        arguments.insert(arguments.begin(), "Velmora");
        SCOPED_TRACE(testing::PrintToString(arguments));
        const OvCommandLine parsed = ParseCommandLine(arguments);
        EXPECT_EQ(parsed.action, c.action);
        EXPECT_EQ(parsed.filePath, c.filePath);
        EXPECT_EQ(parsed.error, c.error);
    }
}

#ifdef OV_VELMORA_PROGRAM
// The program itself, with no display: help and usage errors never reach the toolkit.
TEST(OvCommandLineTest, TheProgramAnswersHelpAndUnknownOptions)
{
    TempFolder temp;
    const struct
    {
        std::string arguments;
        int exitCode;
        bool helpOnOutput;
        std::string errorText;
    } cases[] = {
        {"--help", 0, true, ""},
        {"-h", 0, true, ""},
        {"-x", 2, false, "Velmora: unknown option '-x'\n" + UsageLine() + "\n"},
        {"--geometry=10x10 part.stl", 2, false, "Velmora: unknown option '--geometry=10x10'\n" + UsageLine() + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string out = temp.Path("out"), err = temp.Path("err");
        int exitCode = -1;
        RunCommand("(env -u DISPLAY -u WAYLAND_DISPLAY '" OV_VELMORA_PROGRAM "' " + c.arguments + " >'" + out +
                       "' 2>'" + err + "')",
                   &exitCode);
        EXPECT_EQ(exitCode, c.exitCode);
        EXPECT_EQ(ReadTextFile(out), c.helpOnOutput ? HelpText() : "");
        EXPECT_EQ(ReadTextFile(err), c.errorText);
    }
}
#endif

} // namespace
