// The text spot bound to properties: the in-place editor's keys, undo and redo on the
// stored (escaped) text, the properties a new spot creates, and saving while a text is
// being edited.
#include "engine/gui/text_spot_prop.h"

#include "data_access/lang_texts.h"
#include "engine/gui/text_spot.h"
#include "data_access/config.h"
#include "engine/properties/property_holders.h"
#include "engine/properties/property_tree.h"
#include "engine/properties/property_wnd.h"
#include "engine/properties/visual_holders.h"
#include "framework/widget.h"
#include "recording_property_wnd.h"
#include "gui_skin_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using korvo::engine::TextSpotEditor;

// One step of a session at the keyboard.
struct Key {
    // Tells the replay loop which editor call to make. The character and down kinds both use the
    // code field, as a character value for the first and as a key code for the second.
    enum Kind { select, deselect, character, down, end_edit } kind;
    int code = 0;
    bool ctrl = false;
    bool shift = false;
};
Key sel() { return {Key::select}; }
Key desel() { return {Key::deselect}; }
// A character is kept as an int so that it shares the code field with the keys; the replay loop
// casts it back to wchar_t before handing it to the editor.
Key ch(wchar_t c, bool ctrl = false) { return {Key::character, int(c), ctrl}; }
Key down(int code, bool ctrl = false, bool shift = false) { return {Key::down, code, ctrl, shift}; }

// Key codes, not characters: v and z have the values of the capital letters (86 is 'V', 90 is
// 'Z'), so they belong in down(), while typed letters go through ch().
enum Code { backspace = 8, enter = 13, end = 35, home = 36, left = 37, right = 39, del = 46, v = 86, z = 90 };

