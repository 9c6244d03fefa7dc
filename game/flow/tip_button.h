#pragma once
// The HUD's tip button. With tip buying on (the common skin's "tip_buy" under
// "menu/game"), its look follows the level's tip charge on every step (the do-tip
// images while charged, the buy-tip images below full charge, and while the HUD is
// held its own disabled picture, else the look's normal one) and a press on an
// uncharged tip offers to buy one instead of using it. With tip buying off it is a
// plain skinned button whose press runs the HUD's handler.
#include "engine/gui/text_button.h"

#include <functional>
#include <memory>
#include <string>

namespace fw {
class Image;
class MemoryImage;
} // namespace fw
namespace korvo::game::logic {
class Game;
}

namespace korvo::game::flow {

// Whether the application skin has a "position" under the path.
bool skin_has_position(const std::string& path);

class GameTipButton : public engine::ImageTextPushButton {
public:
    // The level's Game comes through the getter, so the button never outlives what it
    // asks (the level's screen owns both).
    GameTipButton(engine::Control* parent, const std::string& skin_path, std::function<logic::Game*()> game);
    ~GameTipButton() override;

    void set_on_press(std::function<void()> handler) { m_on_press = std::move(handler); }
    static bool tip_buy_need();
    // The tip cannot be used now and none can be bought: the HUD's tooltip says so.
    bool tip_not_available() const;
    void on_press();
    void on_update(float seconds) override;

private:
    struct Look {
        std::shared_ptr<fw::Image> normal, active, selected, disabled;
        std::shared_ptr<fw::MemoryImage> hit_mask;
    };
    void load_tip_images(const std::string& skin_path);
    void install(const Look& look);

    std::function<logic::Game*()> m_game;
    std::function<void()> m_on_press;
    Look m_do_tip, m_buy_tip;
    const Look* m_installed = nullptr;
};

} // namespace korvo::game::flow
