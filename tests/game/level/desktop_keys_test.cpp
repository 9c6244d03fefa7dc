// The desktop's keys given a stand-in for the desktop: the level editor hears every key
// first and keeps the ones it takes; Escape is taken only when the break screen listens;
// the arrows reach the camera held and released; the rest go to the developer's keys; a
// key another control has taken goes nowhere.
#include "game/level/desktop/desktop_keys.h"

#include "engine/gui/events.h"
#include "platform/window/keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

namespace level = korvo::game::level;
namespace engine = korvo::engine;
namespace vk = platform::os::vk;
using Calls = std::vector<std::string>;

// Answers the handler's questions from two fields and writes the calls down as text, so one list
// proves both which calls came and in what order.
struct FakeDesktop : level::DesktopKeysHost {
    bool editor_key(int key) override
    {
        calls.push_back("editor " + std::to_string(key));
        // The call is recorded before the answer, so a key the editor refuses still leaves its
        // "editor" entry.
        return editor_keys.count(key) > 0;
    }
    bool show_break() override
    {
        // The refusal comes before the record: a break nobody listens for leaves no entry, which
        // is why that row expects the editor's entry alone.
        if (!break_listened)
            return false;
        calls.push_back("break");
        return true;
    }
    void show_pause() override { calls.push_back("pause"); }
    void hold_scroll_key(bool left, bool held) override
    {
        calls.push_back(std::string(held ? "hold " : "let go ") + (left ? "left" : "right"));
    }
    void developer_key(int key, bool control_down) override
    {
        calls.push_back("developer " + std::to_string(key) + (control_down ? " ctrl" : ""));
    }

    std::set<int> editor_keys;
    bool break_listened = true;
    Calls calls;
};

// Counted on from the code of the letter A, 'C' - 'A' being 2; this relies on the letters' codes
// following one another.
constexpr int key_c = vk::letter_a + ('C' - 'A');
const std::string c_code = std::to_string(key_c);
const std::string escape_code = std::to_string(vk::escape);

TEST(DesktopKeys, EachKeyGoesFirstToTheEditorThenToItsOwnPlace)
{
    enum Kind { press, release, character };
    // The last four fields have defaults, so a plain row stops at its calls. Rows are filled in
    // order, so one that sets a late field must spell out those before it: "with Ctrl" writes {}
    // and true before its own true.
    struct Case {
        const char* what;
        Kind kind;
        int key;
        bool taken;
        Calls calls;
        std::set<int> editor_keys = {};
        bool break_listened = true;
        bool control = false;
        bool consumed = false;
    };
    // A key can act and still count as not taken: Space, the arrows and the developer's letters
    // expect calls together with false. True is expected where the break was heard or the editor
    // kept the key.
    const Case cases[] = {
        {"Escape asks for the break", press, vk::escape, true, {"editor " + escape_code, "break"}},
        {"Escape with nobody listening", press, vk::escape, false, {"editor " + escape_code}, {}, false},
        {"the editor's Escape", press, vk::escape, true, {"editor " + escape_code}, {vk::escape}},
        {"Space asks for the pause", press, vk::space, false, {"editor " + std::to_string(vk::space), "pause"}},
        {"left held", press, vk::left, false, {"editor " + std::to_string(vk::left), "hold left"}},
        {"right held", press, vk::right, false, {"editor " + std::to_string(vk::right), "hold right"}},
        {"left let go", release, vk::left, false, {"let go left"}},
        {"right let go", release, vk::right, false, {"let go right"}},
        {"another key let go", release, key_c, false, {}},
        {"a letter for the developer", press, key_c, false, {"editor " + c_code, "developer " + c_code}},
        {"with Ctrl", press, key_c, false, {"editor " + c_code, "developer " + c_code + " ctrl"}, {}, true, true},
        {"the editor's letter", press, key_c, true, {"editor " + c_code}, {key_c}},
        {"taken by another control", press, vk::escape, false, {}, {}, true, false, true},
        {"an arrow let go that another control took", release, vk::left, false, {}, {}, true, false, true},
        {"a typed character", character, 'c', false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDesktop desktop;
        desktop.editor_keys = c.editor_keys;
        desktop.break_listened = c.break_listened;
        level::DesktopKeys keys(desktop);
        engine::Input input;
        // Control is set on the input before the events are made from it; the " ctrl" ending shows
        // that its state reached the developer's key.
        input.set_key(vk::control, c.control);
        const engine::KeyPressEvent pressed(input, c.key);
        const engine::KeyReleaseEvent released(input, c.key);
        const engine::CharEvent typed(input, static_cast<std::uint16_t>(c.key));
        // The three events are of different classes, so the casts give the choice one common type.
        // The reference binds to the chosen event itself, without a copy, and the handler still
        // sees its real class.
        const engine::events::Event& event = c.kind == press     ? static_cast<const engine::events::Event&>(pressed)
                                             : c.kind == release ? static_cast<const engine::events::Event&>(released)
                                                                 : static_cast<const engine::events::Event&>(typed);
        // Marked before the handler sees it; the two consumed rows then expect no calls at all,
        // not even the editor's.
        if (c.consumed)
            event.set_consumed_by(&desktop);
        EXPECT_EQ(keys.on_key_event(event), c.taken);
        EXPECT_EQ(desktop.calls, c.calls);
    }
}

} // namespace
