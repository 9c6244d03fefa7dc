#include "k/str_dup.h"
#include "k/str_dup_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

using korvo::StrDup;
using korvo::WStrDup;

// The pool lives as long as the process and keeps every text it met, so a test that needs
// texts new to it (run again by --gtest_repeat) makes them new on each run. The run's
// number is closed by a second mark: texts made by adding to one run's text ("#1" and
// "0") would otherwise be those of another run ("#10").
std::string new_to_the_pool(const std::string& text)
{
    static int runs = 0;
    return text + "#" + std::to_string(++runs) + "#";
}

TEST(StrDup, EqualTextsGiveTheSameHandleWhateverTheSource)
{
    const char buffer[] = {'S', 't', 'a', 't', 'i', 'c', 'X'};
    const std::string owned = "Static";
    const StrDup from_literal("Static");
    const StrDup cases[] = {StrDup(owned), StrDup(buffer, 6), StrDup(std::string_view("Static"))};
    for (const StrDup& s : cases) {
        EXPECT_EQ(from_literal.handle(), s.handle());
        EXPECT_TRUE(from_literal == s);
        EXPECT_EQ("Static", s.str());
    }
    // The handle points into the pool, not into the caller's text.
    EXPECT_NE(static_cast<const void*>(owned.c_str()), from_literal.handle());
    EXPECT_NE(static_cast<const void*>(buffer), cases[1].handle());
}

TEST(StrDup, DifferentTextsGiveDifferentHandles)
{
    const StrDup upper("Static");
    const char* others[] = {"static", "Static ", "Stati", "Static2"};
    for (const char* text : others) {
        const StrDup other(text);
        EXPECT_NE(upper, other) << text;
        EXPECT_EQ(std::string(text), other.str());
    }
}

TEST(StrDup, EmptyHandleIsEqualToEveryEmptyText)
{
    const StrDup by_default;
    const StrDup cases[] = {StrDup(""), StrDup(std::string()), StrDup("xyz", 0),
                            StrDup(static_cast<const char*>(nullptr))};
    for (const StrDup& s : cases) {
        EXPECT_EQ(by_default, s);
        EXPECT_TRUE(s.empty());
        EXPECT_EQ(0u, s.size());
        EXPECT_STREQ("", s.c_str());
    }
}

TEST(StrDup, TextEndsAtItsFirstNullCharacter)
{
    const StrDup with_null(std::string("ab\0cd", 5));
    EXPECT_EQ(StrDup("ab"), with_null);
    EXPECT_EQ(2u, with_null.size());
}

// The pool finds a text's first null character on the words it hashes: at any place
// of a text of any length, among bytes that look like a null to a careless test (0x01,
// 0x80, 0x81, 0xff), and in none, a text pooled alone or together gets the handle of
// the part before its first null character.
TEST(StrDup, TextsEndAtTheirFirstNullCharacterAtEveryPlace)
{
    const unsigned char fillers[] = {0x01, 0x80, 0x81, 0xff, 'n'};
    // Texts new to the pool, and texts of every short length (met again when repeated).
    for (const std::string& prefix : {new_to_the_pool("z"), std::string()}) {
        for (std::size_t length = 1; length <= 40; ++length) {
            for (const unsigned char filler : fillers) {
                const std::string text = prefix + std::string(length, static_cast<char>(filler));
                for (std::size_t at = 0; at <= length; ++at) {
                    SCOPED_TRACE(testing::Message() << '"' << prefix << "\", length " << length << ", null at " << at
                                                    << ", filler " << int(filler));
                    std::string with_null = text;
                    if (at < length)
                        with_null[prefix.size() + at] = '\0';
                    const std::string_view whole(with_null);
                    const std::size_t kept = prefix.size() + at;
                    const StrDup expected(std::string(with_null.data(), kept));
                    EXPECT_EQ(kept, expected.size());
                    EXPECT_EQ(expected, StrDup(whole.data(), whole.size()));
                    EXPECT_EQ(expected, StrDup(whole));
                    // The text one byte shorter, and the part from the null on, pooled
                    // together with it.
                    const std::string_view from_null = whole.substr(kept);
                    const std::string_view texts[] = {whole, whole.substr(0, whole.size() - 1), from_null};
                    StrDup together[3];
                    korvo::pool_all(texts, 3, together);
                    EXPECT_EQ(expected, together[0]);
                    EXPECT_EQ(StrDup(std::string(texts[1].data(), std::min(kept, texts[1].size()))), together[1]);
                    EXPECT_EQ(StrDup(), together[2]) << "a text that starts with a null is empty";
                    EXPECT_EQ(StrDup(), StrDup(from_null.data(), from_null.size()));
                }
            }
        }
    }
}