// The caller owns the text and the editor changes it in place. While a text is selected the
// underscore marker is really part of the string, so the expected texts contain it and a
// deselected text must have lost it again.
TEST(TextSpotEditor, edits_the_stored_text_around_its_marker)
{
    struct Case {
        const char* what;
        std::wstring start;
        std::vector<Key> keys;
        std::wstring text;
        // Index of the marker within the text, -1 while nothing is selected. For "house_" it is 5,
        // the length of the word without the marker.
        int cursor;
    };
    const std::wstring paste = L"xy";
    // A stored line break is two characters, a backslash and an n, so L"a\\nb" is four long. From
    // the end at 4, one step left gives 3 and the next gives 1, passing both characters together;
    // a cursor of 2 would split the pair. Enter is different: it puts in a single line feed, which
    // is why "ab" ends with the cursor at 3. In the undo cases each typed character is a step of
    // its own.
    const Case cases[] = {
        {"selecting puts the marker at the end", L"house", {sel()}, L"house_", 5},
        {"a character goes before the marker", L"house", {sel(), ch(L's')}, L"houses_", 6},
        {"backspace takes it back", L"house", {sel(), ch(L's'), down(backspace)}, L"house_", 5},
        {"home goes before the first letter", L"house", {sel(), down(home)}, L"_house", 0},
        {"end goes back after the last", L"house", {sel(), down(home), down(end)}, L"house_", 5},
        {"deselecting leaves the word", L"house", {sel(), ch(L's'), desel()}, L"houses", -1},
        {"a new selection starts at the end", L"house", {sel(), down(home), desel(), sel()}, L"house_", 5},
        {"left steps over a stored line break", L"a\\nb", {sel(), down(left), down(left)}, L"a_\\nb", 1},
        {"backspace there deletes the letter", L"a\\nb", {sel(), down(left), down(left), down(backspace)},
         L"_\\nb", 0},
        {"backspace deletes a stored line break whole", L"a\\n", {sel(), down(backspace)}, L"a_", 1},
        {"right steps over a stored line break", L"a\\nb", {sel(), down(home), down(right), down(right)},
         L"a\\n_b", 3},
        {"delete removes a stored line break whole", L"a\\nb", {sel(), down(home), down(right), down(del)},
         L"a_b", 1},
        {"right and delete stop at the end", L"ab", {sel(), down(right), down(del)}, L"ab_", 2},
        {"left stops at the start", L"ab", {sel(), down(home), down(left)}, L"_ab", 0},
        {"enter types a real line feed", L"ab", {sel(), down(enter)}, L"ab\n_", 3},
        {"ctrl with a character types nothing", L"ab", {sel(), ch(L'c', true)}, L"ab_", 2},
        {"a backspace character types nothing", L"ab", {sel(), ch(L'\b')}, L"ab_", 2},
        {"keys do nothing before a selection", L"ab", {ch(L'c'), down(backspace), down(home)}, L"ab", -1},
        {"paste goes before the marker", L"ab", {sel(), down(home), down(v, true)}, L"xy_ab", 2},
        {"the first undo takes back the second character", L"ab", {sel(), ch(L'c'), ch(L'd'), down(z, true)},
         L"abc_", 3},
        {"the second undo the first", L"ab", {sel(), ch(L'c'), ch(L'd'), down(z, true), down(z, true)}, L"ab_", 2},
        {"redo gives the undone step back", L"ab",
         {sel(), ch(L'c'), ch(L'd'), down(z, true), down(z, true), down(z, true, true)}, L"abc_", 3},
        {"two redos give both back", L"ab",
         {sel(), ch(L'c'), ch(L'd'), down(z, true), down(z, true), down(z, true, true), down(z, true, true)},
         L"abcd_", 4},
        {"a new edit forgets the steps forward", L"ab",
         {sel(), ch(L'c'), down(z, true), ch(L'e'), down(z, true, true)}, L"abe_", 3},
        {"undo with nothing to undo", L"ab", {sel(), down(z, true)}, L"ab_", 2},
        {"shift keys move nothing", L"ab", {sel(), down(home, false, true)}, L"ab_", 2},
    };
    for (const Case& c : cases) {
        // A fresh editor for each case, because both the cursor and the undo steps live in it and
        // would otherwise carry over into the next case.
        TextSpotEditor editor;
        std::wstring text = c.start;
        for (const Key& key : c.keys) {
            switch (key.kind) {
            case Key::select: editor.select(text); break;
            case Key::deselect: editor.deselect(text); break;
            case Key::end_edit: editor.end_edit(text); break;
            case Key::character: editor.key_char(text, wchar_t(key.code), key.ctrl); break;
            // The clipboard comes in as a function, so the cases run without a system clipboard
            // and the pasted text is known beforehand.
            case Key::down: editor.key_down(text, key.code, key.ctrl, key.shift, [&] { return paste; }); break;
            }
        }
        // Text and cursor are compared separately, since the cursor is a value of the editor's own
        // and has to agree with where the marker stands in the text.
        EXPECT_EQ(c.text, text) << c.what;
        EXPECT_EQ(c.cursor, editor.cursor()) << c.what;
    }
}

TEST(TextSpotEditor, an_empty_clipboard_changes_nothing)
{
    TextSpotEditor editor;
    std::wstring text = L"ab";
    editor.select(text);
    // The return value says whether the key changed the text. An empty paste has to report false
    // as well as leave the string alone.
    EXPECT_FALSE(editor.key_down(text, v, true, false, [] { return std::wstring(); }));
    EXPECT_EQ(L"ab_", text);
    // Holds for the selection too: putting the marker into the text is not an edit, so it must not
    // leave a step that undo could take back.
    EXPECT_FALSE(editor.history().can_undo());
}

struct TextSpotPropFixture : ::testing::Test {
    // The second argument holds the language texts, giving the key "menu/dialog/text" the text
    // "house". The fixture is built anew for each test, and members are built in the order they
    // are declared, so the skin stands before the manager below is looked up.
    korvo::test::GuiSkin gui{"<menu/>", "<menu><dialog><text>house</text></dialog></menu>", ""};
    korvo::properties::PropertyManager& lang = *korvo::engine::lang_property_manager();
};

