/*
 * Checks the language text store: looking texts up by key path, reporting or creating missing
 * ones, editing, removing, saving, and the process-wide list of stores. A key is a path of element
 * names, with "/@name" at its end for an attribute. Tests that depend on what happens to a missing
 * text first set the process-wide creation switch through a guard, which puts it back at the end
 * of the scope. Files live in a temporary folder made for each test that needs one.
 */
#include "data_access/lang_texts.h"

#include "base/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using korvo::engine::LanguageText;

// Keeps the process-wide switch as it was found.
struct CreateMissing {
    // The old value is read in the initialiser, before the body overwrites the switch.
    explicit CreateMissing(bool on) : m_was(LanguageText::create_missing_texts())
    {
        LanguageText::set_create_missing_texts(on);
    }
    ~CreateMissing() { LanguageText::set_create_missing_texts(m_was); }
    bool m_was;
};

// The menu text has line breaks and spaces around it and the title has spaces inside its quotes,
// to tell trimmed from untrimmed reading. The bytes D0 96 are UTF-8 for U+0416, the \x416 expected
// below.
const char* sample = "<texts>\n"
                     "  <menu title=\"  Main  \" a=\"1\" b=\"2\">\n    Play \xD0\x96\n  </menu>\n"
                     "  <with_at><x z=\"inner\"/></with_at>\n"
                     "</texts>";

TEST(LanguageTextTest, TextsAreReadByKeyPath)
{
    korvo::test::TempDir dir;
    dir.write_file("en.xml", sample);
    CreateMissing off(false);
    LanguageText store;
    store.load((dir / "en.xml").string());
    // With creation off, a text that does not exist comes back as its own key.
    const struct {
        const char* key;
        const wchar_t* text;
        bool exists;
    } cases[] = {
        {"texts/menu", L"Play \x416", true},        // element text, trimmed
        {"texts/menu/@title", L"  Main  ", true},   // attribute, untrimmed
        {"texts/menu/@none", L"texts/menu/@none", false},
        {"texts/nothing", L"texts/nothing", false},
        {"texts/with_at/x/@z", L"inner", true},
        {"texts/with_at/@x/@z", L"texts/with_at/@x/@z", false}, // split at the last "/@"
        {"texts/menu/@", L"texts/menu/@", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.exists, store.text_exist(c.key)) << c.key;
        EXPECT_EQ(std::wstring(c.text), store.text(c.key)) << c.key;
    }
    // Half of the lookups above missed, and even those must leave the store unmodified.
    EXPECT_FALSE(store.is_modified()) << "reading changes nothing";
}

// A missing text shows the player its key: the first asking for each names it and the
// file, once, so that the log says which texts a language lacks.
TEST(LanguageTextTest, AMissingTextIsReportedOnceWithItsFile)
{
    korvo::test::TempDir dir;
    dir.write_file("en.xml", sample);
    CreateMissing off(false);
    LanguageText store;
    store.load((dir / "en.xml").string());
    // Capturing starts after the load, so only messages from the lookups are seen.
    korvo::test::LogCapture log;
    store.text("texts/menu");
    store.text("texts/menu/@title");
    EXPECT_EQ("", log.text()) << "texts that exist log nothing";
    // Two different missing keys, asked for in turn three times, show that the store remembers
    // each key and not just the last one.
    for (int i = 0; i < 3; ++i) {
        store.text("texts/nothing");
        store.text("texts/menu/@none");
    }
    const std::string text = log.text();
    for (const char* key : {"\"texts/nothing\"", "\"texts/menu/@none\""}) {
        const std::size_t first = text.find(key);
        ASSERT_NE(first, std::string::npos) << key << " in " << text;
        // Searching again from just past the first hit finds any second report of the same key.
        EXPECT_EQ(text.find(key, first + 1), std::string::npos) << key << " reported once";
    }
    EXPECT_NE(text.find("en.xml"), std::string::npos) << text;
    EXPECT_FALSE(store.text_exist("texts/nothing")) << "reporting creates nothing";
}

TEST(LanguageTextTest, MissingTextsAreCreatedWhenAsked)
{
    CreateMissing on(true);
    LanguageText store; // no file: an empty store
    // The lookup itself creates the element path and the attribute, whose value becomes "hint" and
    // not the whole key.
    EXPECT_EQ(L"hint", store.text("screen/button/@hint")) << "a created attribute holds its own name";
    EXPECT_TRUE(store.text_exist("screen/button/@hint"));
    EXPECT_EQ(L"", store.text("screen/label")) << "a created element holds no text";
    EXPECT_TRUE(store.text_exist("screen/label"));
    EXPECT_TRUE(store.is_modified());
    // Even with creation on, a key that ends in "/@" falls back to being its own text.
    EXPECT_EQ(L"screen/@", store.text("screen/@")) << "no attribute name: nothing to create";
}

