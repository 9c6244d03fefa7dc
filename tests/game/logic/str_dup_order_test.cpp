/*
 * Checks StrDupLess against the standard string order. Each pair of texts goes through the
 * comparator and through operator< of string_view, and the two answers must agree. The narrow
 * texts also fill a std::set in reverse list order, and walking it must give the same sequence as
 * std::sort.
 */
#include "game/lib/str_dup_less.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using korvo::StrDup;
using korvo::WStrDup;
using korvo::game::lib::StrDupLess;

// The catalogue's order decides what generation meets first: it must be the order of
// the texts byte by byte, whatever the prefix kept with each text settles.
TEST(StrDupLess, OrdersPooledTextsAsTheirBytes)
{
    // Many of these share their first eight bytes and differ only later or in length. The bytes
    // from \x80 up must sort after "z", which fails if char is compared as signed.
    const std::vector<std::string> texts = {
        "", "a", "ab", "abcdefg", "abcdefgh", "abcdefgha", "abcdefgi", "abcdefgh_tail_1", "abcdefgh_tail_10",
        "abcdefgh_tail_2", "abcdefgh\x01", "abcdefgh\xff", "static_1", "static_10", "static_1_b", "static_2",
        "Z", "z", "\x7f", "\x80", "\xff", "\xff\xff\xff\xff\xff\xff\xff\xff\x01", "\xff\xff\xff\xff\xff\xff\xff\xff",
    };
    const StrDupLess less;
    // Each text also meets itself, where less must be false, as a strict ordering requires.
    for (const std::string& a : texts)
        for (const std::string& b : texts)
            EXPECT_EQ(std::string_view(a) < std::string_view(b), less(StrDup(a), StrDup(b)))
                << '"' << a << "\" < \"" << b << '"';

    std::set<StrDup, StrDupLess> ordered;
    for (auto it = texts.rbegin(); it != texts.rend(); ++it)
        ordered.insert(StrDup(*it));
    std::vector<std::string> sorted = texts;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> met;
    for (const StrDup& s : ordered)
        met.push_back(s.str());
    // Equal vectors also prove that the set merged no two different texts.
    EXPECT_EQ(sorted, met);
}

TEST(StrDupLess, OrdersWideTextsAsTheirCharacters)
{
    const std::vector<std::wstring> texts = {L"", L"a", L"abcdefghij", L"abcdefghik", L"b", L"\u0416", L"abcdefgh"};
    const StrDupLess less;
    for (const std::wstring& a : texts)
        for (const std::wstring& b : texts)
            EXPECT_EQ(std::wstring_view(a) < std::wstring_view(b), less(WStrDup(a), WStrDup(b)));
}

} // namespace
