// The options: the defaults a first start writes, the texts of the user configuration
// and what they read as, and the write-back.
#include "game_app_fixture.h"

#include "data_access/config.h"
#include "game/shell/options.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using korvo::game::shell::OptionsSettings;
using korvo::test::GameFixture;

struct OptionsFixture : GameFixture {
    // Bound when the fixture is built, before a test calls start(). It is a reference, so what the
    // start and apply_and_save() write later is seen through it without fetching it again.
    korvo::engine::Config& user = korvo::engine::user_config();
};

TEST_F(OptionsFixture, a_first_start_writes_every_option_with_its_default)
{
    auto app = start();
    struct Default {
        const char* key;
        const char* text;
    };
    const Default defaults[] = {
        {"screen/@full_screen", "true"}, {"screen/@acceleration_3d", "true"}, {"screen/@custom_cursors", "true"},
        {"sound/@volume", "50"},         {"music/@volume", "50"},             {"app/@cheat", "0"},
    };
    // These reads come before the test builds its own OptionsSettings, so the texts must already
    // be there once start() returns. Comparing texts also pins the form: the screen flags are
    // words, while the cheat flag is a digit.
    for (const Default& d : defaults)
        EXPECT_EQ(d.text, user.get_string(d.key)) << d.key;
    const OptionsSettings options(app->game_screen_system());
    EXPECT_TRUE(options.full_screen());
    EXPECT_TRUE(options.acceleration_3d());
    EXPECT_TRUE(options.custom_cursors());
    EXPECT_EQ(50, options.sound_volume());
    EXPECT_EQ(50, options.music_volume());
    EXPECT_FALSE(options.cheat());
}

TEST_F(OptionsFixture, the_application_configuration_gives_a_first_start_its_defaults)
{
    // This has to be on disk before start(), which takes the defaults from it.
    write("config/config.cfg.xml",
          R"(<root><data path="data/"/><user_config_defaults full_screen="false" music_volume="20" cheat="1"/></root>)");
    auto app = start();
    const OptionsSettings options(app->game_screen_system());
    EXPECT_FALSE(options.full_screen());
    EXPECT_EQ(20, options.music_volume());
    EXPECT_TRUE(options.cheat());
    // The default must also reach the user configuration as text, not just the options object.
    EXPECT_EQ("false", user.get_string("screen/@full_screen"));
}

// Texts a player or an older version may have left in the user configuration.
TEST_F(OptionsFixture, user_texts_read_as_the_options_they_mean)
{
    auto app = start();
    struct Case {
        const char* key;
        const char* text;
        bool cheat;
        int sound;
        const char* text_after;
    };
    // Only the key of the row differs from "0" and "50". A cheat of "2" reads as off yet keeps its
    // text, and a volume of -5 comes through without being clamped.
    const Case cases[] = {
        {"app/@cheat", "1", true, 50, "1"},
        {"app/@cheat", "2", false, 50, "2"},
        {"app/@cheat", "true", true, 50, "true"},
        {"sound/@volume", "80", false, 80, "80"},
        {"sound/@volume", "-5", false, -5, "-5"},
        // Not a number: the default is used and written back instead of ending the start.
        {"sound/@volume", "loud", false, 50, "50"},
        {"sound/@volume", "80x", false, 50, "50"},
        {"sound/@volume", "", false, 50, "50"},
    };
    for (const Case& c : cases) {
        user.set_string("app/@cheat", "0");
        user.set_string("sound/@volume", "50");
        // Set after the two resets, because it overwrites one of them; the other keeps a row from
        // inheriting the text of the row before.
        user.set_string(c.key, c.text);
        // Building the object is enough to repair a bad number: "loud" reads as 50 and the stored
        // text is already "50", with no call to apply_and_save().
        const OptionsSettings options(app->game_screen_system());
        EXPECT_EQ(c.cheat, options.cheat()) << c.key << "=" << c.text;
        EXPECT_EQ(c.sound, options.sound_volume()) << c.key << "=" << c.text;
        EXPECT_EQ(c.text_after, user.get_string(c.key)) << c.key << "=" << c.text;
    }
}

TEST_F(OptionsFixture, apply_and_save_writes_all_six_and_leaves_nothing_behind_without_it)
{
    auto app = start();
    {
        OptionsSettings options(app->game_screen_system());
        options.set_sound_volume(10);
        options.set_custom_cursors(false);
    }
    EXPECT_EQ("50", user.get_string("sound/@volume")) << "closing without saving changes nothing";
    EXPECT_EQ("true", user.get_string("screen/@custom_cursors"));

    // A new object reads the configuration again, so it begins with volume 50 and custom cursors
    // on, not with the values dropped above.
    OptionsSettings options(app->game_screen_system());
    options.set_sound_volume(10);
    options.set_music_volume(90);
    options.set_custom_cursors(false);
    options.set_full_screen(false);
    options.apply_and_save();
    EXPECT_EQ("10", user.get_string("sound/@volume"));
    EXPECT_EQ("90", user.get_string("music/@volume"));
    // The second argument is the opposite of the expected result here and below, so a value that
    // fell back to it would fail the check.
    EXPECT_FALSE(user.get_bool("screen/@custom_cursors", true));
    EXPECT_FALSE(user.get_bool("screen/@full_screen", true));
    EXPECT_TRUE(user.get_bool("screen/@acceleration_3d", false));
    EXPECT_FALSE(user.get_bool("app/@cheat", true));
}

// A player's or an older version's texts come back as they were written; a flag whose
// meaning changed keeps its form.
TEST_F(OptionsFixture, apply_and_save_keeps_the_form_of_the_texts_it_writes_back)
{
    auto app = start();
    struct Case {
        const char* key;
        const char* text;
        bool custom_cursors;
        const char* text_after;
    };
    // A text is replaced only when its meaning changes: "050" already means 50 and stays, while
    // custom cursors going from "1" to off become "0", and from "true" become "false".
    const Case cases[] = {
        {"app/@cheat", "0", false, "0"},
        {"app/@cheat", "1", false, "1"},
        {"app/@cheat", "true", false, "true"},
        {"app/@cheat", "2", false, "2"},
        {"screen/@acceleration_3d", "1", false, "1"},
        {"sound/@volume", "050", false, "050"},
        {"screen/@custom_cursors", "1", false, "0"},
        {"screen/@custom_cursors", "0", true, "1"},
        {"screen/@custom_cursors", "true", false, "false"},
        {"screen/@custom_cursors", "false", false, "false"},
    };
    for (const Case& c : cases) {
        user.set_string(c.key, c.text);
        OptionsSettings options(app->game_screen_system());
        // Rows about another key pass through here too, so in the first row the save carries a
        // real change, custom cursors going from on to off, and must still leave the cheat text
        // alone.
        options.set_custom_cursors(c.custom_cursors);
        options.apply_and_save();
        EXPECT_EQ(c.text_after, user.get_string(c.key)) << c.key << "=" << c.text;
    }
}

} // namespace
