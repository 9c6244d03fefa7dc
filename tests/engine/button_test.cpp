// Buttons under input from the window's queue: hover, press, click and open with their
// sounds and handlers, overlapping buttons, hit masks and the hand cursor, hiding and
// disabling a hovered button, and the image push button's looks read back as pixels.
#include "engine/gui/button.h"

#include "button_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace korvo::engine;
using korvo::test::solid_image;

// The framework's cursor numbers.
constexpr int pointer = 0;
constexpr int hand = 1;

// A button that writes its sounds and handlers into one journal.
template <class Button>
void listen(Button& button, std::vector<std::string>& journal)
{
    // The handlers hold the journal by reference, so it has to outlive every call they can get;
    // the callers declare it before the button, which is then destroyed first.
    button.set_sound_player([&journal](const std::string& sound) { journal.push_back(sound); });
    button.set_on_click([&journal] { journal.push_back("click"); });
    button.set_on_open([&journal] { journal.push_back("open"); });
    button.set_on_hover([&journal](bool on) { journal.push_back(on ? "hover on" : "hover off"); });
}

// A control behind the buttons that takes every press and notes whether it came consumed.
struct Behind : Control {
    Behind() { set_dimensions({400, 300}); }
    EventResult on_pre_event(const events::Event& e) override
    {
        // The cast gives null for any event that is not a SelectPressEvent, so moves and releases
        // answer false here and never reach the presses list.
        return EventResult(dynamic_cast<const SelectPressEvent*>(&e) != nullptr);
    }
    EventResult on_event(const events::Event& e) override
    {
        // The flag is read on arrival: a press that a button in front has taken still comes here,
        // but marked as consumed.
        presses.push_back(e.is_consumed() ? "consumed" : "free");
        return EventResult();
    }
    std::vector<std::string> presses;
};

// The skin gives menu/ok a sound pattern and leaves menu/plain without one. The root is 400 by
// 300, so (100, 100) and (200, 200) lie inside it yet clear of a button placed at the default
// spot.
class Buttons : public korvo::test::ButtonScreen {
protected:
    Buttons()
    {
        make_skin("<menu><ok><sound path=\"sfx/ok_%state%\"/></ok><plain/></menu>");
        root().set_dimensions({400, 300});
    }
    // At (20, 20), 40 by 20.
    void place(Control& button, int x = 20, int y = 20)
    {
        // The root is handed a plain pointer to a button on the test's stack. Order of placing
        // matters too: a button placed later lies in front. With the defaults it covers x 20 to 59
        // and y 20 to 39, so (30, 30) hits it.
        root().add_child(&button);
        button.set_position({x, y});
        button.set_dimensions({40, 20});
    }
};

