// The small modal screens over a level.
#include "flow_dialogs.h"


#include "engine/gui/screen_control.h"
#include "framework/widget_manager.h"
#include "game/gui/input_control.h"
#include "engine/gui/skin.h"
#include "engine/gui/text_button.h"
#include "game/core/campaign/campaign_progress.h"
#include "game/core/campaign/session.h"
#include "game/logic/game/game.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/shell/game_app.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/session_controller.h"
#include "k/log.h"
#include "k/substitute.h"

namespace korvo::game::flow {

using gui::DummyAnyKeyScreenControl;
using shell::ScreenWithTextAndButtons;
using shell::SessionControllerBase;
using shell::session_controller;

namespace {

// The score kind of the current level in the player's progress.
constexpr std::int32_t score_kind_level = 0;
// The score event of a bought tip: the level's score and both running totals lose it.
constexpr std::int32_t score_event_tip_bought = 6;

void set_low_cpu(bool on)
{
    if (shell::GameApp* app = shell::game_app())
        app->set_low_cpu_mode(on ? 1 : 0);
}

} // namespace

// ---- FlowDialogScreen ----

FlowDialogScreen::FlowDialogScreen(const std::string& skin_path) : ScreenWithTextAndButtons(skin_path) {}

FlowDialogScreen::~FlowDialogScreen() = default;

engine::ImageTextPushButton& FlowDialogScreen::add_button(const std::string& name, std::function<void()> on_click)
{
    m_button_names.push_back(name);
    ScreenWithTextAndButtons::add_button(name, std::move(on_click), false);
    return *ScreenWithTextAndButtons::button(button_count() - 1);
}

std::size_t FlowDialogScreen::index_of(const std::string& name) const
{
    std::size_t i = 0;
    while (i < m_button_names.size() && m_button_names[i] != name)
        ++i;
    return i;
}

engine::ImageTextPushButton* FlowDialogScreen::button(const std::string& name) const
{
    return ScreenWithTextAndButtons::button(index_of(name));
}

void FlowDialogScreen::click(const std::string& name)
{
    const std::size_t index = index_of(name);
    const engine::ImageTextPushButton* target = ScreenWithTextAndButtons::button(index);
    if (target && target->is_enabled())
        on_button_click(index);
}

bool FlowDialogScreen::take_answer()
{
    if (m_answered)
        return false;
    m_answered = true;
    return true;
}

bool FlowDialogScreen::answer_and_close(const std::function<void()>& notify)
{
    if (!take_answer())
        return false;
    const std::function<void()> run = notify;
    close();
    if (run)
        run();
    return true;
}

// ---- GameBreakScreen ----

GameBreakScreen::GameBreakScreen() : FlowDialogScreen(node)
{
    add_button("continue", [this] { on_button(id_continue); });
    add_button("options", [this] { on_button(id_options); });
    add_button("exit", [this] { on_button(id_exit); });
}

// No test of being on top: the base hides the dialog (and so its buttons) while it is
// covered, and the raiser's notify pops it before it acts. Every answer pops it, so a
// second one before that pop is applied (a double Esc, Esc and Exit) would pop the
// level's screen under it too.
void GameBreakScreen::on_button(ButtonId id)
{
    if (id == id_options) {
        if (is_answered() || m_options_asked)
            return;
        m_options_asked = true;
        if (m_notify)
            m_notify(id);
        return;
    }
    if (take_answer() && m_notify)
        m_notify(id);
}

void GameBreakScreen::on_activated()
{
    FlowDialogScreen::on_activated();
    // Back from the options it opened: the menu answers again.
    m_options_asked = false;
}

std::shared_ptr<GameBreakScreen> create_game_break_screen() { return std::make_shared<GameBreakScreen>(); }

// ---- MissionFailedScreen ----

MissionFailedScreen::MissionFailedScreen() : FlowDialogScreen(node)
{
    add_button("restart", [this] { on_button(id_restart); });
}

void MissionFailedScreen::on_button(ButtonId id)
{
    // A second restart before the raiser's close is applied would restart the level
    // twice and pop the level's screen with the dialog.
    if (take_answer() && m_notify)
        m_notify(id);
}

std::shared_ptr<MissionFailedScreen> create_mission_failed_screen()
{
    return std::make_shared<MissionFailedScreen>();
}

// ---- LevelUnreadableScreen ----

LevelUnreadableScreen::LevelUnreadableScreen(std::function<void()> notify)
    : FlowDialogScreen(node), m_notify(std::move(notify))
{
    add_button("ok", [this] { answer(); });
}

void LevelUnreadableScreen::answer() { answer_and_close(m_notify); }

// ---- GamePauseScreen ----

GamePauseScreen::GamePauseScreen() : FlowDialogScreen(node)
{
    // The cover first, the dialog's row (how to go on) above it, so that the row's button
    // takes its own clicks; a click anywhere else goes on just as well.
    m_any_key = std::make_unique<DummyAnyKeyScreenControl>(control());
    m_any_key->cover_parent();
    m_any_key->set_notify([this] { on_any_key(); });
    add_button("continue", [this] { on_any_key(); });
    // While paused the scene is hidden, not dimmed: the player must not go on searching
    // it. The dialog's panel, its text and its button stand over the cover.
    control().set_fader_factory([] { return std::make_shared<fw::BlackWidgetsFaderEffect>(255); });
}

GamePauseScreen::~GamePauseScreen() = default;

void GamePauseScreen::on_resources_ready()
{
    FlowDialogScreen::on_resources_ready();
    // The background may have given the root its size only now.
    m_any_key->cover_parent();
}

void GamePauseScreen::on_any_key()
{
    if (is_top())
        m_close_requested = true;
}

void GamePauseScreen::on_calculate()
{
    FlowDialogScreen::on_calculate();
    if (m_close_requested)
        answer_and_close(m_notify);
}

void GamePauseScreen::on_show_effect_finished()
{
    if (is_active())
        set_low_cpu(true);
}

void GamePauseScreen::on_deactivated()
{
    FlowDialogScreen::on_deactivated();
    set_low_cpu(false);
}

std::shared_ptr<GamePauseScreen> create_game_pause_screen() { return std::make_shared<GamePauseScreen>(); }

// ---- ConfirmLevelRestartScreen ----

ConfirmLevelRestartScreen::ConfirmLevelRestartScreen(LevelRestarter* desktop)
    : FlowDialogScreen(node), m_desktop(desktop)
{
    add_button("ok", [this] { on_forward(); });
    add_button("cancel", [this] { on_escape(); });
}

void ConfirmLevelRestartScreen::on_forward()
{
    // The notify may let go of this dialog's raiser: keep what runs after it.
    LevelRestarter* desktop = m_desktop;
    if (!answer_and_close(m_notify))
        return;
    if (soft_check(desktop != nullptr, "m_desktop"))
        desktop->restart_level();
}

void ConfirmLevelRestartScreen::on_escape() { answer_and_close(); }

std::shared_ptr<ConfirmLevelRestartScreen> create_confirm_level_restart_screen(LevelRestarter* desktop)
{
    return std::make_shared<ConfirmLevelRestartScreen>(desktop);
}

// ---- ConfirmTakeObjScreen ----

ConfirmTakeObjScreen::ConfirmTakeObjScreen(logic::GamePacketSender* sender) : FlowDialogScreen(node), m_sender(sender)
{
    add_button("ok", [this] { on_forward(); });
    add_button("cancel", [this] { on_escape(); });
}

void ConfirmTakeObjScreen::answer(bool take)
{
    if (!take_answer())
        return;
    logic::GamePacketSender* sender = m_sender;
    if (!sender)
        if (SessionControllerBase* controller = session_controller())
            sender = &controller->session().packet_sender();
    if (soft_check(sender != nullptr, "packet_sender()"))
        sender->send_packet(logic::GameAction(logic::game_action_confirm_take_answer,
                                              std::make_shared<logic::GameActionData_Bool>(take)));
    close();
}

std::shared_ptr<ConfirmTakeObjScreen> create_confirm_take_obj_screen(logic::GamePacketSender* sender)
{
    return std::make_shared<ConfirmTakeObjScreen>(sender);
}

// ---- TipBuyScreen ----

TipBuyScreen::TipBuyScreen(logic::Game& game, core::CampaignProgressBase* progress)
    : FlowDialogScreen(node), m_game(game), m_progress(progress), m_price(game.tip_price_curr())
{
    add_button("ok", [this] { on_forward(); });
    add_button("cancel", [this] { on_escape(); });
    if (const engine::Skin* skin = engine::skin()) {
        TextSubstitutions subs;
        subs.set(L"%cost%", m_price);
        set_text(skin->text_format(std::string(node) + "/@text", subs));
    }
    button("ok")->set_enabled(level_score() >= m_price);
}

void TipBuyScreen::on_resources_ready()
{
    FlowDialogScreen::on_resources_ready();
    button("ok")->set_enabled(level_score() >= m_price);
}

int TipBuyScreen::level_score() const
{
    return soft_check(m_progress != nullptr, "m_campaign_player") ? m_progress->score(score_kind_level) : 0;
}

void TipBuyScreen::on_forward()
{
    if (!take_answer())
        return;
    const int price = m_game.tip_price_curr();
    if (m_progress && level_score() >= price) {
        m_progress->dec_score(price, score_event_tip_bought);
        m_game.add_tip_progress(1.0f);
    }
    close();
}

void TipBuyScreen::on_escape() { answer_and_close(); }

// ---- ShifterNeedShuffleScreen ----

ShifterNeedShuffleScreen::ShifterNeedShuffleScreen() : FlowDialogScreen(node)
{
    add_button("ok", [this] { on_forward(); });
}

void ShifterNeedShuffleScreen::on_forward() { answer_and_close(m_notify); }

std::shared_ptr<ShifterNeedShuffleScreen> create_shifter_need_shuffle_screen()
{
    return std::make_shared<ShifterNeedShuffleScreen>();
}

} // namespace korvo::game::flow