TEST(StrDup, HandlesWorkAsKeysAndSurviveCopies)
{
    std::map<StrDup, int> by_handle;
    std::unordered_set<StrDup> hashed;
    for (int i = 0; i < 200; ++i) {
        by_handle[StrDup("name" + std::to_string(i % 50))] += 1;
        hashed.insert(StrDup("name" + std::to_string(i % 50)));
    }
    EXPECT_EQ(50u, by_handle.size());
    EXPECT_EQ(50u, hashed.size());
    EXPECT_EQ(4, by_handle[StrDup("name7")]);
    // Pooling many more texts must not move the earlier ones.
    const StrDup early("early-text");
    const char* early_chars = early.c_str();
    for (int i = 0; i < 5000; ++i)
        StrDup("filler" + std::to_string(i));
    EXPECT_EQ(early_chars, StrDup("early-text").c_str());
    EXPECT_STREQ("early-text", early_chars);
}

// Names that share long prefixes, many of them, and texts longer than a block of the
// pool: each keeps its text, its length and its ordering prefix, and is found again.
TEST(StrDup, ManyAndLongTextsKeepTheirTextLengthAndPrefix)
{
    std::vector<std::string> texts;
    for (int i = 0; i < 30000; ++i)
        texts.push_back("pool_many_" + std::to_string(i));
    for (std::size_t length : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 255u, 16383u, 16384u, 20000u, 70000u})
        texts.push_back(std::string(length, static_cast<char>('a' + length % 26)) + "|long");
    texts.push_back("\x80\xff high bytes");
    std::vector<StrDup> handles;
    for (const std::string& text : texts)
        handles.emplace_back(text);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& text = texts[i];
        const StrDup& s = handles[i];
        ASSERT_EQ(text.size(), s.size()) << i;
        ASSERT_EQ(text, s.view()) << i;
        ASSERT_EQ('\0', s.c_str()[s.size()]) << i;
        std::uint64_t prefix = 0;
        for (std::size_t k = 0; k < 8; ++k)
            prefix = (prefix << 8) | (k < text.size() ? static_cast<unsigned char>(text[k]) : 0u);
        ASSERT_EQ(prefix, s.order_prefix()) << i;
        StrDup found;
        ASSERT_TRUE(StrDup::find(text, found)) << i;
        ASSERT_EQ(s, found) << i;
        ASSERT_EQ(s, StrDup(text)) << i;
    }
    EXPECT_EQ(0u, StrDup().order_prefix());
    EXPECT_EQ(0u, StrDup().size());
}

TEST(StrDup, FindAnswersOnlyPooledTexts)
{
    StrDup found;
    EXPECT_FALSE(StrDup::find("never-pooled-before-7f3a", found));
    EXPECT_TRUE(found.empty()) << "a failed find must leave the handle alone";
    const std::size_t count = korvo::detail::pooled_count(static_cast<const char*>(nullptr));
    EXPECT_FALSE(StrDup::find("never-pooled-before-7f3a", found));
    EXPECT_EQ(count, korvo::detail::pooled_count(static_cast<const char*>(nullptr)))
        << "find must not pool the text";

    const StrDup pooled("pooled-for-find");
    EXPECT_TRUE(StrDup::find("pooled-for-find", found));
    EXPECT_EQ(pooled, found);
    EXPECT_TRUE(StrDup::find("", found));
    EXPECT_EQ(StrDup(), found);
}

