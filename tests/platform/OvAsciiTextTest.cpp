// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "OvAsciiText.h"

namespace {

// The "C" locale's rules: bytes of 128 and above (UTF-8 text) are never space
// and keep their case.
TEST(OvAsciiText, WhiteSpaceAndCaseAsInTheCLocale)
{
    for (const char c : std::string(" \t\n\v\f\r"))
        EXPECT_TRUE(IsAsciiSpace(c)) << int(c);
    for (const char c : std::string("a_0\x85\xa0\xc3"))
        EXPECT_FALSE(IsAsciiSpace(c)) << int(c);

    struct Case
    {
        std::string text, trimmed, lowered;
    };
    const Case cases[] = {
        {"", "", ""},
        {" \t\r\n", "", " \t\r\n"},
        {"\v Mesh One\f", "Mesh One", "\v mesh one\f"},
        {"GRÜN Ä\xa0", "GRÜN Ä\xa0", "grÜn Ä\xa0"},
        {"STEP", "STEP", "step"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TrimAsciiSpace(c.text), c.trimmed);
        std::string lowered = c.text;
        LowerAscii(lowered);
        EXPECT_EQ(lowered, c.lowered);
    }
}

} // namespace