TEST_F(TextSpotPropFixture, a_new_spot_creates_its_properties_and_shows_its_text)
{
    // The first path names the property group and the second the key of the text. They are equal
    // here, but they are independent: the spot further down takes its properties from "menu/other"
    // and its text from "menu/none/text".
    korvo::engine::TextSpotProp prop(nullptr, "menu/dialog/text", "menu/dialog/text",
                                     korvo::engine::lang_property_manager_id, korvo::engine::lang_property_manager_id);
    EXPECT_EQ(L"house", prop.spot()->text());
    const korvo::properties::Properties* group = lang.properties("menu/dialog/text");
    // Must stop the test when the group is missing, since the checks below go through the pointer.
    ASSERT_NE(nullptr, group);
    for (const char* name : {"position", "dimensions", "font", "color", "align", "rect_alignment_hor",
                             "rect_alignment_ver", "chars_per_time", "time_appear"})
        EXPECT_NE(nullptr, group->property(name)) << name;
    EXPECT_EQ("left", group->property("align")->value());
    EXPECT_EQ("top", group->property("rect_alignment_ver")->value());

    // Building the spot is enough to add the missing key; no text is set on it, yet the skin knows
    // the key afterwards.
    korvo::engine::TextSpotProp unknown(nullptr, "menu/other", "menu/none/text",
                                        korvo::engine::lang_property_manager_id,
                                        korvo::engine::lang_property_manager_id);
    EXPECT_EQ(L"", unknown.spot()->text());
    EXPECT_TRUE(gui.skin().text_exist("menu/none/text")) << "an unknown key gets an empty text";
}

// A text of the spot's own shows while no key is bound and becomes the text of the next
// key bound that has none; the shown text passes through the spot's filter, the stored one
// keeps its placeholders, and while it is edited the spot shows it as stored.
TEST_F(TextSpotPropFixture, an_own_text_fills_a_new_key_and_the_filter_changes_only_what_shows)
{
    struct Case {
        const char* what;
        const char* key;     // bound after the own text; empty: none
        std::wstring shown;  // through the filter
        std::wstring stored; // under the key afterwards
    };
    const Case cases[] = {
        {"no key: the own text", "", L"[a %p% day]", L""},
        {"a key with a text: the language's", "menu/dialog/text", L"[house]", L"house"},
        {"a key without one: the own text goes there", "menu/dialog/fresh", L"[a %p% day]", L"a %p% day"},
    };
    for (const Case& c : cases) {
        korvo::engine::TextSpotProp prop(nullptr, "menu/dialog/text", "", korvo::engine::lang_property_manager_id,
                                         korvo::engine::lang_property_manager_id);
        // The filter wraps the text in brackets, so an expected text with brackets went through it
        // and one without is the stored text itself.
        prop.set_shown_text([](std::wstring text) { return L"[" + text + L"]"; });
        // The own text has to be given before the key is bound, because binding is the moment it
        // can move into a key that has none. The last case depends on this order, and the text it
        // leaves under "menu/dialog/fresh" stays in the skin and is used again below.
        prop.set_text(L"a %p% day");
        prop.set_text_path(c.key);
        EXPECT_EQ(c.shown, prop.spot()->text()) << c.what;
        // Without a key there is no stored text to look up, so that case checks only what the spot
        // shows.
        if (*c.key) {
            EXPECT_EQ(c.stored, gui.skin().text(c.key)) << c.what;
        }
    }

    korvo::engine::TextSpotProp prop(nullptr, "menu/dialog/text", "", korvo::engine::lang_property_manager_id,
                                     korvo::engine::lang_property_manager_id);
    prop.set_shown_text([](std::wstring text) { return L"[" + text + L"]"; });
    prop.set_text(L"given");
    // This key already has "house", so "given" is not stored here. The binding still uses it up:
    // the next key, which has no text, stays empty instead of receiving it.
    prop.set_text_path("menu/dialog/text");
    prop.set_text_path("menu/dialog/later");
    EXPECT_EQ(L"", gui.skin().text("menu/dialog/later")) << "the own text goes to one key only";
    // Finds the text stored by the last case of the table, not this spot's own one.
    prop.set_text_path("menu/dialog/fresh");
    // Selecting turns the filter off for the spot, so the brackets vanish and the marker appears.
    // The exclamation mark goes into the stored text, and deselecting takes the marker out and
    // filters the result again.
    prop.on_selected();
    EXPECT_EQ(L"a %p% day_", prop.spot()->text()) << "edited as stored";
    prop.on_key_char(L'!', false);
    prop.on_deselected();
    EXPECT_EQ(L"[a %p% day!]", prop.spot()->text());
}