// Asking ahead is a hint: it pools nothing, and texts pooled after it (or before) keep
// their handles and texts, whatever it was asked for (empty texts, texts with a null
// character, texts pooled already, long ones), one text at a time or several at once,
// for their places or for their pooled texts.
TEST(StrDup, AskingAheadPoolsNothingAndChangesNoHandle)
{
    const StrDup before("asked-ahead-pooled-before");
    const std::string long_text(5000, 'q');
    const std::string with_null("asked-ahead\0tail", 16);
    const std::string never_pooled = new_to_the_pool("asked-ahead-never-pooled");
    const std::size_t count = korvo::detail::pooled_count(static_cast<const char*>(nullptr));
    const std::string_view texts[] = {std::string_view(never_pooled), std::string_view(),
                                      std::string_view(long_text), std::string_view(with_null),
                                      std::string_view("asked-ahead-pooled-before")};
    for (const std::string_view text : texts)
        korvo::pool_ahead(text);
    std::uint64_t hashes[std::size(texts)];
    korvo::pool_ahead(texts, std::size(texts), hashes);
    korvo::pool_ahead_texts(texts, hashes, std::size(texts));
    korvo::pool_ahead(texts, 0, hashes);
    korvo::pool_ahead_texts(texts, hashes, 0);
    EXPECT_EQ(count, korvo::detail::pooled_count(static_cast<const char*>(nullptr)));
    StrDup found;
    EXPECT_FALSE(StrDup::find(never_pooled, found));
    EXPECT_FALSE(StrDup::find(long_text, found));
    EXPECT_EQ(before, StrDup("asked-ahead-pooled-before"));
    const StrDup after(never_pooled);
    EXPECT_EQ(after.view(), never_pooled);
    EXPECT_EQ(after, StrDup(never_pooled));
}

// A text's ordinal is its place in the order the pool first met texts: a new text
// takes the next one, a text met again keeps its own, and no two texts share one,
// however many are pooled and however long (long texts get blocks of their own);
// wide texts count apart.
TEST(StrDup, OrdinalsFollowTheOrderTextsWereFirstPooled)
{
    EXPECT_EQ(0u, StrDup().ordinal());
    EXPECT_EQ(0u, StrDup("").ordinal());
    EXPECT_EQ(0u, WStrDup().ordinal());
    const auto narrow_count = [] { return korvo::detail::pooled_count(static_cast<const char*>(nullptr)); };
    const std::string prefix = new_to_the_pool("ordinal_");
    std::vector<std::string> texts;
    for (int i = 0; i < 5000; ++i)
        texts.push_back(prefix + std::to_string(i) + (i % 97 == 0 ? std::string(20000, 'o') : std::string()));
    std::vector<StrDup> pooled;
    for (const std::string& text : texts) {
        const std::size_t before = narrow_count();
        pooled.push_back(StrDup(text));
        ASSERT_EQ(before + 1, pooled.back().ordinal()) << text;
    }
    const std::size_t count = narrow_count();
    std::unordered_set<std::size_t> seen;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const StrDup again(texts[i]);
        ASSERT_EQ(pooled[i].ordinal(), again.ordinal()) << texts[i];
        ASSERT_TRUE(seen.insert(again.ordinal()).second) << texts[i];
    }
    EXPECT_EQ(count, narrow_count()) << "texts met again are not pooled again";
    const WStrDup wide(std::wstring(prefix.begin(), prefix.end()) + L"wide");
    EXPECT_EQ(korvo::detail::pooled_count(static_cast<const wchar_t*>(nullptr)), wide.ordinal());
    EXPECT_EQ(count, narrow_count());
}

