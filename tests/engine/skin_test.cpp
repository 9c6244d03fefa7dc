/*
 * Checks how a skin turns the text of its XML file into strings, flags, numbers, points and
 * colours. A read looks in the property tree and in the file's values, and what it finds, or the
 * default it was given, is registered in the tree, where later reads find it and edits take
 * effect. Order therefore matters within a test, as one read can change the answer of the next.
 * Further tests cover the process-wide settings for folders and language, and language files that
 * are damaged.
 */
#include "engine/gui/skin.h"
#include "engine/properties/property_registry.h"

#include "base/log_capture.h"
#include "gui_skin_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

namespace engine = korvo::engine;
using korvo::math::Point2;

// A common skin over a file of the test's own, with both property managers registered
// (no files) for the test's lifetime.
class SkinValues : public ::testing::Test {
protected:
    // The managers are registered before the skin is made and read from, as its reads register
    // values with them. The three game elements share the key "menu/game", so their attributes end
    // up together.
    SkinValues()
    {
        dir.write_file("common_skin.xml",
                       "<menu top=\"t\">text of menu"
                       "<game visible_pixel_alpha=\"128\" position=\"10;20\" empty=\"\" flag=\"TRUE\" digit=\"1\""
                       " big=\"12.7\" neg=\"-3.9\" huge=\"1e11\" tiny=\"-1e11\" bad=\"x1\" path=\"images/a.png\"/>"
                       "<game again=\"first\"/><game again=\"second\"/>"
                       "</menu>");
        selecter->register_property_manager(engine::common_property_manager_id, "");
        selecter->register_property_manager(engine::lang_property_manager_id, "");
        skin = std::make_unique<engine::Skin>((dir / "common_skin.xml").string(), true);
    }
    korvo::properties::PropertyManager& common() { return *engine::common_property_manager(); }
    // Looks straight into the property tree, past the skin, and so registers nothing itself. Null
    // means that the node or the name is not there, which lets a test tell an unregistered value
    // from an empty one.
    const std::string* property(const std::string& node, const std::string& name)
    {
        auto* g = common().properties(node);
        auto* p = g ? g->property(name) : nullptr;
        return p ? &p->value() : nullptr;
    }

    korvo::test::TempDir dir;
    std::shared_ptr<engine::PropertyManagerSelecter> selecter = std::make_shared<engine::PropertyManagerSelecter>();
    engine::PropertyManagerSelecterGuard guard{selecter};
    // Declared last, so it goes before the guard, the managers and the folder with its file.
    std::unique_ptr<engine::Skin> skin;
};

TEST_F(SkinValues, FileKeysAndTheTwoLayerLookup)
{
    // The root's own key carries a leading slash and the keys of nodes below it do not: "/menu"
    // has the attribute, "menu" finds nothing.
    EXPECT_EQ(skin->file_value("/menu", "top", "-"), "t");
    EXPECT_EQ(skin->file_value("menu", "top", "-"), "-");
    EXPECT_EQ(skin->file_values().at("/menu"), L"text of menu");
    EXPECT_EQ(skin->file_value("menu/game", "again", ""), "second"); // the last wins
    EXPECT_EQ(skin->string("menu/game", "empty", "default"), "");     // present, though empty

    // Found in the file, then registered: a later default changes nothing; an edit does.
    EXPECT_EQ(skin->int_value("menu/game", "visible_pixel_alpha", 5), 128);
    // The read above put the file's value into the tree.
    ASSERT_TRUE(property("menu/game", "visible_pixel_alpha"));
    EXPECT_EQ(skin->string("menu/new", "name", "first"), "first");
    // The first default was registered as the value, so it now wins over the one passed here.
    EXPECT_EQ(skin->string("menu/new", "name", "second"), "first");
    // Changes the tree directly, as an editor of properties would, and the skin has to follow.
    common().properties("menu/new")->property("name")->set_value("edited");
    EXPECT_EQ(skin->string("menu/new", "name", "x"), "edited");

    std::string out = "untouched";
    EXPECT_FALSE(skin->try_string("menu/game", "none", out));
    // A miss leaves the caller's string alone, so it may hold a default beforehand.
    EXPECT_EQ(out, "untouched");
    EXPECT_TRUE(skin->try_string("menu/game", "path", out));
    EXPECT_EQ(out, "images/a.png");
    EXPECT_EQ(skin->path("menu/game"), engine::data_path() + "images/a.png");
    // Without a "path" attribute only the data folder is left, not an empty string.
    EXPECT_EQ(skin->path("menu/none"), engine::data_path());
}

