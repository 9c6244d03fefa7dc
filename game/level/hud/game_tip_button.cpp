#include "game/level/hud/game_tip_button.h"

#include "engine/gui/skin.h"
#include "game/logic/game/game.h"

namespace korvo::game::gui {

GameTipButton::GameTipButton(engine::Control* parent, const std::string& skin_path, const logic::Game& game)
    : ImageTextPushButton(parent, skin_path), m_game(game)
{
}

bool GameTipButton::tip_available() const { return m_game.tip_charged() || tip_buying_enabled(); }

bool tip_buying_enabled()
{
    const engine::Skin* common = engine::common_skin();
    return common && common->boolean("menu/game", "tip_buy", false);
}

} // namespace korvo::game::gui
