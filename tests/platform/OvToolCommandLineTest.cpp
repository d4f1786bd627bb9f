// SPDX-License-Identifier: MIT
#include "OvToolCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row of the switch table: the arguments that follow the program's name, and the input path,
// output path and mode word that parsing them must leave; label names the row in the failure
// trace.
struct CommandLineCase
{
    const char* label;
    std::vector<const char*> arguments; // after the program's name
    std::string inputPath;
    std::string outputPath;
    std::string modeWord;
};

// Puts a fixed program path in front as argv[0], so each row lists only its switches; argc counts
// that name too, and each call parses into a fresh info.
OvCommandLineInfo Parse(const std::vector<const char*>& arguments)
{
    std::vector<const char*> argv {"/usr/bin/Brenthal"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    OvCommandLineInfo info;
    ParseToolCommandLine(static_cast<int>(argv.size()), argv.data(), info);
    return info;
}

TEST(OvToolCommandLine, ParsesTheSwitchTable)
{
    // Rows as the expected values read them: the character after a three-letter name is a
    // separator of any kind, so "/ovix:abc" gives ovi the value ":abc"; a bare "/ovi" later resets
    // the path to empty; "/OVI" is not matched, while the value "XYZ" keeps its case; outer blanks
    // and one pair of outer quotes are stripped, but inner quotes stay.
    const CommandLineCase cases[] = {
        {"viewer's form",
         {"/ovi:/tmp/in.obj", "/ovo:/tmp/out.step", "/ovx:xyz"},
         "/tmp/in.obj",
         "/tmp/out.step",
         "xyz"},
        {"hyphen like slash", {"-ovi:a.obj", "-ovo:b.igs", "-ovx:zyx"}, "a.obj", "b.igs", "zyx"},
        {"any separator", {"/ovi=a.obj", "/ovo b.obj", "/ovx|abc"}, "a.obj", "b.obj", "abc"},
        {"name alone gives empty", {"/ovi:a", "/ovi", "/ovx:"}, "", "", ""},
        {"longer word counts", {"/ovix:abc"}, ":abc", "", ""},
        {"capitals are ignored", {"/OVI:a.obj", "/ovo:b.obj", "/ovx:XYZ"}, "", "b.obj", "XYZ"},
        {"blanks and quotes at the ends",
         {"/ovi:  \"\"/a b/c.obj\" \t", "/ovo:\"x\"y\".obj\""},
         "/a b/c.obj",
         "x\"y\".obj",
         ""},
        {"quotes keep inner blanks", {"/ovi:\" a \""}, " a ", "", ""},
        {"last value counts", {"/ovo:first", "/ovo:second"}, "", "second", ""},
        {"plain arguments ignored", {"ovi:a.obj", "/home/user", "-", "/", ""}, "", "", ""},
        {"unknown switch ignored", {"/ov:a", "/help", "/ovx:xyz"}, "", "", "xyz"},
        {"only quotes", {"/ovi:\"\"\""}, "", "", ""},
        {"utf-8 kept", {"/ovi:/tmp/Bäume 3/ü.obj"}, "/tmp/Bäume 3/ü.obj", "", ""},
    };
    // Each row gets its own parse, so no value carries over from an earlier row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const OvCommandLineInfo info = Parse(c.arguments);
        EXPECT_EQ(info.inputPath, c.inputPath);
        EXPECT_EQ(info.outputPath, c.outputPath);
        EXPECT_EQ(info.modeWord, c.modeWord);
    }
}

// The second argument says whether the text came as a switch; the text is passed without its slash
// or hyphen, and when it is not a switch the fields stay untouched.
TEST(OvToolCommandLine, ParseParamLooksOnlyAtSwitches)
{
    OvCommandLineInfo info;
    info.ParseParam("ovi:a.obj", false);
    EXPECT_EQ(info.inputPath, "");
    info.ParseParam("ovi:a.obj", true);
    EXPECT_EQ(info.inputPath, "a.obj");
}

} // namespace
