// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "OvCodePage.h"

namespace {

TEST(OvCodePage, EightBitTextBecomesUtf8)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        std::string utf8;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"ASCII", "Body 1", "Body 1"},
        {"valid UTF-8 stays", "K\xC3\xB6rper \xE2\x82\xAC", "K\xC3\xB6rper \xE2\x82\xAC"},
        {"Windows-1252 o-umlaut", "K\xF6rper", "K\xC3\xB6rper"},
        {"Windows-1252 euro sign", "\x80", "\xE2\x82\xAC"},
        {"truncated sequence", "a\xE2\x82", "a\xC3\xA2\xE2\x80\x9A"},
        {"overlong form", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"mixed", "\xC3\xA9-\xE9", "\xC3\xA9-\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Valid UTF-8 passes through, and each byte that does not begin a complete valid sequence
        // becomes one character of its own: "a\xE2\x82" gives 'a' plus two separately encoded
        // characters.
        EXPECT_EQ(EightBitToUtf8(c.bytes), c.utf8);
        EXPECT_TRUE(IsValidUtf8(EightBitToUtf8(c.bytes)));
    }
}

TEST(OvCodePage, WideRoundTrip)
{
    EXPECT_EQ(WideToAnsi(L""), "");
    EXPECT_EQ(AnsiToWide(""), L"");
    const std::wstring wide = L"K\u00F6rper \u20AC \U0001F600";
    EXPECT_EQ(AnsiToWide(WideToAnsi(wide)), wide);
    EXPECT_EQ(AnsiToWide("\xF6"), L"\u00F6");
    std::string out;
    // AppendUtf8 takes a code point; a lone surrogate comes out as the three bytes of the
    // replacement character.
    AppendUtf8(out, 0xD800); // a lone surrogate cannot be encoded
    EXPECT_EQ(out, "\xEF\xBF\xBD");
}

} // namespace