// With a reveal time the text comes out from its first character again whenever the
// spot is made, its timing changes or it is given another text.
TEST_F(TextSpotPropFixture, a_reveal_starts_over_when_made_retimed_or_given_a_new_text)
{
    gui.skin().set_text("menu/dialog/other", L"garden");
    korvo::engine::TextSpotProp prop(nullptr, "menu/dialog/text", "menu/dialog/text",
                                     korvo::engine::lang_property_manager_id, korvo::engine::lang_property_manager_id);
    korvo::properties::Properties* group = lang.properties("menu/dialog/text");
    ASSERT_NE(nullptr, group);
    // The reference is kept through all the changes below, so the test also relies on the spot
    // object staying the same when its properties or its key change.
    const auto& spot = *prop.spot();
    EXPECT_EQ(5, spot.shown_chars()) << "no reveal: all of it";
    group->property("chars_per_time")->set_value("2");
    EXPECT_EQ(5, spot.shown_chars()) << "still no reveal time";
    // The reveal needs both values. With 2 characters at a time and a time above zero, none is
    // shown whole and the first 2 are fading, starting from an alpha of 0.
    group->property("time_appear")->set_value("0.5");
    EXPECT_EQ(0, spot.shown_chars());
    EXPECT_EQ(2, spot.fading_chars());
    EXPECT_FLOAT_EQ(0.f, spot.fading_alpha());

    // Puts the reveal part of the way along, so that the 0 expected below must come from the
    // property edit and is not left over from the earlier start.
    prop.spot()->set_shown_chars(3);
    group->property("chars_per_time")->set_value("3");
    EXPECT_EQ(0, spot.shown_chars());
    EXPECT_EQ(3, spot.fading_chars());

    prop.spot()->set_shown_chars(4);
    prop.set_text_path("menu/dialog/other");
    EXPECT_EQ(L"garden", spot.text());
    EXPECT_EQ(0, spot.shown_chars()) << "a new text";

    // The group already holds 3 characters and a time of 0.5 from the edits above, so this second
    // spot starts its reveal in the constructor, with no property changing afterwards.
    korvo::engine::TextSpotProp again(nullptr, "menu/dialog/text", "menu/dialog/text",
                                      korvo::engine::lang_property_manager_id, korvo::engine::lang_property_manager_id);
    EXPECT_EQ(0, again.spot()->shown_chars()) << "made with a reveal time";
    EXPECT_EQ(3, again.spot()->fading_chars());

    group->property("time_appear")->set_value("0");
    // 4 is neither the start of a reveal nor the length of "house", so the 5 expected after the
    // key changes shows that the count was set anew.
    prop.spot()->set_shown_chars(4);
    prop.set_text_path("menu/dialog/text");
    EXPECT_EQ(5, spot.shown_chars()) << "the reveal is off again";
}

// Saving the language texts while a text is edited stores it without the marker.
TEST_F(TextSpotPropFixture, saving_ends_the_edit_first)
{
    korvo::engine::TextSpotProp prop(nullptr, "menu/dialog/text", "menu/dialog/text",
                                     korvo::engine::lang_property_manager_id, korvo::engine::lang_property_manager_id);
    prop.on_selected();
    prop.on_key_char(L's', false);
    // The marker sits in the skin's own text during an edit. Saving it as it stands would write
    // "houses_", so the edit has to end before the texts are written.
    EXPECT_EQ(L"houses_", gui.skin().text("menu/dialog/text"));
    gui.skin().save_texts();
    EXPECT_EQ(L"houses", gui.skin().text("menu/dialog/text"));
    // The end of the edit must reach three places: the stored text, the text the spot shows and
    // the editor's state.
    EXPECT_EQ(L"houses", prop.spot()->text());
    EXPECT_FALSE(prop.editor().editing());
    prop.on_selected();
    EXPECT_EQ(L"houses_", gui.skin().text("menu/dialog/text")) << "a new selection goes on where it stood";
}

