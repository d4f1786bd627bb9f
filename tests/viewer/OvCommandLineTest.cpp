// SPDX-License-Identifier: MIT
// The viewer's command line: options are never files, "--" ends them, and the
// program answers --help and unknown options before any window exists.
#include <gtest/gtest.h>

#include "OvCommandLine.h"
#include "OvRunProgram.h"

namespace {

using Strings = std::vector<std::string>;
using Action = OvCommandLine::Action;

// The cases show these rules: the first plain argument is the file and later ones are ignored
// ("a.stl", "b.stl" opens "a.stl"). An unknown option anywhere gives UsageError with no file, even
// after a file, and a lone "-" counts as an option. Help wins over a file that follows it. After
// the first "--" every argument, "--help" and a second "--" included, is a file name, and a bare
// "--" starts with no file.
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
        // Each case gets a program name put in front, as in a real argv, so the parser is expected
        // to skip the first element and look only at what follows.
        arguments.insert(arguments.begin(), "Velmora");
        SCOPED_TRACE(testing::PrintToString(arguments));
        const OvCommandLine parsed = ParseCommandLine(arguments);
        EXPECT_EQ(parsed.action, c.action);
        EXPECT_EQ(parsed.filePath, c.filePath);
        EXPECT_EQ(parsed.error, c.error);
    }
}

#ifdef OV_TEST_VELMORA
// The program itself, with no display: help and usage errors never reach the toolkit.
TEST(OvCommandLineTest, TheProgramAnswersHelpAndUnknownOptions)
{
    // The built program runs as its own process. Help must give exit code 0, the help text on
    // standard output and nothing on standard error. An unknown option must give exit code 2,
    // nothing on standard output, and the program name, the error and the usage line on standard
    // error. An option with "=" and a file after it is still unknown.
    const struct
    {
        Strings arguments;
        int exitCode;
        bool helpOnOutput;
        std::string errorText;
    } cases[] = {
        {{"--help"}, 0, true, ""},
        {{"-h"}, 0, true, ""},
        {{"-x"}, 2, false, "Velmora: unknown option '-x'\n" + UsageLine() + "\n"},
        {{"--geometry=10x10", "part.stl"},
         2,
         false,
         "Velmora: unknown option '--geometry=10x10'\n" + UsageLine() + "\n"},
    };
    for (const auto& c : cases) {
        Strings arguments = c.arguments;
        arguments.insert(arguments.begin(), OV_TEST_VELMORA);
        SCOPED_TRACE(testing::PrintToString(arguments));
        OvProgramOptions options;
        // Both display variables are set to empty values, so a case passes only if the program
        // answers before it needs a display.
        options.environment = {"DISPLAY=", "WAYLAND_DISPLAY="};
        options.timeoutSeconds = 60;
        const OvProgramRun run = OvRunProgram(arguments, options);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, c.helpOnOutput ? HelpText() : "");
        EXPECT_EQ(run.err, c.errorText);
    }
}
#endif

} // namespace
