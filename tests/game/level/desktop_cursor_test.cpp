// The cursor's choice given a stand-in for the desktop: which source outranks which,
// the ghosts' kick for a moment after a hit and their aim over a ghost, the screen's
// cursor kept once and given back when the level asks for none or stops, and the fade
// under the cursor-hide foul.
#include "game/level/desktop/desktop_cursor.h"

#include "base/log_capture.h"
#include "game/gui/cursor_manager.h"
#include "game/lib/cursor_type.h"

#include <gtest/gtest.h>

#include <string>

namespace level = korvo::game::level;
namespace game = korvo::game;

namespace {

struct FakeDesktop : level::DesktopCursorHost {
    game::gui::CursorManager* cursor_manager() const override { return manager; }
    // The comma expression counts the call and then returns 1 each time, because the tests care
    // how often the screen's cursor is asked for and not which one it is. The counter is mutable
    // as this method is const.
    int screen_cursor_number() const override { return ++screen_cursor_asked, 1; }
    bool enable_click_on_objs() const override { return clicks; }
    std::string logic_cursor() const override { return logic; }
    int hud_cursor_type() const override { return hud; }
    int location_cursor_type() const override { return location; }
    bool ghosts_flying() const override { return flying; }
    bool hittable_ghost_under_cursor() const override { return ghost_under; }
    float game_time() const override { return now; }
    float last_ghost_hit_time() const override { return last_hit; }
    bool fouls_hide_cursor() const override { return hide_foul; }
    float bad_clicks_error() const override { return error; }

