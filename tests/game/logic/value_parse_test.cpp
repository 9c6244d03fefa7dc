#include "game/lib/value_parse.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::uint32_t bits_of(float f)
{
    std::uint32_t b = 0;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// The pairs' numbers read as strtod reads them, bit for bit, whichever way the reader
// takes: short integers, signs, zeros, decimals, exponents, hex, blanks and junk.
TEST(ValueParse, PairNumbersReadAsStrtodReadsThem)
{
    const char* const texts[] = {
        "0", "-0", "+0", "12", "-12", "+12", "7;3", "1234567", "-1234567", "12345678", "16777217", "123456789",
        "007", "1.5", "-0.25", "1e3", "1E3", "12e", "0x10", "0X1p3", " 5", "\t-5", "5 ", "-12abc", "12;", "",
        ";", "-", "+", "abc", "inf", "-nan", "3.", ".5", "2147483648", "99999999999", "- 5", "+-3", " \n 7",
        "\v-8", " 1234567", " 12345678",
    };
    for (const char* text : texts) {
        const float expected = static_cast<float>(std::strtod(text, nullptr));
        const std::string pair = std::string(text) + ";" + text;
        const auto [x, y] = korvo::game::lib::vector2f_from_string(pair, false);
        EXPECT_EQ(bits_of(expected), bits_of(x)) << '"' << text << '"';
        const char* after = std::strchr(pair.c_str(), ';') + 1;
        EXPECT_EQ(bits_of(static_cast<float>(std::strtod(after, nullptr))), bits_of(y)) << '"' << text << '"';
    }
}

// Whole pair texts, both numbers as strtod reads them from the text and from after the
// first ';': pairs of short integers as the files write them, and near ones that differ
// by a sign, a blank, a digit too many, a fraction or what follows the second number.
TEST(ValueParse, PairTextsReadAsStrtodReadsTheirTwoNumbers)
{
    const char* const texts[] = {
        "12;7", "12; 7", "0;0", "007;030", "1234567;7654321", "12345678;1", "1;12345678", "-3;4", "3;-4", "+3;4",
        "3;+4", " 3;4", "3 ;4", "3;\t4", "3;  4", "12;7 ", "12;7;9", "12;7.5", "12.5;7", "12;7e1", "12;0x10",
        "12;", "12; ", ";7", "12;7a", "12;-0", "4294967296;1", "9999999;9999999",
    };
    for (const char* text : texts) {
        const auto [x, y] = korvo::game::lib::vector2f_from_string(text, false);
        EXPECT_EQ(bits_of(static_cast<float>(std::strtod(text, nullptr))), bits_of(x)) << '"' << text << '"';
        EXPECT_EQ(bits_of(static_cast<float>(std::strtod(std::strchr(text, ';') + 1, nullptr))), bits_of(y))
            << '"' << text << '"';
    }
}

} // namespace