// Pooling several texts at once gives each the handle it gets alone, in order: texts
// new to the pool and pooled already, repeats within one handful and across handfuls,
// empty ones, ones cut at a null character, long ones; the texts it pooled are then
// found as any other. So does pooling them with the hashes that asking ahead for them
// kept, whether the pool met them in between or not.
TEST(StrDup, PoolingTogetherGivesTheHandlesOfPoolingAlone)
{
    const StrDup known("together_known");
    const std::string long_text(30000, 'g');
    const std::string with_null("together_cut\0tail", 17);
    struct Case {
        const char* what;
        std::vector<std::string_view> texts;
    };
    std::vector<std::string> many_texts;
    for (int i = 0; i < 21; ++i)
        many_texts.push_back("together_many_" + std::to_string(i % 13));
    std::vector<std::string_view> many(many_texts.begin(), many_texts.end());
    const Case cases[] = {
        {"none", {}},
        {"one new text", {"together_alone"}},
        {"new and known", {"together_new", "together_known", "together_new_2"}},
        {"a repeat", {"together_twice", "together_twice"}},
        {"empty texts", {"", "together_after_empty", std::string_view()}},
        {"cut at a null character", {with_null, "together_cut"}},
        {"a long text", {long_text, "together_short"}},
        {"repeats across handfuls", many},
    };
    // Each case is pooled alone first, then under other texts (a prefix makes them new
    // to the pool) with the hashes asking ahead kept, its last text pooled by another
    // lookup in between.
    for (const char* prefix : {"", "ahead_"}) {
        const bool ask_ahead = *prefix != '\0';
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(ask_ahead ? "with the hashes kept" : "alone");
            std::vector<std::string> owned;
            for (const std::string_view text : c.texts)
                owned.push_back(text.empty() ? std::string() : prefix + std::string(text));
            const std::vector<std::string_view> texts(owned.begin(), owned.end());
            std::vector<StrDup> together(texts.size(), StrDup("together_stale"));
            if (ask_ahead) {
                std::vector<std::uint64_t> hashes(texts.size(), 7);
                korvo::pool_ahead(texts.data(), texts.size(), hashes.data());
                if (!texts.empty())
                    (void)StrDup(texts.back().data(), texts.back().size());
                korvo::pool_ahead_texts(texts.data(), hashes.data(), texts.size());
                korvo::pool_all(texts.data(), hashes.data(), texts.size(), together.data());
            } else {
                korvo::pool_all(texts.data(), texts.size(), together.data());
            }
            for (std::size_t i = 0; i < texts.size(); ++i) {
                const std::string_view text = texts[i].substr(0, texts[i].find('\0'));
                StrDup found;
                ASSERT_TRUE(StrDup::find(text, found)) << i;
                EXPECT_EQ(found, together[i]) << i;
                EXPECT_EQ(text, together[i].view()) << i;
                EXPECT_EQ(StrDup(texts[i].data(), texts[i].size()), together[i]) << i;
            }
        }
    }
    EXPECT_EQ(known, StrDup("together_known"));
}

