#pragma once
// The painter: a game without rules that shows its background picture and reacts to
// nothing. It has no win test; it is left through the host's skip or close buttons.
#include "game/minigames/frame/mini_game.h"

#include <memory>
#include <string>

namespace fw {
class Image;
}

namespace korvo::mini_game_painter {

class MiniGamePainterSettings : public game::minigames::MiniGameSettingsBase {
public:
    // "/@graphics_dir", empty when absent.
    void load(const engine::XmlReader& reader, const std::string& entry) override;
    std::string graphics_dir;
};

class MiniGamePainter : public game::minigames::MiniGameBase {
public:
    void create(const SettingsPtr& settings, const PrecomputePtr& precompute) override;
    void draw(fw::Graphics& graphics) override;
    // Never won: false, and logged once per game so that a host polling every frame
    // does not fill the log.
    bool complete() override;
    virtual void reset();

protected:
    void on_update(float dt) override;
    void on_select_press() override {}
    void on_select_release() override {}
    void on_context_press() override {}
    void on_context_release() override {}

private:
    std::shared_ptr<MiniGamePainterSettings> m_settings;
    std::shared_ptr<fw::Image> m_background;
    bool m_complete_logged = false;
};

} // namespace korvo::mini_game_painter
