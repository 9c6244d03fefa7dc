// The developer's keys given a stand-in for the desktop: each key reaches its one
// command, only while the keys are on; Ctrl+S alone saves the texts, and a desktop
// without a level is not restarted.
#include "game/level/desktop/developer_keys.h"

#include "platform/window/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace level = korvo::game::level;
namespace vk = platform::os::vk;

namespace {

struct FakeDesktop : level::DeveloperKeysHost {
    bool developer_keys_on() const override { return on; }
    bool has_level_info() const override { return level; }
    bool complete_level_now() override { return calls.push_back("complete"), true; }
    bool fail_level_now() override { return calls.push_back("fail"), true; }
    bool editor_control_focused() const override { return typing; }
    void restart_level() override { calls.push_back("restart"); }
    bool save_level_state() override { return calls.push_back("save"), true; }
    bool load_saved_level() override { return calls.push_back("load"), true; }
    void save_texts() override { calls.push_back("texts"); }

    bool on = true;
    bool level = true;
    bool typing = false; // a text field of the editor's panel holds the keyboard
    std::vector<std::string> calls;
};

constexpr int letter(char c) { return vk::letter_a + (c - 'A'); }

TEST(DeveloperKeys, EachKeyRunsItsCommandOnlyWhileTheKeysAreOn)
{
    struct Case {
        int key;
        bool control;
        bool on;
        bool level;
        std::vector<std::string> expected;
        bool typing = false;
    };
    const std::vector<Case> cases = {
        {letter('C'), false, true, true, {"complete"}},
        {letter('R'), false, true, true, {"restart"}},
        {letter('R'), false, true, false, {}}, // nothing to restart
        {letter('R'), false, true, true, {}, true}, // the letter is the text field's
        {letter('X'), false, true, true, {"fail"}},
        {letter('X'), false, false, true, {}},
        {letter('S'), true, true, true, {"texts"}},
        {letter('S'), false, true, true, {}}, // S alone is no command
        {vk::f1 + 1, false, true, true, {"save"}},
        {vk::f1 + 2, false, true, true, {"load"}},
        {vk::f1, false, true, true, {}},
        {letter('A'), true, true, true, {}},
        {letter('C'), false, false, true, {}},
        {letter('R'), false, false, true, {}},
        {letter('S'), true, false, true, {}},
        {vk::f1 + 1, false, false, true, {}},
        {vk::f1 + 2, false, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << (c.control ? " with Ctrl" : "") << (c.on ? "" : ", off")
                                        << (c.level ? "" : ", no level"));
        FakeDesktop desktop;
        desktop.on = c.on;
        desktop.level = c.level;
        desktop.typing = c.typing;
        level::DeveloperKeys(desktop).on_key_press(c.key, c.control);
        EXPECT_EQ(c.expected, desktop.calls);
    }
}

} // namespace
