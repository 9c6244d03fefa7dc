#pragma once
// The small modal screens over a level: the in-game menu, the pause, the failed
// mission, and the confirmations (restart, take an object, buy a tip, shuffle the
// shifter board). Each reports to whoever raised it through the notify set before the
// push and otherwise only closes itself; the raiser decides what follows.
//
//   auto pause = create_game_pause_screen();
//   pause->set_notify([&game] { game.resume(); });
//   push_modal_screen(pause);
//
// Every button that answers a question answers it once: a second click (or Enter)
// that arrives before the queued close has been applied does nothing, so a purchase
// or a packet is never made twice by a quick double click.
#include "game/shell/game_screens.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvo::engine {
class ImageTextPushButton;
}
namespace korvo::game::logic {
class Game;
class GamePacketSender;
} // namespace korvo::game::logic
namespace korvo::game::core {
class CampaignProgressBase;
}

namespace korvo::game::gui {
class DummyAnyKeyScreenControl;
}

namespace korvo::game::flow {

// A dialog whose buttons lie at its node + "/" + name, found by their names, that takes
// its answer once.
class FlowDialogScreen : public shell::ScreenWithTextAndButtons {
public:
    explicit FlowDialogScreen(const std::string& skin_path);
    ~FlowDialogScreen() override;

    // The button of that name, or null.
    engine::ImageTextPushButton* button(const std::string& name) const;
    // What a click on the named button does while it is enabled (tests and the layout
    // editor use it).
    void click(const std::string& name);
    // Clicks and Enter do nothing once the dialog is leaving.
    bool is_answered() const { return m_answered; }

protected:
    // The dialog closes through its own answer, so the row's buttons never close it.
    engine::ImageTextPushButton& add_button(const std::string& name, std::function<void()> on_click);
    // True the first time only: the answer is then taken and the dialog closes.
    bool take_answer();
    // Takes the answer, closes the dialog and then runs the notify when there is one; false
    // and nothing done when the answer was taken before. The notify runs from a copy, since
    // it may let go of whatever holds this dialog and its members.
    bool answer_and_close(const std::function<void()>& notify = {});

private:
    // The index in the row of the button of that name, or the row's size.
    std::size_t index_of(const std::string& name) const;