// Threads that pool the same new texts at once, one at a time and several together, get
// the same handle for each text, each holding its text, and the pool counts every text
// once, with an ordinal of its own.
TEST(StrDup, ThreadsPoolingAtOnceShareOneHandlePerText)
{
    constexpr int threads = 4;
    constexpr int count = 3000;
    const std::string prefix = new_to_the_pool("threads_");
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i)
        texts.push_back(prefix + std::to_string(i));
    const std::size_t before = korvo::detail::pooled_count(static_cast<const char*>(nullptr));
    std::vector<std::vector<StrDup>> got(threads, std::vector<StrDup>(texts.size()));
    {
        std::vector<std::thread> running;
        for (int t = 0; t < threads; ++t) {
            running.emplace_back([&texts, &out = got[t], t] {
                // Each thread starts elsewhere, so that they meet new texts and texts
                // another has just pooled.
                for (std::size_t k = 0; k < texts.size(); k += 2) {
                    const std::size_t i = ((k + static_cast<std::size_t>(t) * 701) % texts.size()) & ~std::size_t{1};
                    if (t % 2 == 0) {
                        out[i] = StrDup(texts[i]);
                        out[i + 1] = StrDup(texts[i + 1]);
                    } else {
                        const std::string_view pair[] = {texts[i], texts[i + 1]};
                        korvo::pool_all(pair, 2, &out[i]);
                    }
                }
            });
        }
        for (std::thread& thread : running)
            thread.join();
    }
    EXPECT_EQ(before + texts.size(), korvo::detail::pooled_count(static_cast<const char*>(nullptr)));
    std::unordered_set<std::size_t> ordinals;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(texts[i], got[0][i].view()) << i;
        for (int t = 1; t < threads; ++t)
            ASSERT_EQ(got[0][i], got[t][i]) << i << " on thread " << t;
        ASSERT_TRUE(ordinals.insert(got[0][i].ordinal()).second) << i;
        ASSERT_EQ(got[0][i], StrDup(texts[i])) << i;
    }
}

TEST(StrDup, WideTextsHaveTheirOwnPool)
{
    const WStrDup a(L"Presentation");
    const WStrDup b(std::wstring(L"Presentation"));
    EXPECT_EQ(a, b);
    EXPECT_NE(WStrDup(L"presentation"), a);
    EXPECT_EQ(std::wstring(L"Presentation"), a.str());
}

// The pool's hash of a text depends on its bytes alone: not on where they lie, nor on
// the bytes around them (its last ones are read by whole loads, which must take none
// from outside), and a change of any one byte changes it, at every length up to a few
// words.
TEST(StrDup, PoolHashTakesEveryByteOfTheTextAndNoOther)
{
    std::vector<unsigned char> text(40);
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<unsigned char>(i * 37 + 201);
    for (std::size_t length = 0; length <= text.size(); ++length) {
        SCOPED_TRACE(length);
        const std::uint64_t hash = korvo::detail::pool_hash(text.data(), length);
        for (std::size_t offset = 0; offset < 8; ++offset) {
            for (const unsigned char around : {0x00, 0xff, 0x5a}) {
                std::vector<unsigned char> placed(length + 24, around);
                std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length),
                          placed.begin() + static_cast<std::ptrdiff_t>(8 + offset));
                ASSERT_EQ(hash, korvo::detail::pool_hash(placed.data() + 8 + offset, length))
                    << "offset " << offset << ", bytes around " << int(around);
            }
        }
        for (std::size_t at = 0; at < length; ++at) {
            std::vector<unsigned char> changed(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
            for (const unsigned char flip : {0x01, 0x80}) {
                changed[at] ^= flip;
                ASSERT_NE(hash, korvo::detail::pool_hash(changed.data(), length)) << "byte " << at;
                changed[at] ^= flip;
            }
        }
        if (length > 0) {
            EXPECT_NE(hash, korvo::detail::pool_hash(text.data(), length - 1)) << "a text and its prefix";
        }
    }
}

TEST(StrDup, HashFollowsTheFiveTimesRule)
{
    struct Case {
        std::string text;
        std::size_t expected;
    };
    const Case cases[] = {
        {"", 0},
        {"a", 97},
        {"ab", 5 * 97 + 98},
        {"abc", 5 * (5 * 97 + 98) + 99},
        // bytes above 127 count as negative signed characters
        {"\xff", static_cast<std::size_t>(-1)},
        {"a\xff", static_cast<std::size_t>(5 * 97 - 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, korvo::text_hash(c.text.data(), c.text.size())) << '"' << c.text << '"';
}

} // namespace