TEST_F(SkinValues, FlagsAndNumbers)
{
    // Case does not matter for "TRUE". The "1" of the next line is present but is not the word, so
    // it reads as false and the default of true is not used.
    EXPECT_TRUE(skin->boolean("menu/game", "flag", false));
    EXPECT_FALSE(skin->boolean("menu/game", "digit", true));
    EXPECT_TRUE(skin->boolean("menu/game", "absent", true));
    // The default was registered, and as text.
    EXPECT_EQ(*property("menu/game", "absent"), "true");

    // The fraction is dropped towards zero, not rounded: 12.7 gives 12 and -3.9 gives -3.
    EXPECT_EQ(skin->int_value("menu/game", "big"), 12);
    EXPECT_EQ(skin->int_value("menu/game", "neg"), -3);
    // Beyond the int range: held at its ends.
    EXPECT_EQ(skin->int_value("menu/game", "huge"), 2147483520);
    // 2147483520 is 2147483648 - 128, the largest float below the end of the int range. Holding
    // values there keeps the conversion to int defined; 2147483647 itself has no exact float.
    EXPECT_EQ(skin->int_value("menu/game", "tiny", 0), -2147483520);
    EXPECT_EQ(skin->float_value("menu/game", "bad", 2.5f), 2.5f); // a malformed file value: the default
    try {
        // With no default to fall back on, a value found nowhere is an error that names both the
        // attribute and the node.
        skin->float_value("menu/game", "nowhere");
        ADD_FAILURE() << "no error for a value found nowhere";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Attempt to read incorrect value of parameter 'nowhere' on a path 'menu/game'");
    }
    EXPECT_EQ(skin->float_value("menu/game", "later", 0.25f), 0.25f);
    EXPECT_TRUE(property("menu/game", "later"));
    // The same malformed text as a property raises even with a default.
    common().properties("menu/game")->property("later")->set_value("x1");
    // Unlike the malformed "x1" in the file, which gave way to the default, this one stands in the
    // tree.
    EXPECT_THROW(skin->float_value("menu/game", "later", 1.0f), std::runtime_error);
}

TEST_F(SkinValues, PointsAndColoursFromTheFile)
{
    // A text that is no list of the right length falls back, and the log names it.
    struct Case {
        const char* text;
        Point2<int> point;
        fw::Color color;
        bool point_logged, color_logged;
    };
    // Semicolon and comma separate, a space does not, and one separator at the end is ignored. A
    // point needs exactly two numbers. A colour needs at least three: the fourth is alpha, 255
    // when left out, and a fifth is dropped. Empty or blank text gives the fallback without a log
    // entry.
    const Case cases[] = {
        {"10;20", {10, 20}, fw::Color(0, 0, 0, 255), false, true},
        {"10,20", {10, 20}, fw::Color(0, 0, 0, 255), false, true},
        {"10 20", {0, 0}, fw::Color(0, 0, 0, 255), true, true},
        {"10;20;", {10, 20}, fw::Color(0, 0, 0, 255), false, true},
        {"1;2;3", {0, 0}, fw::Color(1, 2, 3, 255), true, false},
        {"255;255;255", {0, 0}, fw::Color(255, 255, 255, 255), true, false},
        {"255 255 255", {0, 0}, fw::Color(0, 0, 0, 255), true, true},
        {"1;2;3;4;5", {0, 0}, fw::Color(1, 2, 3, 4), true, false},
        {"", {0, 0}, fw::Color(0, 0, 0, 255), false, false},
        {"  ", {0, 0}, fw::Color(0, 0, 0, 255), false, false},
    };
    // One node per case, n0 to n9, with the same text as position and as colour, so every text is
    // tried as both.
    std::string xml = "<s>";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        xml += "<n" + std::to_string(i) + " position=\"" + cases[i].text + "\" color=\"" + cases[i].text + "\"/>";
    dir.write_file("values.xml", xml + "</s>");
    engine::Skin values((dir / "values.xml").string(), true);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string node = "s/n" + std::to_string(i);
        // A new capture for each case, so a message about one node cannot count for another.
        korvo::test::LogCapture log;
        EXPECT_EQ(values.position(node), cases[i].point) << cases[i].text;
        EXPECT_EQ(values.color(node), cases[i].color) << cases[i].text;
        // Registered, and read back the same from the property tree.
        EXPECT_EQ(values.position(node), cases[i].point) << cases[i].text;
        EXPECT_EQ(values.color(node), cases[i].color) << cases[i].text;
        const std::string text = log.text();
        const auto logged = [&](const char* attr) {
            // The quotes around name and path are part of the search, so the message must name
            // exactly this attribute and this node.
            return text.find("'" + std::string(attr) + "' on the path '" + node + "'") != std::string::npos;
        };
        EXPECT_EQ(cases[i].point_logged, logged("position")) << cases[i].text << "\n" << text;
        EXPECT_EQ(cases[i].color_logged, logged("color")) << cases[i].text << "\n" << text;
    }
}

