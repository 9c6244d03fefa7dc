// The check button: its eight looks from the skin under the mouse, toggling only on a
// completed click, the change handler for the player's and the program's changes, and
// the disabled looks.
#include "engine/gui/check_button.h"

#include "button_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace korvo::engine;
using korvo::test::solid_image;
using Look = ImageCheckButton::Look;

// The keys double as image names under menu/options/sound/. The map iterates in name order, so
// "active" gets the first colour, 0xFF000010, "checked-active" the next, and so on.
const std::map<std::string, Look> looks = {
    {"normal", ImageCheckButton::look_normal},
    {"active", ImageCheckButton::look_active},
    {"selected", ImageCheckButton::look_selected},
    {"disabled", ImageCheckButton::look_disabled},
    {"checked-normal", ImageCheckButton::look_checked_normal},
    {"checked-active", ImageCheckButton::look_checked_active},
    {"checked-selected", ImageCheckButton::look_checked_selected},
    {"checked-disabled", ImageCheckButton::look_checked_disabled},
};

// Builds a screen whose skin puts the button at 10,10 with a size of 20 by 20. The point 20,20 is
// therefore its centre and 90,90 lies well off it, which the steps below rely on.
class CheckButtons : public korvo::test::ButtonScreen {
protected:
    CheckButtons()
    {
        // One colour per look, so a read-back pixel names the look drawn.
        std::uint32_t colour = 0xFF000010u;
        // Eight looks in steps of 0x10 run from 0xFF000010 to 0xFF000080, so the colours stay
        // distinct and opaque.
        for (const auto& [name, look] : looks) {
            auto image = solid_image(20, 20, colour);
            colours[colour] = name;
            manifest.add_image("menu/options/sound/" + name, image);
            colour += 0x10;
        }
        // The nesting menu, options, sound gives the same path that the images are filed under and
        // that the tests pass to the button's constructor.
        make_skin("<menu><options><sound position=\"10;10\" dimensions=\"20;20\"/></options></menu>");
        root().set_dimensions({200, 100});
    }
    // The look drawn at the button's centre.
    std::string drawn()
    {
        // The 60 by 40 picture is large enough to hold the whole button, which ends at 30,30.
        const auto image = draw_offscreen(60, 40);
        const auto it = colours.find(image->GetPixel(20, 20));
        // A colour that belongs to no look becomes a readable word in the failure message instead
        // of a dereferenced end iterator.
        return it == colours.end() ? "nothing" : it->second;
    }
    std::map<std::uint32_t, std::string> colours;
};

TEST_F(CheckButtons, the_mouse_walks_through_the_looks_and_only_a_completed_click_toggles)
{
    struct Step {
        char kind; // m move, p press, r release
        int x, y;
        const char* look;
    };
    struct Case {
        const char* name;
        bool checked_before;
        std::vector<Step> steps;
        // The values the change handler must receive, in order; empty when the click was not
        // completed.
        std::vector<bool> changes;
    };
    // A press dragged off the button shows the unpressed look at once and its release toggles
    // nothing. Coming back with the mouse still down restores the pressed look, and a release
    // there counts as a click.
    const std::vector<Case> cases = {
        {"click on an unchecked button",
         false,
         {{'m', 20, 20, "active"}, {'p', 20, 20, "selected"}, {'r', 20, 20, "checked-active"}, {'m', 90, 90, "checked-normal"}},
         {true}},
        {"click on a checked button",
         true,
         {{'m', 20, 20, "checked-active"}, {'p', 20, 20, "checked-selected"}, {'r', 20, 20, "active"}},
         {false}},
        {"press dragged off",
         false,
         {{'m', 20, 20, "active"}, {'p', 20, 20, "selected"}, {'m', 90, 90, "normal"}, {'r', 90, 90, "normal"}},
         {}},
        {"checked press dragged off and back",
         true,
         {{'p', 20, 20, "checked-selected"}, {'m', 90, 90, "checked-normal"}, {'m', 21, 21, "checked-selected"},
          {'r', 21, 21, "active"}},
         {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageCheckButton button(&root(), "menu/options/sound");
        button.set_sound_player([](const std::string&) {});
        // Set before the handler is installed, so the starting state does not appear among the
        // recorded changes.
        button.set_checked(c.checked_before);
        std::vector<bool> changes;
        button.set_on_change([&](bool on) { changes.push_back(on); });
        for (const Step& s : c.steps) {
            if (s.kind == 'm')
                move(s.x, s.y);
            else if (s.kind == 'p')
                press(s.x, s.y);
            else
                release(s.x, s.y);
            // Checked after each step, because a wrong look halfway through could be hidden by a
            // right one at the end.
            EXPECT_EQ(s.look, drawn()) << s.kind << " at " << s.x << "," << s.y;
        }
        EXPECT_EQ(c.changes, changes);
        // The inequality of two bools works as an exclusive or: a checked start with one change
        // gives true != true, so the button must end unchecked. This holds because no case has
        // more than one change.
        EXPECT_EQ(c.checked_before != !c.changes.empty(), button.is_checked());
        // The screen outlives the button of this case. Releasing and moving away keeps a held
        // button or a hovering mouse from leaking into the next case.
        release(90, 90);
        move(90, 90);
    }
}

TEST_F(CheckButtons, the_program_changes_the_state_like_a_click_and_an_unchanged_state_stays_quiet)
{
    ImageCheckButton button(&root(), "menu/options/sound");
    std::vector<bool> changes;
    button.set_on_change([&](bool on) { changes.push_back(on); });
    // A new button is already unchecked, so this call must not reach the handler.
    button.set_checked(false);
    button.set_checked(true);
    button.set_checked(true);
    // Three calls leave one entry: only the step from false to true was a change.
    EXPECT_EQ(std::vector<bool>{true}, changes);
    EXPECT_EQ("checked-normal", drawn());
    button.set_checked(false);
    EXPECT_EQ((std::vector<bool>{true, false}), changes);
    EXPECT_EQ("normal", drawn());
}

TEST_F(CheckButtons, a_disabled_button_shows_the_disabled_look_of_its_state_or_else_its_current_one)
{
    struct Case {
        bool checked, disabled_images;
        const char* look;
    };
    const std::vector<Case> cases = {
        {false, true, "disabled"},
        {true, true, "checked-disabled"},
        {false, false, "normal"},
        {true, false, "checked-normal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.checked ? "checked" : "unchecked") + (c.disabled_images ? "" : " without"));
        ImageCheckButton button(&root(), "menu/options/sound");
        button.set_checked(c.checked);
        if (!c.disabled_images) {
            // With no image for either disabled look, the button has to keep showing the look it
            // had before it was disabled.
            button.set_image(ImageCheckButton::look_disabled, nullptr);
            button.set_image(ImageCheckButton::look_checked_disabled, nullptr);
        }
        button.disable();
        EXPECT_EQ(c.look, drawn());
    }
}

} // namespace
