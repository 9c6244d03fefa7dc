/*
 * Fills a substitution table with set, runs apply on a string and compares the string afterwards,
 * since apply edits its argument in place. Narrow and wide strings use the same two calls but
 * separate entries. The later tests pin down the order in which keys are applied, and that
 * replacement ends even when a value contains its own key.
 */
#include "k/substitute.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextSubstitutions, WideTableReplacesEveryOccurrence)
{
    korvo::TextSubstitutions subs;
    subs.set(L"%total%", 5);
    subs.set(L"%success%", std::wstring(L"3"));
    subs.set(L"%minus%", -2);
    // 4000000000 is above the signed 32-bit maximum of 2147483647, so a conversion through int
    // would print a negative number.
    subs.set(L"%big%", 4000000000u);
    subs.set(L"%name%", L"Anna");

    struct Case {
        std::wstring text;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"%success%/%total%", L"3/5"},
        {L"%total% %total% %total%", L"5 5 5"},
        {L"[%minus%]", L"[-2]"},
        {L"%big%", L"4000000000"},
        {L"no placeholders here", L"no placeholders here"},
        {L"%unknown% stays", L"%unknown% stays"},
        {L"%name%%name%", L"AnnaAnna"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        std::wstring text = c.text;
        subs.apply(text);
        EXPECT_EQ(c.expected, text);
    }
}

TEST(TextSubstitutions, NarrowAndWideTablesAreSeparate)
{
    korvo::TextSubstitutions subs;
    subs.set("%value%", "narrow");
    subs.set(L"%value%", L"wide");
    std::string narrow = "%value%";
    std::wstring wide = L"%value%";
    subs.apply(narrow);
    subs.apply(wide);
    EXPECT_EQ("narrow", narrow);
    EXPECT_EQ(L"wide", wide);
}

TEST(TextSubstitutions, SettingAgainReplacesTheValue)
{
    korvo::TextSubstitutions subs;
    subs.set("%value%", "1");
    subs.set("%value%", std::string("2"));
    // A null pointer is stored as an empty value: its placeholder disappears from the text and the
    // entry still counts towards the size of 2.
    subs.set("%empty%", static_cast<const char*>(nullptr));
    std::string text = "%value%|%empty%";
    subs.apply(text);
    EXPECT_EQ("2|", text);
    EXPECT_EQ(2u, subs.narrow().size());
}

TEST(TextSubstitutions, KeysApplyInAscendingOrderAndSearchFromTheStart)
{
    korvo::TextSubstitutions subs;
    // "%a%" comes before "%b%": the value of %b% is not searched for %a% any more.
    subs.set("%a%", "A");
    subs.set("%b%", "%a%");
    std::string text = "%b%%a%";
    subs.apply(text);
    EXPECT_EQ("%a%A", text);

    // A replacement that forms a new occurrence with the text before it is replaced too.
    korvo::TextSubstitutions joining;
    joining.set("ab", "b");
    // Each pass shortens the text by one: "aaab", "aab", "ab", "b".
    std::string chain = "aaab";
    joining.apply(chain);
    EXPECT_EQ("b", chain);
}

TEST(TextSubstitutions, ValueContainingItsKeyEnds)
{
    korvo::TextSubstitutions subs;
    subs.set("%x%", "<%x%>");
    // This value doubles its key, so searching the inserted text again would never finish.
    subs.set(L"%x%", L"%x%%x%");
    std::string narrow = "%x% and %x%";
    std::wstring wide = L"%x%";
    subs.apply(narrow);
    subs.apply(wide);
    EXPECT_EQ("<%x%> and <%x%>", narrow);
    EXPECT_EQ(L"%x%%x%", wide);
}

} // namespace