    // Null unless a test supplies one, so the choice can be worked out and read through chosen()
    // with no cursor manager present.
    game::gui::CursorManager* manager = nullptr;
    mutable int screen_cursor_asked = 0;
    bool clicks = true;
    std::string logic;
    int hud = game::lib::no_cursor_type;
    int location = game::lib::no_cursor_type;
    bool flying = false;
    bool ghost_under = false;
    float now = 10.f;
    // With now at 10 this default lies 110 back, far outside the half second in which a hit shows
    // the kick.
    float last_hit = -100.f;
    bool hide_foul = false;
    float error = 0.f;
};

// Each case sets the sources on a fresh host, runs one active update and compares the chosen name.
// From weakest to strongest the order is the logic's cursor, the HUD's, the edge's arrow, the aim
// over a ghost and the kick after a hit.
TEST(DesktopCursor, LaterSourcesOutrankEarlierOnes)
{
    struct Case {
        const char* what;
        bool clicks;
        const char* logic;
        int hud;
        int location;
        bool flying;
        bool ghost_under;
        float last_hit;
        std::string expected;
    };
    const int none = game::lib::no_cursor_type;
    // Turning clicks off silences the logic and the HUD but not the arrow. The kick is measured
    // from now, which stays 10: hits at 9.7 and 9.5 are 0.3 and 0.5 old and both kick, while one
    // at 9.4 is 0.6 old and gives way to the aim. With no ghost flying, neither a recent hit nor a
    // ghost under the pointer counts.
    const Case cases[] = {
        {"nothing asked", true, "", none, none, false, false, -100.f, ""},
        {"the logic's", true, "hand", none, none, false, false, -100.f, "hand"},
        {"clicks off hide the logic's", false, "hand", none, none, false, false, -100.f, ""},
        {"the HUD over the logic", true, "hand", game::lib::cursor_type_hint, none, false, false, -100.f, "hint"},
        {"clicks off hide the HUD's too", false, "hand", game::lib::cursor_type_hint, none, false, false, -100.f, ""},
        {"the edge's arrow over the HUD", true, "hand", game::lib::cursor_type_hint, game::lib::cursor_type_change_location_left,
         false, false, -100.f, "change_location_left"},
        {"the arrow while clicks are off", false, "", none, game::lib::cursor_type_change_location_right, false, false,
         -100.f, "change_location_right"},
        {"a flying ghost away from the pointer", true, "hand", none, none, true, false, -100.f, "hand"},
        {"aim over a ghost", true, "hand", none, game::lib::cursor_type_change_location_left, true, true, -100.f,
         "ghost_aiming"},
        {"kick just after a hit, anywhere", true, "hand", none, none, true, false, 9.7f, "ghost_kicking"},
        {"kick at the end of its half second", true, "hand", none, none, true, true, 9.5f, "ghost_kicking"},
        {"aim again after it", true, "hand", none, none, true, true, 9.4f, "ghost_aiming"},
        {"no kick without a flying ghost", true, "hand", none, none, false, true, 9.9f, "hand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDesktop host;
        host.clicks = c.clicks;
        host.logic = c.logic;
        host.hud = c.hud;
        host.location = c.location;
        host.flying = c.flying;
        host.ghost_under = c.ghost_under;
        host.last_hit = c.last_hit;
        level::DesktopCursor cursor(host);
        cursor.update(true);
        EXPECT_EQ(cursor.chosen(), c.expected);
    }
}

// The host's counter shows when the screen's cursor is fetched: two active updates in a row leave
// it at 1, and only an active update after a stopped one raises it to 2.
TEST(DesktopCursor, TheScreensCursorIsKeptOnceAndGivenBackWhenTheLevelStops)
{
    FakeDesktop host;
    level::DesktopCursor cursor(host);
    host.logic = "hand";
    cursor.update(true);
    cursor.update(true);
    EXPECT_EQ(host.screen_cursor_asked, 1) << "kept when the level first asks, not every frame";
    cursor.update(false);
    EXPECT_EQ(cursor.chosen(), "") << "a stopped frame gives the cursor back";
    cursor.update(true);
    EXPECT_EQ(host.screen_cursor_asked, 2) << "kept anew after it was given back";
    host.logic.clear();
    cursor.update(true);
    EXPECT_EQ(cursor.chosen(), "");
    // The update with an empty logic cursor has already given the screen's cursor back, so
    // restoring now has nothing to return and must not ask the host again; the count stays 2.
    cursor.restore();
    EXPECT_EQ(host.screen_cursor_asked, 2);
}

TEST(DesktopCursor, TheCursorFadesUnderTheCursorHideFoulOnly)
{
    game::gui::CursorManager manager;
    struct Case {
        bool hide_foul;
        float error;
        int expected_alpha;
    };
    // The expected values fit 255 * (1 - error / 5): an error of 2.5 gives 127.5, cut to 127, and
    // 5 gives 0. An error of 7 is held at 0 and does not go negative. With the foul off, the same
    // 2.5 leaves the full 255.
    for (const Case& c : {Case{true, 0.f, 255}, Case{true, 2.5f, 127}, Case{true, 5.f, 0}, Case{true, 7.f, 0},
                          Case{false, 2.5f, 255}}) {
        SCOPED_TRACE(testing::Message() << "foul " << c.hide_foul << ", error " << c.error);
        FakeDesktop host;
        host.manager = &manager;
        host.hide_foul = c.hide_foul;
        host.error = c.error;
        // One manager serves all the cases, so its alpha is put back to full here; otherwise the
        // fade of one case would carry into the next.
        manager.set_alpha(255);
        level::DesktopCursor cursor(host);
        cursor.update(true);
        EXPECT_EQ(manager.alpha(), c.expected_alpha);
        // If the stopped frame worked the fade out again, an error of 0 would bring the alpha back
        // to 255. Seeing the old value shows that update(false) leaves it alone.
        host.error = 0.f;
        cursor.update(false);
        EXPECT_EQ(manager.alpha(), c.expected_alpha) << "a stopped frame leaves the fade as it was";
    }
}

TEST(DesktopCursor, ATestsCursorsStandInForTheHosts)
{
    FakeDesktop host;
    game::gui::CursorManager own, given;
    host.manager = &own;
    level::DesktopCursor cursor(host);
    EXPECT_EQ(cursor.cursors(), &own);
    // A manager given here takes precedence over the host's, and passing null withdraws it, so
    // cursors() falls back to the one the host returns.
    cursor.set_cursor_manager(&given);
    EXPECT_EQ(cursor.cursors(), &given);
    cursor.set_cursor_manager(nullptr);
    EXPECT_EQ(cursor.cursors(), &own);
}

} // namespace