    std::vector<std::string> m_button_names; // in the row's order
    bool m_answered = false;
};

// ---- the in-game menu ----

class GameBreakScreen : public FlowDialogScreen {
public:
    static constexpr const char* node = "menu/game-break";
    enum ButtonId { id_exit = 0, id_continue = 1, id_options = 2 };
    GameBreakScreen();
    void set_notify(std::function<void(ButtonId)> notify) { m_notify = std::move(notify); }
    // Continue and Exit answer once, and the raiser's notify closes the dialog. Options
    // leaves it open under the options, which come back to it: reported once until the
    // dialog is on top again.
    void on_button(ButtonId id);
    // Esc is the continue button.
    void on_escape() override { on_button(id_continue); }

protected:
    void on_activated() override;

private:
    std::function<void(ButtonId)> m_notify;
    bool m_options_asked = false;
};
std::shared_ptr<GameBreakScreen> create_game_break_screen();

class MissionFailedScreen : public FlowDialogScreen {
public:
    static constexpr const char* node = "menu/mission-failed";
    enum ButtonId { id_restart = 0 };
    MissionFailedScreen();
    void set_notify(std::function<void(ButtonId)> notify) { m_notify = std::move(notify); }
    // Answers once; the raiser's notify closes the dialog. Only the restart button answers:
    // Enter and Esc do nothing, so a key still held from play does not restart the level
    // before the player has read why it failed.
    void on_button(ButtonId id);

private:
    std::function<void(ButtonId)> m_notify;
};
std::shared_ptr<MissionFailedScreen> create_mission_failed_screen();

// The player's word that the level cannot be opened (its files are damaged or missing):
// its OK, Enter or Esc answers once, and the notify leads the player back.
class LevelUnreadableScreen : public FlowDialogScreen {
public:
    static constexpr const char* node = "menu/level-unreadable";
    explicit LevelUnreadableScreen(std::function<void()> notify);
    void on_forward() override { answer(); }
    void on_escape() override { answer(); }
    void answer();

private:
    std::function<void()> m_notify;
};

// Covers the whole screen with black under its panel, so the paused scene cannot be read.
// Stays until a click, its continue button or Space while it is on top. From the end of its show effect
// until it is deactivated the application runs in its low-CPU mode.
class GamePauseScreen : public FlowDialogScreen {
public:
    static constexpr const char* node = "menu/game-pause";
    GamePauseScreen();
    ~GamePauseScreen() override;
    void set_notify(std::function<void()> notify) { m_notify = std::move(notify); }
    void on_any_key();
    bool close_requested() const { return m_close_requested; }
    void on_show_effect_finished() override;
    void on_resources_ready() override;

protected:
    void on_calculate() override;
    void on_deactivated() override;

private:
    std::unique_ptr<gui::DummyAnyKeyScreenControl> m_any_key;
    std::function<void()> m_notify;
    bool m_close_requested = false;
};
std::shared_ptr<GamePauseScreen> create_game_pause_screen();

// ---- confirmations ----

// The level that a confirmed restart restarts (the level's desktop).
class LevelRestarter {
public:
    virtual ~LevelRestarter() = default;
    virtual void restart_level() = 0;
};

class ConfirmLevelRestartScreen : public FlowDialogScreen {
public:
    static constexpr const char* node = "menu/ConfirmLevelRestartScreen";
    explicit ConfirmLevelRestartScreen(LevelRestarter* desktop);
    // Runs after this dialog's close is queued and before the restart.
    void set_notify(std::function<void()> notify) { m_notify = std::move(notify); }
    void on_forward() override;
    void on_escape() override;

private:
    LevelRestarter* m_desktop;
    std::function<void()> m_notify;
};
std::shared_ptr<ConfirmLevelRestartScreen> create_confirm_level_restart_screen(LevelRestarter* desktop);

// Answers the bonus task's question with the take-answer packet (true on ok).
class ConfirmTakeObjScreen : public FlowDialogScreen {
public:
    static constexpr const char* node = "menu/ConfirmTakeObjScreen";
    // Null sends through the session's packet sender.
    explicit ConfirmTakeObjScreen(logic::GamePacketSender* sender = nullptr);
    void on_forward() override { answer(true); }
    void on_escape() override { answer(false); }

private:
    void answer(bool take);
    logic::GamePacketSender* m_sender;
};
std::shared_ptr<ConfirmTakeObjScreen> create_confirm_take_obj_screen(logic::GamePacketSender* sender = nullptr);

// Buys a full tip charge for the level score; "ok" is disabled while the score is
// below the price of the next tip.
class TipBuyScreen : public FlowDialogScreen {
public:
    static constexpr const char* node = "menu/TipBuyScreen";
    TipBuyScreen(logic::Game& game, core::CampaignProgressBase* progress);
    void on_forward() override;
    void on_escape() override;
    void on_resources_ready() override;
    int price() const { return m_price; }

private:
    int level_score() const;
    logic::Game& m_game;
    core::CampaignProgressBase* m_progress;
    int m_price = 0;
};

class ShifterNeedShuffleScreen : public FlowDialogScreen {
public:
    static constexpr const char* node = "menu/shifter_need_shuffle";
    ShifterNeedShuffleScreen();
    void set_notify(std::function<void()> notify) { m_notify = std::move(notify); }
    void on_forward() override;

private:
    std::function<void()> m_notify;
};
std::shared_ptr<ShifterNeedShuffleScreen> create_shifter_need_shuffle_screen();

} // namespace korvo::game::flow
