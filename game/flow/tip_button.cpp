// The HUD's tip button.
#include "tip_button.h"

#include "flow_dialogs.h"

#include "engine/gui/skin.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/session.h"
#include "game/gui/drawing_utils.h"
#include "game/logic/game/game.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/session_controller.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

namespace korvo::game::flow {

using shell::SessionControllerBase;
using shell::session_controller;

namespace {

// Null comes back when there is no session controller, or when the session has no current profile,
// which is also reported. The profile is tested before the progress is asked for, and on_press
// hands the result to the purchase screen as it is, null included.
core::CampaignProgressBase* current_progress()
{
    SessionControllerBase* controller = session_controller();
    if (!controller)
        return nullptr;
    core::Session& session = controller->session();
    if (!soft_check(session.has_current_profile(), "session().profile()"))
        return nullptr;
    return core::current_progress_of(&session);
}

} // namespace

bool skin_has_position(const std::string& path)
{
    // With no application skin loaded the answer is false, so a caller needs no skin test of its
    // own.
    const engine::Skin* skin = engine::skin();
    return skin && skin->value_exist(path, "position");
}

GameTipButton::GameTipButton(engine::Control* parent, const std::string& skin_path,
                             std::function<logic::Game*()> game)
    : engine::ImageTextPushButton(parent, skin_path), m_game(std::move(game))
{
    // The images are loaded before the first update, so install has both looks ready. The click
    // handler captures this and leads each click to on_press, which picks between buying and the
    // HUD's handler.
    load_tip_images(skin_path);
    set_on_click([this] { on_press(); });
}

GameTipButton::~GameTipButton() = default;

bool GameTipButton::tip_buy_need()
{
    // The setting is read from the common skin on every call and not stored; a missing skin or
    // value counts as off.
    const engine::Skin* common = engine::common_skin();
    return common && common->value_exist("menu/game", "tip_buy") && common->boolean("menu/game", "tip_buy", false);
}

void GameTipButton::load_tip_images(const std::string& skin_path)
{
    // With buying off both looks stay empty, which is harmless because on_update then returns
    // before install.
    if (!tip_buy_need())
        return;
    const engine::Skin* skin = engine::skin();
    if (!skin)
        return;
    // Both looks share the disabled picture; without one a look's normal picture stands
    // in, never the button style's, which is of another shape and size.
    const std::shared_ptr<fw::Image> disabled = skin->image_no_throw(skin_path + "/disabled");
    // The values fill Look by position: normal, active, selected, disabled, hit mask. The mask
    // stays null until the normal picture is known to exist.
    m_do_tip = {skin->image_no_throw(skin_path + "/normal"), skin->image_no_throw(skin_path + "/active"),
                skin->image_no_throw(skin_path + "/selected"), disabled, nullptr};
    m_buy_tip = {skin->image_no_throw(skin_path + "/buy-normal"), skin->image_no_throw(skin_path + "/buy-active"),
                 skin->image_no_throw(skin_path + "/buy-selected"), disabled, nullptr};
    // A missing picture is reported but does not stop the loading; only the hit mask below depends
    // on the normal one, which it dereferences.
    if (!(m_do_tip.normal && m_do_tip.active && m_do_tip.selected))
        soft_check_failed("!tip_buy_need() || (normal.do_tip.image && active.do_tip.image && selected.do_tip.image)");
    if (!(m_buy_tip.normal && m_buy_tip.active && m_buy_tip.selected))
        soft_check_failed(
            "!tip_buy_need() || (normal.buy_tip.image && active.buy_tip.image && selected.buy_tip.image)");
    if (soft_check(m_do_tip.normal != nullptr, "!tip_buy_need() || normal.do_tip.image"))
        m_do_tip.hit_mask = gui::copy_image(*m_do_tip.normal);
    if (soft_check(m_buy_tip.normal != nullptr, "!tip_buy_need() || normal.buy_tip.image"))
        m_buy_tip.hit_mask = gui::copy_image(*m_buy_tip.normal);
}

bool GameTipButton::tip_not_available() const
{
    // Without a game the answer is false, so no tooltip claims a tip is missing before there is a
    // level to ask.
    const logic::Game* game = m_game ? m_game() : nullptr;
    return game && !game->tip_charged() && !tip_buy_need();
}

void GameTipButton::install(const Look& look)
{
    // The images are swapped only when the charge crosses full, not on every step.
    if (m_installed == &look)
        return;
    // Looks are told apart by address, so the argument has to be one of the button's own members,
    // not a temporary. The pointer starts null, so the first call installs its look.
    m_installed = &look;
    set_state_image(look.normal, state_normal);
    set_state_image(look.active, state_active);
    set_state_image(look.selected, state_selected);
    set_state_image(look.disabled ? look.disabled : look.normal, state_disabled);
    set_hit_mask(look.hit_mask);
}

void GameTipButton::on_update(float seconds)
{
    engine::ImageTextPushButton::on_update(seconds);
    if (!tip_buy_need())
        return;
    // While the getter gives no game, the last installed look stays.
    const logic::Game* game = m_game ? m_game() : nullptr;
    if (game)
        install(game->tip_charged() ? m_do_tip : m_buy_tip);
}

void GameTipButton::on_press()
{
    logic::Game* game = m_game ? m_game() : nullptr;
    // The purchase screen replaces the normal press: the return keeps m_on_press from running as
    // well. With no game, a full charge or buying off, the press falls through to the handler, if
    // one is set.
    if (game && game->tip_progress() < 1.0f && tip_buy_need()) {
        push_modal_screen(std::make_shared<TipBuyScreen>(*game, current_progress()));
        return;
    }
    if (m_on_press)
        m_on_press();
}

} // namespace korvo::game::flow
