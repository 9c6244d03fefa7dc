/*
 * Checks the conversions between Windows-1251, UTF-8 and wide strings in both directions, from
 * single bytes up to whole strings. What has a counterpart must come back unchanged, and what has
 * none must turn into a replacement: '?' in Windows-1251, U+FFFD in wide text. The last test
 * covers conversion by encoding name, which reports failure through its return value.
 */
#include "platform/os/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CodepageTest, Windows1251MapsItsLettersAndSigns)
{
    const struct {
        unsigned char byte;
        wchar_t code;
    } cases[] = {
        {0x41, L'A'},     {0xC0, L'\x410'}, {0xFF, L'\x44F'}, {0xA8, L'\x401'},
        {0xB8, L'\x451'}, {0x88, L'\x20AC'}, {0xB9, L'\x2116'}, {0x98, L'\xFFFD'},
    };
    for (const auto& c : cases) {
        const std::string byte(1, static_cast<char>(c.byte));
        EXPECT_EQ(std::wstring(1, c.code), platform::cp1251_to_wide(byte)) << "byte " << int(c.byte);
        // Byte 0x98 has no character and decodes to U+FFFD, so there is no way back to test.
        if (c.code != L'\xFFFD') {
            EXPECT_EQ(byte, platform::wide_to_cp1251(std::wstring(1, c.code))) << "code " << int(c.code);
        }
    }
}

TEST(CodepageTest, EveryMappedByteSurvivesTheRoundTripThroughUtf8)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        if (b != 0x98)
            all += static_cast<char>(b);
    const std::string utf8 = platform::cp1251_to_utf8(all);
    EXPECT_TRUE(platform::is_valid_utf8(utf8));
    EXPECT_EQ(all, platform::utf8_to_cp1251(utf8));
    EXPECT_EQ(platform::cp1251_to_wide(all), platform::utf8_to_wide(utf8));
}

TEST(CodepageTest, WhatTheTargetCannotHoldIsReplaced)
{
    // The literal is split because b is a hex digit and would otherwise join the escape.
    EXPECT_EQ("a?b", platform::wide_to_cp1251(L"a\x4E2D" L"b"));
    // One four-byte character gives one '?', not four.
    EXPECT_EQ("?", platform::utf8_to_cp1251("\xF0\x9F\x98\x80"));
    const struct {
        const char* label;
        std::string bytes;
        std::wstring wide;
    } malformed[] = {
        {"overlong slash", "\xC0\xAFx", L"\xFFFDx"},
        {"encoded surrogate", "\xED\xA0\x80", L"\xFFFD"},
        {"cut-off sequence", "a\xE2\x82", L"a\xFFFD"},
        {"stray continuation", "\x80z", L"\xFFFDz"},
        {"lead byte before ASCII", "\xD0<", L"\xFFFD<"},
    };
    for (const auto& m : malformed) {
        EXPECT_FALSE(platform::is_valid_utf8(m.bytes)) << m.label;
        EXPECT_EQ(m.wide, platform::utf8_to_wide(m.bytes)) << m.label;
    }
}

TEST(CodepageTest, Utf8CoversEveryPlane)
{
    // The values sit at the edges of the UTF-8 lengths: 0x7FF is the last two-byte code and 0x800
    // the first of three.
    const std::wstring text = L"A\x7FF\x800\xFFFF\x10000\x10FFFF";
    const std::string utf8 = platform::wide_to_utf8(text);
    EXPECT_EQ(1u + 2 + 3 + 3 + 4 + 4, utf8.size());
    EXPECT_TRUE(platform::is_valid_utf8(utf8));
    EXPECT_EQ(text, platform::utf8_to_wide(utf8));
    EXPECT_TRUE(platform::is_valid_utf8("\xEF\xBF\xBD")) << "U+FFFD spelled out is valid";
}

TEST(CodepageTest, IconvConvertsByNameAndRefusesUnknownNames)
{
    std::string out = "unchanged";
    ASSERT_TRUE(platform::iconv_convert("WINDOWS-1251", "UTF-8", "\xC6", out));
    EXPECT_EQ("\xD0\x96", out);
    out = "unchanged";
    EXPECT_FALSE(platform::iconv_convert("NO-SUCH-ENCODING", "UTF-8", "x", out));
    // A refused conversion leaves the output as it was.
    EXPECT_EQ("unchanged", out);
}

} // namespace