TEST_F(SkinValues, ExistenceChecksRecordTheUseAndRegisterFileValues)
{
    EXPECT_FALSE(skin->value_exist("menu/game", "missing"));
    // Asking for a missing value must not create it, unlike a read with a default.
    EXPECT_EQ(property("menu/game", "missing"), nullptr);
    // The one-argument form expects the attribute after "/@". A value found in the file is
    // registered by the check alone, which the next line relies on when it follows the pointer.
    EXPECT_TRUE(skin->value_exist("menu/game/@visible_pixel_alpha"));
    EXPECT_EQ(*property("menu/game", "visible_pixel_alpha"), "128");
    // Without the "@" part there is no attribute to ask for, and that raises instead of answering
    // false.
    EXPECT_THROW(skin->value_exist("menu/game"), std::runtime_error);
}

TEST(SkinSettings, DataFolderAndLanguageList)
{
    // These settings belong to the process, so they are kept here and put back below for the tests
    // that follow.
    const std::string old_data = engine::data_path();
    const std::string old_language = engine::language();
    engine::set_data_path("Data");
    // The slash is added when it is missing and not doubled when it is there.
    EXPECT_EQ(engine::data_path(), "Data/");
    engine::set_data_path("Data/");
    EXPECT_EQ(engine::data_path(), "Data/");
    engine::set_resources_file("Data/resources.xml");
    engine::set_language("ru");
    // With no language file set, the name comes from the resources file, with the language put
    // before the extension.
    EXPECT_EQ(engine::effective_language_resources_file(), "Data/resources_ru.xml");
    engine::set_language_resources_file("Data/other.xml");
    EXPECT_EQ(engine::effective_language_resources_file(), "Data/other.xml");
    // An empty name switches back to the derived file.
    engine::set_language_resources_file("");
    engine::set_resources_file("properties/resources.xml");
    engine::set_language(old_language);
    engine::set_data_path(old_data);

    // A skin without a file reads defaults, and without a registry writes nothing.
    engine::Skin empty("", false);
    EXPECT_EQ(empty.int_value("menu", "x", 7), 7);
    // A text found nowhere reads as its own key, so a gap shows on the screen instead of as an
    // empty label.
    EXPECT_EQ(empty.text("menu/title"), L"menu/title");
}

// A language file cut short, garbled or left with no bytes at all (a disk-full write or a
// cut copy) does not stop the skin: the reason is logged, the texts read as their keys,
// and the file is never written over by the empty store.
TEST(SkinTexts, ADamagedLanguageFileIsLoggedAndItsTextsReadAsTheirKeys)
{
    struct Case {
        const char* what;
        std::string damaged;
    };
    const Case cases[] = {
        {"cut short", "<menu><caption>Hello</caption><title>Wel"},
        {"zero bytes", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to start before the skin is built, as the message is logged while the language file
        // is loaded.
        korvo::test::LogCapture log;
        std::unique_ptr<korvo::test::GuiSkin> gui;
        ASSERT_NO_THROW(gui = std::make_unique<korvo::test::GuiSkin>("<menu><caption dimensions=\"150;40\"/></menu>",
                                                                     c.damaged, ""));
        EXPECT_NE(std::string::npos, log.text().find("lang.xml")) << log.text();
        EXPECT_NE(std::string::npos, log.text().find("cannot be read")) << log.text();
        ASSERT_NE(nullptr, gui->skin().texts()) << "an empty store stands for the file";
        // The caption stands complete before the cut, yet it is not used: a file that fails to
        // parse gives none of its texts.
        EXPECT_NE(L"Hello", gui->skin().text("menu/caption"));
        EXPECT_EQ(L"menu/title", gui->skin().text("menu/title"));
        gui->skin().save_texts();
        // The damaged bytes have to be unchanged after the save, so that whatever is left in the
        // file can still be recovered by hand.
        EXPECT_EQ(c.damaged, gui->dir.read_file("lang.xml"));
    }
}

} // namespace
