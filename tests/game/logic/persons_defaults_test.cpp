/*
 * Checks the task list factory and the image and text source that persons fall back on, using
 * level, PNG and language files written to a temporary folder. Both are installed through free
 * functions and shared between tests, so the fixture empties them before and after each one.
 * install_persons_defaults then fills the empty places, after which a person read from a level
 * gets real lists, which the tests cast to their own kinds to look inside. What was installed
 * earlier is kept, and the skin is also tested directly, without being installed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/logic/persons/person_defaults.h"
#include "game/logic/persons/person_params.h"
#include "game/logic/tasklist/task_list_kinds.h"
#include "data_access/lang_texts.h"
#include "data_access/xml_attributes_reader.h"
#include "data_access/xml_document.h"
#include "base/log_capture.h"
#include "support/temp_dir.h"

namespace korvo::game::logic {
namespace {

// The first 24 bytes of a PNG file: signature, IHDR length and name, width, height.
std::string png_header(std::uint32_t width, std::uint32_t height)
{
    // The second literal begins with zero bytes, so its length is passed along; without it the
    // string would come out empty.
    std::string bytes = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\x0dIHDR", 8);
    // The highest byte goes first: 300 is 0x0000012c and is written as 00 00 01 2c.
    for (std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<char>((v >> shift) & 0xff));
    // The 13 zeros are filler that brings the file to 37 bytes; the size must be readable without
    // meaningful data after it.
    return bytes + std::string(13, '\0');
}

class PersonsDefaultsTest : public ::testing::Test {
protected:
    PersonsDefaultsTest()
    {
        // Cleared here as well as in the destructor, because a factory left by another test would
        // be kept by install_persons_defaults.
        set_person_task_list_factory({});
        set_person_skin({});
    }
    ~PersonsDefaultsTest() override
    {
        set_person_task_list_factory({});
        set_person_skin({});
    }
    // Reads person N of the level text through the level's readers.
    bool read_person(const std::string& level_xml, int n, PersonParams& params)
    {
        // Reader and document each load the file themselves, so both see the same level. A second
        // call overwrites the file.
        dir.write_file("level.xml", level_xml);
        engine::XmlAttributesReader reader;
        EXPECT_TRUE(reader.load((dir / "level.xml").string()));
        engine::XmlDocument document((dir / "level.xml").string());
        return params.load_xml(reader, document, "level/persons/person_" + std::to_string(n));
    }
    test::TempDir dir;
};

TEST_F(PersonsDefaultsTest, InstalledListsAreBuiltFromTheLevelDescription)
{
    // Has to come before the read: the fixture has left no factory that could build the lists.
    install_persons_defaults();
    const std::string level =
        "<root><level><persons>"
        "<person_0 dialog_before_task_id='hello'><task_list type='titles' output_group='2'>"
        "<obj title_key='cup'/><obj title_key='vase'/></task_list></person_0>"
        "<person_1 dialog_before_task_id='bye'><task_list type='groups' output_group='1'>"
        "<group title_key='red' num='2' key0='red'/><group title_key='round' key0='round' key1='small'/>"
        "<group num='4' key0='lost'/></task_list></person_1>"
        "</persons></level></root>";

    PersonParams titles;
    ASSERT_TRUE(read_person(level, 0, titles));
    auto titles_list = std::dynamic_pointer_cast<TaskListTitles>(titles.task_list);
    ASSERT_TRUE(titles_list) << "a titles list";
    ASSERT_EQ(2u, titles_list->elements_num());
    std::vector<std::string> keys;
    // Elements of another type are passed over here, so they show up as missing keys in the
    // comparison below.
    for (const TaskListTitles::Element& e : titles_list->elements())
        if (auto by_title = std::dynamic_pointer_cast<TaskElementObjByTitle>(e.data))
            keys.push_back(by_title->title_key);
    EXPECT_EQ((std::vector<std::string>{"cup", "vase"}), keys);
    EXPECT_EQ(2, titles_list->output_group_0_size());

    // Started after the titles person was read, so the message found at the end comes from the
    // groups list.
    test::LogCapture log;
    PersonParams groups;
    ASSERT_TRUE(read_person(level, 1, groups));
    auto groups_list = std::dynamic_pointer_cast<TasksListGroups>(groups.task_list);
    ASSERT_TRUE(groups_list) << "a groups list";
    ASSERT_EQ(2u, groups_list->groups().size()) << "the group without a title is left out";
    // Groups are looked up by their title_key, which is why the third one, with a count and a key
    // but no title, has no place in the result.
    EXPECT_EQ(2, groups_list->groups().at("red").num);
    EXPECT_EQ(1, groups_list->groups().at("round").num) << "a group without a count asks for one object";
    EXPECT_EQ(2u, groups_list->groups().at("round").keys.size());
    EXPECT_NE(std::string::npos, log.text().find("group/@title_key")) << log.text();
}

TEST_F(PersonsDefaultsTest, WhatTheInterfaceInstalledStays)
{
    bool asked = false;
    set_person_task_list_factory([&asked](PersonTaskListKind, const engine::XmlDocument&, const std::string&) {
        asked = true;
        return std::shared_ptr<TaskList>();
    });
    class Skin : public PersonSkin {
        std::optional<math::Vector2I> image_size(const std::string&) const override { return math::Vector2I{1, 2}; }
        bool text_exist(const std::string&) const override { return true; }
    };
    set_person_skin(std::make_shared<Skin>());
    install_persons_defaults();
    // The arguments do not matter, as the lambda ignores them. Had the defaults replaced it, asked
    // would still be false.
    person_task_list_factory()(PersonTaskListKind::titles, engine::XmlDocument(), "root");
    EXPECT_TRUE(asked);
    ASSERT_TRUE(person_skin());
    EXPECT_EQ((math::Vector2I{1, 2}), person_skin()->image_size("anything.png"));
}

TEST_F(PersonsDefaultsTest, ImageSizesComeFromPngHeadersBelowTheDataRoot)
{
    dir.write_file("persons/granny.png", png_header(120, 300));
    dir.write_file("persons/flat.png", png_header(0, 300));
    dir.write_file("persons/huge.png", png_header(0x7fffffff, 300));
    dir.write_file("persons/note.png", std::string(40, 'x'));
    dir.write_file("persons/short.png", png_header(120, 300).substr(0, 20));
    // The root takes a detour through persons and back, so it names the temporary folder only once
    // resolved. The first rows show that files below it still count as inside.
    const DataPersonSkin skin(dir.path() / "persons" / "..");
    struct Case {
        const char* path;
        std::optional<math::Vector2I> size;
        const char* logged;
    };
    // Backslashes and capitals still lead to granny.png. A zero width, a width of 0x7fffffff and a
    // file cut to 20 bytes, just before the height, give no size. The path through ".." is refused
    // although a file of that name exists below the root.
    const Case cases[] = {
        {"persons/granny.png", math::Vector2I{120, 300}, nullptr},
        {"persons\\\\Granny.PNG", math::Vector2I{120, 300}, nullptr},
        {"persons/flat.png", std::nullopt, "missing or no PNG"},
        {"persons/huge.png", std::nullopt, "missing or no PNG"},
        {"persons/note.png", std::nullopt, "missing or no PNG"},
        {"persons/short.png", std::nullopt, "missing or no PNG"},
        {"persons/nobody.png", std::nullopt, "missing or no PNG"},
        {"../persons/granny.png", std::nullopt, "outside the data folder"},
        {"/etc/hostname", std::nullopt, "outside the data folder"},
        {"", std::nullopt, "outside the data folder"},
    };
    for (const Case& c : cases) {
        // A new capture per row, so a message from an earlier row cannot satisfy a later one.
        test::LogCapture log;
        EXPECT_EQ(c.size, skin.image_size(c.path)) << c.path;
        if (c.logged) {
            EXPECT_NE(std::string::npos, log.text().find(c.logged)) << c.path << ": " << log.text();
        }
    }
}

TEST_F(PersonsDefaultsTest, TextsExistWhenAnyLoadedLanguageHasThem)
{
    dir.write_file("en.xml", "<texts><persons><granny><complete_task>Thanks</complete_task></granny></persons></texts>");
    // This is the shared list itself, not a copy, so the store pushed below has to be taken out
    // again before the test ends.
    engine::LanguageText::List* stores = engine::LanguageText::languages();
    ASSERT_TRUE(stores);
    auto store = std::make_shared<engine::LanguageText>();
    store->load((dir / "en.xml").string());
    stores->push_back(store);
    const DataPersonSkin skin(dir.path());
    // The leading "texts" is the root element of the language file.
    EXPECT_TRUE(skin.text_exist("texts/persons/granny/complete_task"));
    EXPECT_FALSE(skin.text_exist("texts/persons/cat/complete_task"));
    stores->pop_back();
    // The skin was made while the store was present, so this shows that it looks at the list on
    // each call.
    EXPECT_FALSE(skin.text_exist("texts/persons/granny/complete_task")) << "no language holds it any more";
}

} // namespace
} // namespace korvo::game::logic
