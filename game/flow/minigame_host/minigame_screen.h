#pragma once
// The mini-game screen hosts every mini-game. Built from its screen data (type and id),
// it makes the game and a fresh settings object, gives the settings the host's hooks,
// loads them from the registry and creates the game; then, each step, it polls the win
// test, keeps at most one pause of its own (another screen on top, the window's focus
// lost, Space), updates the game, shows the cursor the game asks for, and once the game
// is won (or skipped, or forced by a developer key) announces it, shows the complete
// screen (or the completion texts over the game) and reports back to its opener through
// the complete notify. The won notify runs at the win itself, before that screen, so that
// what the opener records is kept even if the run ends while the screen is up. The close
// button (Esc) leaves the game unfinished through the close notify. Around the game it
// draws the skin's decorations (background, foreground, progress, frame, skip indicator);
// check buttons and developer keys reach the games that have them
// (game/minigames/frame/mini_game_controls.h).
//
//   auto screen = std::make_shared<MiniGameScreen>(*make_mini_game_screen_data("painter", "painter_0"));
//   screen->set_complete_notify([&] { level.on_mini_game(true); });
//   push_modal_screen(screen);
#include "game/shell/game_screens.h"

#include <functional>
#include <memory>
#include <string>

namespace korvo::engine {
class ImageCheckButton;
class ImageTextPushButton;
} // namespace korvo::engine
namespace korvo::game::minigames {
class MiniGameBase;
class MiniGameSettingsBase;
} // namespace korvo::game::minigames

namespace korvo::game::shell {
class ScreenDataBasic;
}

namespace korvo::game::flow {

class MiniGameBasicScreenData;
class MiniGameCompletionTexts;
class MiniGameDecorations;
class MiniGameLessons;
class PickLockScreen;
class RadioScreen;

class MiniGameScreen : public shell::BasicScreen {
public:
    using Notify = std::function<void()>;
    // The seconds of unpaused play after which the skip button shows, when the skin's
    // "mini_game_skip" node gives none.
    static constexpr float default_readiness_time = 60.0f;

    // A type outside the games (the count of types) raises "Incorrect mini-game type".
    explicit MiniGameScreen(const MiniGameBasicScreenData& data);
    ~MiniGameScreen() override;

    void set_complete_notify(Notify notify);
    // Once, when the game is won (or skipped, or forced), before the complete screen shows.
    void set_won_notify(Notify notify);
    void set_close_notify(Notify notify);
    void set_remove_notify(Notify notify);

    minigames::MiniGameBase* mini_game() const;
    int mini_game_type() const;
    const MiniGameBasicScreenData& data() const;
    bool completed() const;
    bool complete_handled() const;
    // Whether the skip button is offered: the readiness time has passed unpaused.
    bool skip_ready() const;
    float readiness_time() const;
    engine::ImageTextPushButton& close_button() const;
    engine::ImageTextPushButton& help_button() const;
    engine::ImageTextPushButton& skip_button() const;
    engine::ImageTextPushButton& test_button() const;
    engine::ImageCheckButton& test_check_button() const;
    const MiniGameDecorations& decorations() const;
    const MiniGameCompletionTexts& completion_texts() const;
    // The lessons of the running game, updated while it plays; none without the tutorial.
    MiniGameLessons* lessons() const;
    // The controls of the radio and pick-lock games; none for other games.
    RadioScreen* radio_screen() const;
    PickLockScreen* pick_lock_screen() const;

    // The buttons' actions.
    void on_close_button();
    void on_help_button();
    // The language node of the lesson help repeats: the one the game gives for its
    // type's name, empty when the language has no text there (the help button is then
    // hidden, as it would do nothing).
    std::string help_text_path() const;
    // The check button: a game that checks on demand checks (answers, a code).
    void on_check_button();
    // The check switch: a game with a test switch takes its state; a test that did not
    // finish the game is announced to the lessons.
    void on_test_check_button();
    // Completes the game without its win test once the skip is ready.
    void on_skip_button();
    // The complete screen's continue: it and this screen go, then the complete notify.
    void on_complete_screen_closed();

    void on_resources_ready() override;
    void on_screen_control_draw(fw::Graphics& graphics) override;
    void on_escape() override { on_close_button(); }
    void on_select() override;
    void on_control_removed() override;

protected:
    void on_calculate() override;
    void on_deactivated() override;

private:
    class Impl_;
    std::unique_ptr<Impl_> m;
};

// The complete screen: a titled text from the language node of the completion text and
// a continue button, the one way on: it runs the notify once. Enter presses that button;
// clicks elsewhere and Esc leave the screen as it is, so a click meant for the board
// does not skip the words.
class MiniGameCompleteScreen : public shell::ModalScreenWithText {
public:
    static constexpr const char* node = "menu/MiniGameCompleteScreen";
    explicit MiniGameCompleteScreen(std::function<void()> notify);
    ~MiniGameCompleteScreen() override;
    engine::ImageTextPushButton& continue_button() const { return *m_continue; }
    void on_continue();
    void on_forward() override { on_continue(); }

private:
    std::unique_ptr<engine::ImageTextPushButton> m_continue;
    std::function<void()> m_notify;
    bool m_answered = false;
};

// The maker of mini-game screens from their screen data (data of another class is
// logged, "game_data", and gets no screen).
std::function<std::shared_ptr<screens::Screen>(const std::shared_ptr<shell::ScreenDataBasic>&)> minigame_screen_maker();
// Registers that maker with the screen factory for the program's lifetime (start-up code;
// a second call changes nothing).
void register_minigame_screens();

} // namespace korvo::game::flow