// The overlay hands a selected text spot its keys with the Ctrl state it tracks: a
// right-click selects the spot's group, typing edits the stored text, Ctrl+Z (the
// character and the key) takes a step back, a right-click beside it ends the edit.
TEST_F(TextSpotPropFixture, the_overlay_passes_its_keys_to_the_selected_text)
{
    using namespace korvo::engine;
    // The setting belongs to the application's configuration and outlives this test, so the
    // destructor switches it off however the test is left.
    struct EditingAllowed {
        EditingAllowed() { set(true); }
        ~EditingAllowed() { set(false); }
        static void set(bool on)
        {
            app_config().set_bool("debug/@can_edit_text", on);
            app_config().sync_values();
        }
    } allowed;
    EngineVisualHoldersManager overlay;
    // Declared after the overlay and so destroyed before it: the global pointer is cleared while
    // the object it points to still exists.
    struct OverlayGuard {
        explicit OverlayGuard(EngineVisualHoldersManager* m) { EngineVisualHoldersManager::set_instance(m); }
        ~OverlayGuard() { EngineVisualHoldersManager::set_instance(nullptr); }
    } overlay_guard(&overlay);
    // Static because the entry function below captures nothing and could not name an ordinary
    // local variable.
    static korvo::test::RecordingPropertyWnd* window = nullptr;
    korvo::test::RecordingPropertyWnd recording;
    window = &recording;
    // Destroyed before the recording window declared above it, so the property window is taken
    // down while the object it was given is still alive; only then is the pointer cleared.
    struct HostGuard {
        ~HostGuard()
        {
            PropertyWnd::destroy_instance();
            window = nullptr;
        }
    } host_guard;
    PropertyWnd::instance().set_module_entry([]() -> korvo::prop_wnd::PropertyWndInterface* { return window; });

    // Declared last, so it is destroyed first, with the overlay and the property window still in
    // place.
    TextSpotProp prop(nullptr, "menu/dialog/text", "menu/dialog/text", lang_property_manager_id,
                      lang_property_manager_id);
    // This rectangle decides what the clicks hit: (10, 10) lies inside it and selects the spot,
    // (500, 500) lies outside and ends the edit.
    prop.spot_holder().set_position({0, 0});
    prop.spot_holder().set_dimensions({100, 20});
    fw::Widget& input = *overlay.widget();
    constexpr int right_button = -1, ctrl = 17, z = 90, backspace = 8;
    input.MouseDown(10, 10, right_button);
    EXPECT_EQ(L"house_", gui.skin().text("menu/dialog/text"));
    // The steps are "house!", "house!?" and, after the backspace, "house!" again, so the newest
    // one to undo is the deletion.
    input.KeyChar(u'!');
    input.KeyChar(u'?');
    input.KeyDown(backspace);
    EXPECT_EQ(L"house!_", gui.skin().text("menu/dialog/text"));
    // Ctrl+Z comes as the key (which the text takes) and as character 26 (which moves
    // no holder here and types nothing).
    input.KeyDown(ctrl);
    // Only one of the two messages may undo. A second step back would take the question mark out
    // again and leave "house!_".
    input.KeyDown(z);
    input.KeyChar(26);
    input.KeyUp(z);
    input.KeyUp(ctrl);
    EXPECT_EQ(L"house!?_", gui.skin().text("menu/dialog/text")) << "the step before the backspace";
    // With Ctrl still counted as down the editor would ignore this character, so its arrival shows
    // that the key's release was noticed.
    input.KeyChar(u'x');
    EXPECT_EQ(L"house!?x_", gui.skin().text("menu/dialog/text")) << "Ctrl is up again";

    input.MouseDown(500, 500, right_button);
    EXPECT_EQ(L"house!?x", gui.skin().text("menu/dialog/text"));
    EXPECT_EQ(L"house!?x", prop.spot()->text());
}

} // namespace