TEST(LanguageTextTest, SetTextCreatesReplacesAndMovesAttributes)
{
    CreateMissing off(false);
    LanguageText store;
    store.set_text("t/e/@b", L"");
    EXPECT_EQ(L"b", store.text("t/e/@b")) << "an empty text on a new attribute stores its name";
    store.set_text("t/e/@a", L"1");
    // The attributes now stand as b, a; setting b again must leave them as a, b.
    store.set_text("t/e/@b", L"2");
    const pugi::xml_node e = store.reader()->find_node("t/e");
    ASSERT_TRUE(e);
    EXPECT_STREQ("a", e.first_attribute().name());
    EXPECT_STREQ("b", e.last_attribute().name()) << "an edited attribute moves to the end";
    EXPECT_EQ(L"2", store.text("t/e/@b"));

    store.set_text("t/e", L"content \x451");
    // The second text replaces the first instead of being added to it.
    store.set_text("t/e", L"changed");
    EXPECT_EQ(L"changed", store.text("t/e"));
    store.set_text("", L"ignored");
    EXPECT_TRUE(store.is_modified());
}

// The answer is about the state afterwards, not about whether this call removed something, so a
// key that never existed also gives true.
TEST(LanguageTextTest, RemoveAnswersWhetherTheTextIsGone)
{
    korvo::test::TempDir dir;
    dir.write_file("en.xml", sample);
    LanguageText store;
    store.load((dir / "en.xml").string());
    EXPECT_TRUE(store.remove("texts/menu/@title"));
    EXPECT_FALSE(store.text_exist("texts/menu/@title"));
    EXPECT_TRUE(store.remove("texts/menu/@title")) << "already gone";
    // Removing an element takes its children with it.
    EXPECT_TRUE(store.remove("texts/with_at"));
    EXPECT_FALSE(store.text_exist("texts/with_at/x"));
    EXPECT_TRUE(store.remove("texts/none"));
    EXPECT_TRUE(store.is_modified());
}

// Takes the conditions for saving one at a time: first nothing is modified, then the store is
// read-only, then all of them hold.
TEST(LanguageTextTest, SaveWritesOnlyWhenEditableModifiedAndHoldingItsFile)
{
    korvo::test::TempDir dir;
    dir.write_file("en.xml", sample);
    const std::string path = (dir / "en.xml").string();
    LanguageText store;
    store.load(path);
    EXPECT_TRUE(store.holds_file());
    EXPECT_FALSE(store.save()) << "nothing modified";

    store.set_text("texts/new", L"fresh");
    store.set_editable(false);
    // Making the store read-only lets go of its file; the modification stays and is saved once
    // editing is allowed again.
    EXPECT_FALSE(store.holds_file());
    EXPECT_FALSE(store.save()) << "read only";
    // The refused saves must leave the file exactly as it was, byte for byte.
    EXPECT_EQ(sample, dir.read_file("en.xml"));

    store.set_editable(true);
    ASSERT_TRUE(store.save());
    EXPECT_TRUE(store.holds_file()) << "the file is held again after saving";
    // A second store reads the file from disk, which shows that the new text was written and the
    // old ones survived.
    LanguageText back;
    back.load(path);
    EXPECT_EQ(L"fresh", back.text("texts/new"));
    EXPECT_EQ(L"Play \x416", back.text("texts/menu"));

    LanguageText fresh; // a store whose file does not exist holds nothing and never writes
    fresh.load((dir / "missing.xml").string());
    fresh.set_text("a/b", L"x");
    EXPECT_FALSE(fresh.holds_file());
    EXPECT_FALSE(fresh.save());
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.xml"));
}

TEST(LanguageTextTest, StoresJoinTheProcessList)
{
    korvo::test::TempDir dir;
    dir.write_file("bad.xml", "<a><b></a>");
    LanguageText::List* list = LanguageText::languages();
    ASSERT_NE(nullptr, list);
    // The list is shared by the whole process and may already hold stores, so sizes are compared
    // with this count.
    const std::size_t before = list->size();
    auto store = LanguageText::add((dir / "none.xml").string());
    ASSERT_NE(nullptr, store);
    EXPECT_EQ(before + 1, list->size());
    EXPECT_EQ(store, list->back());
    // The closing tags do not match, so loading throws, yet the store has already joined the list:
    // the size is two above the start, not one.
    EXPECT_THROW(LanguageText::add((dir / "bad.xml").string()), std::exception);
    EXPECT_EQ(before + 2, list->size());
    // Cuts off both added entries, so that later tests in the process find the list as it was.
    list->resize(before);
}

} // namespace
