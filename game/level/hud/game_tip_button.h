#pragma once
// The HUD's tip button: a skinned push button that is usable while a tip is available,
// that is while the tip is charged or the game lets the player buy one (the common
// skin's boolean "tip_buy" of "menu/game").
#include "engine/gui/text_button.h"

#include <functional>
#include <string>

namespace korvo::game::logic {
class Game;
}

namespace korvo::game::gui {

class GameTipButton : public engine::ImageTextPushButton {
public:
    GameTipButton(engine::Control* parent, const std::string& skin_path, const logic::Game& game);

    void set_press_handler(std::function<void()> handler) { set_on_click(std::move(handler)); }
    bool tip_available() const;

private:
    const logic::Game& m_game;
};

// The common skin's "tip_buy" of "menu/game": tips may be bought when not charged.
bool tip_buying_enabled();

} // namespace korvo::game::gui