TEST_F(Buttons, a_press_clicks_only_when_released_over_the_button_after_starting_on_it)
{
    struct Action {
        char kind; // m move, p press, d second press of a double click, r release
        int x, y;
    };
    // The journal lists sounds and handler calls in one sequence, so their order counts as well;
    // the state is the one left after the last action.
    struct Case {
        const char* name;
        std::vector<Action> actions;
        std::vector<std::string> journal;
        int state;
    };
    // In "dragged off and back" the press gives "selected", leaving gives "deactivated" and "hover
    // off" but no "deselected", so the button stays held. Coming back to (31, 31) hovers it again,
    // and the release then clicks before it sounds "deselected". In the double click the second
    // press gives "open" alone, with no second "selected" or "click", and its release adds
    // nothing.
    const std::vector<Case> cases = {
        {"click",
         {{'m', 30, 30}, {'p', 30, 30}, {'r', 30, 30}},
         {"activated", "hover on", "selected", "click", "deselected"},
         BasicButton::state_active},
        {"dragged off before the release",
         {{'m', 30, 30}, {'p', 30, 30}, {'m', 100, 100}, {'r', 100, 100}},
         {"activated", "hover on", "selected", "deactivated", "hover off", "deselected"},
         BasicButton::state_normal},
        {"dragged off and back",
         {{'m', 30, 30}, {'p', 30, 30}, {'m', 100, 100}, {'m', 31, 31}, {'r', 31, 31}},
         {"activated", "hover on", "selected", "deactivated", "hover off", "activated", "hover on", "click",
          "deselected"},
         BasicButton::state_active},
        {"pressed outside, released inside",
         {{'m', 100, 100}, {'p', 100, 100}, {'m', 30, 30}, {'r', 30, 30}},
         {"activated", "hover on"},
         BasicButton::state_active},
        {"double click opens",
         {{'m', 30, 30}, {'p', 30, 30}, {'r', 30, 30}, {'d', 30, 30}, {'r', 30, 30}},
         {"activated", "hover on", "selected", "click", "deselected", "open"},
         BasicButton::state_active},
        {"held while the cursor passes",
         {{'m', 30, 30}, {'p', 30, 30}, {'m', 35, 32}},
         {"activated", "hover on", "selected"},
         BasicButton::state_selected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // It stands outside the inner block so that it is still alive when the button is
        // destroyed.
        std::vector<std::string> journal;
        {
            ImagePushButton button;
            place(button);
            listen(button, journal);
            for (const Action& a : c.actions) {
                if (a.kind == 'm')
                    move(a.x, a.y);
                else if (a.kind == 'p')
                    press(a.x, a.y);
                else if (a.kind == 'd')
                    press(a.x, a.y, 2);
                else
                    release(a.x, a.y);
            }
            EXPECT_EQ(c.journal, journal);
            EXPECT_EQ(c.state, button.state());
            // The last case ends with the mouse button down. Releasing away from the button and
            // leaving it give the next case a free mouse outside the button, and coming after the
            // checks they cannot disturb the compared journal.
            release(200, 200);
            move(200, 200);
        }
    }
}

TEST_F(Buttons, a_sound_pattern_fills_in_the_state_and_a_player_takes_what_would_be_played)
{
    struct Case {
        const char* skin_path;
        const char* pattern; // null: as the skin gave it
        std::string heard;
    };
    // For menu/ok the pattern sfx/ok_%state% becomes sfx/ok_activated, with the data path data/
    // from make_skin in front. A pattern set in code gets no such prefix, has each %state%
    // replaced, and is used as it stands when it holds none.
    const std::vector<Case> cases = {
        {"menu/ok", nullptr, "data/sfx/ok_activated"},
        {"menu/plain", "sfx/%state%/%state%.ogg", "sfx/activated/activated.ogg"},
        {"menu/plain", "sfx/click", "sfx/click"},
        {"menu/plain", "", "activated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skin_path + std::string(" ") + (c.pattern ? c.pattern : "(skin)"));
        // This button gets its parent and skin path from the constructor instead of place(), and
        // no position is set: the move to (10, 10) counts on it lying at the root's corner.
        ImagePushButton button(&root(), c.skin_path);
        button.set_dimensions({40, 20});
        if (c.pattern)
            button.set_sound(c.pattern);
        std::vector<std::string> heard;
        button.set_sound_player([&](const std::string& s) { heard.push_back(s); });
        move(10, 10);
        EXPECT_EQ(std::vector<std::string>{c.heard}, heard);
        // Leaving has a sound of its own, so the cursor moves off only after the comparison. It
        // also makes the next case start with a fresh entry.
        move(200, 200);
    }
}

TEST_F(Buttons, of_two_overlapping_buttons_only_the_front_one_hovers)
{
    ImagePushButton back, front;
    place(back, 20, 20);
    place(front, 40, 20); // added later: in front, overlapping 40..60
    // The back button covers x 20 to 59 and the front one 40 to 79, so x 50 lies in both and x 25
    // in the back one alone.
    move(50, 25);
    EXPECT_TRUE(front.is_hovered());
    EXPECT_FALSE(back.is_hovered());
    move(25, 25);
    EXPECT_FALSE(front.is_hovered());
    EXPECT_TRUE(back.is_hovered());
    move(50, 25);
    EXPECT_TRUE(front.is_hovered());
    EXPECT_FALSE(back.is_hovered()) << "the event came consumed: the back button lets go";
}

TEST_F(Buttons, a_masked_button_takes_only_its_opaque_pixels_and_switches_the_hand_itself)
{
    Behind behind;
    // Added before the button, so it lies behind it and sees what the button lets through.
    root().add_child(&behind);
    // Left half opaque, right half clear.
    auto mask = solid_image(40, 20, 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            mask->SetPixel(x, y, 0xFF000000u);
    ImagePushButton button;
    place(button);
    // Setting a mask swaps the two ways of showing the hand: the widget's own is turned off and
    // the button starts to switch the cursor itself.
    button.set_hit_mask(mask);
    EXPECT_TRUE(button.manages_hand_cursor());
    EXPECT_FALSE(button.hand_cursor());

    // Screen x 50 less the button's 20 is mask column 30, past the opaque columns 0 to 19, though
    // still within the button's rectangle. The later x 25 is column 5 and x 55 is column 35.
    move(50, 30); // clear pixel
    EXPECT_FALSE(button.is_hovered());
    EXPECT_EQ(pointer, cursor());
    press(50, 30);
    release(50, 30);
    EXPECT_FALSE(button.is_pressed());

    move(25, 30); // opaque pixel
    EXPECT_TRUE(button.is_hovered());
    EXPECT_EQ(hand, cursor());
    EXPECT_TRUE(button.hand_cursor_shown());
    press(25, 30);
    EXPECT_TRUE(button.is_pressed());
    release(25, 30);
    // The press on the clear pixel passed through untouched, and the one on the opaque pixel
    // arrived after the button had consumed it.
    EXPECT_EQ((std::vector<std::string>{"free", "consumed"}), behind.presses);

    move(55, 30);
    EXPECT_EQ(pointer, cursor());
    EXPECT_FALSE(button.hand_cursor_shown());

    // Removing the mask restores the widget's hand but does not undo the button's own cursor
    // handling, so both are on afterwards.
    button.set_hit_mask(nullptr);
    EXPECT_TRUE(button.hand_cursor()) << "the widget's own hand comes back";
    EXPECT_TRUE(button.manages_hand_cursor());
}

TEST_F(Buttons, a_plain_button_shows_the_hand_through_its_widget_while_enabled)
{
    ImagePushButton button;
    place(button);
    move(30, 30);
    EXPECT_EQ(hand, cursor());
    move(100, 100);
    EXPECT_EQ(pointer, cursor());
    // Disabled while the cursor is elsewhere, so what follows tests entering a disabled button
    // rather than disabling a hovered one.
    button.disable();
    move(30, 30);
    EXPECT_EQ(pointer, cursor());
}

TEST_F(Buttons, a_hovered_button_leaves_quietly_when_hidden_but_hears_its_leaving_when_disabled)
{
    struct Case {
        const char* name;
        std::function<void(Control&)> take_away;
        std::vector<std::string> journal;
    };
    // Neither way of going gives "deselected", although the button is held down at that moment;
    // they differ only in the two entries for leaving.
    const std::vector<Case> cases = {
        {"hidden", [](Control& c) { c.hide(); }, {"activated", "hover on", "selected"}},
        {"disabled", [](Control& c) { c.disable(); }, {"activated", "hover on", "selected", "deactivated", "hover off"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> journal;
        ImagePushButton button;
        place(button);
        // Without a mask the button has to be told to switch the cursor itself, which is what
        // hand_cursor_shown() reports on.
        button.manage_hand_cursor();
        listen(button, journal);
        move(30, 30);
        press(30, 30);
        EXPECT_EQ(hand, cursor());
        // No message is posted and no step runs before the checks below, so the hover and the
        // cursor must be put right within this call.
        c.take_away(button);
        EXPECT_EQ(c.journal, journal);
        EXPECT_FALSE(button.is_hovered());
        EXPECT_FALSE(button.hand_cursor_shown());
        EXPECT_EQ(pointer, cursor());
        release(30, 30);
        EXPECT_EQ(c.journal, journal) << "no click after the button went away";
        move(200, 200);
    }
}

TEST_F(Buttons, a_press_on_a_button_pressed_by_the_program_lets_it_go)
{
    std::vector<std::string> journal;
    ImagePushButton button;
    place(button);
    listen(button, journal);
    // Pressing from code sounds and clicks like a full user click, though the cursor never
    // entered, so no hover entries appear.
    button.set_pressed(true);
    EXPECT_EQ((std::vector<std::string>{"selected", "click"}), journal);
    move(30, 30);
    press(30, 30);
    EXPECT_FALSE(button.is_pressed());
    EXPECT_EQ((std::vector<std::string>{"selected", "click", "activated", "hover on", "deselected"}), journal);
    release(30, 30);
    EXPECT_EQ(5u, journal.size()) << "a release of an unpressed button does nothing";
}

TEST_F(Buttons, a_release_lets_a_pressed_button_go_once_with_its_sound_and_look)
{
    // All four pairings of pressed and hovered. Being pressed decides whether a sound is heard,
    // and being hovered decides which look remains.
    const struct {
        bool pressed;
        bool hovered;
        std::vector<std::string> heard; // by the release
        const char* look;
    } cases[] = {
        {true, false, {"deselected"}, "normal"},
        {true, true, {"deselected"}, "active"},
        {false, false, {}, "normal"},
        {false, true, {}, "active"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pressed ? "pressed" : "not pressed") + (c.hovered ? ", hovered" : ""));
        std::vector<std::string> journal;
        ImagePushButton button;
        place(button);
        // Looks are compared as shared pointers, so each needs an image object of its own; the
        // pixels are not read here.
        const std::map<std::string, std::shared_ptr<fw::Image>> looks = {
            {"normal", solid_image(40, 20, 0xFF101010u)},
            {"active", solid_image(40, 20, 0xFF202020u)},
            {"selected", solid_image(40, 20, 0xFF303030u)}};
        button.set_normal_image(looks.at("normal"));
        button.set_active_image(looks.at("active"));
        button.set_selected_image(looks.at("selected"));
        listen(button, journal);
        move(c.hovered ? 30 : 200, c.hovered ? 30 : 200);
        if (c.pressed) {
            button.set_pressed(true);
            // The selected look wins over the active one, also while hovered. If it did not show,
            // the release below would prove nothing, hence the assert.
            ASSERT_EQ(looks.at("selected"), button.current_image());
        }
        // Entering and set_pressed() have already written entries; clearing them leaves just what
        // the release causes.
        journal.clear();
        // This is the button's own method, called directly, and not the fixture's release(x, y),
        // which posts a mouse message.
        button.release();
        EXPECT_FALSE(button.is_pressed());
        EXPECT_EQ(c.heard, journal);
        EXPECT_EQ(looks.at(c.look), button.current_image());
        journal.clear();
        button.release();
        EXPECT_TRUE(journal.empty()) << "a second release does nothing";
    }
}

TEST_F(Buttons, a_hovered_button_differs_from_a_normal_one_exactly_inside_its_image)
{
    // The names are the button's skin path followed by the look, and the images are in the list
    // before the button is made.
    manifest.add_image("menu/ok/normal", solid_image(40, 20, 0xFFC02020u));
    manifest.add_image("menu/ok/active", solid_image(40, 20, 0xFF20C020u));
    ImagePushButton button(&root(), "menu/ok");
    // The skin gives menu/ok a sound, so an empty player takes it when the cursor enters.
    button.set_sound_player([](const std::string&) {});
    button.set_position({20, 20});
    button.set_dimensions({40, 20});
    const auto normal = draw_offscreen(100, 60);
    move(30, 30);
    ASSERT_TRUE(button.is_hovered());
    const auto hovered = draw_offscreen(100, 60);
    int differing = 0, misplaced = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) {
            const bool inside = x >= 20 && x < 60 && y >= 20 && y < 40;
            const bool differs = normal->GetPixel(x, y) != hovered->GetPixel(x, y);
            differing += differs;
            // Counts errors of both kinds, a changed pixel outside the rectangle and an unchanged
            // one inside; the total of 800 alone could not tell where the changes lie.
            misplaced += differs != inside;
        }
    EXPECT_EQ(40 * 20, differing);
    EXPECT_EQ(0, misplaced);
    // The first and last pixels of the rectangle, (20, 20) and (59, 39), show that each image
    // reaches its corner in its own colour.
    EXPECT_EQ(0xFFC02020u, normal->GetPixel(20, 20));
    EXPECT_EQ(0xFF20C020u, hovered->GetPixel(59, 39));
}

TEST_F(Buttons, a_disabled_button_draws_its_disabled_image_when_it_has_one)
{
    struct Case {
        bool enabled, disabled_image;
        std::uint32_t centre;
    };
    // The last case is the fallback: a disabled button without a disabled image keeps drawing its
    // normal one.
    const std::vector<Case> cases = {
        {true, true, 0xFF0000FFu},
        {false, true, 0xFF808080u},
        {false, false, 0xFF0000FFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.enabled ? "enabled" : "disabled") + (c.disabled_image ? " with" : " without"));
        ImagePushButton button;
        place(button);
        button.set_normal_image(solid_image(40, 20, 0xFF0000FFu));
        if (c.disabled_image)
            button.set_disabled_image(solid_image(40, 20, 0xFF808080u));
        button.set_enabled(c.enabled);
        // The button spans 40 by 20 from (20, 20), so (40, 30) is its middle.
        EXPECT_EQ(c.centre, draw_offscreen(100, 60)->GetPixel(40, 30));
    }
}

} // namespace
