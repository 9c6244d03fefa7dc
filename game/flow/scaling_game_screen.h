#pragma once
// The picture that closes a finished level: the HUD slides off to the left, then the
// picture of the scene shrinks from full screen into the layout's box (over a
// background, with the level's own text and a second text), and the level ends.
//
// Two ways to end: by default the completion notify runs as soon as the picture sits
// in its box, and the screen removes itself when it is active again after what the
// notify pushed; with the common skin's "poping_type" = "poping_by_click" the screen
// waits for a click, closes and then runs the notify. Enter and Esc jump to the end.
//
// The pictures are taken by the level's screen before this screen is made and handed
// over as data: this screen knows nothing of the level.
#include "game/lib/movement.h"
#include "game/shell/game_screens.h"

#include "k/math/vector2.h"

#include <functional>
#include <memory>
#include <string>

namespace fw {
class Image;
}
namespace korvo::engine {
class TextSpot;
}

namespace korvo::game::flow {

// What the level hands over: the scene as the player saw it, the HUD (none when the
// level has no HUD), and the level's name (for its own text).
struct ScalingPictures {
    std::shared_ptr<fw::Image> scene;
    std::shared_ptr<fw::Image> hud;
    std::string level_name;
};

// Where the picture stands at progress m (0 full screen, 1 in the box): a gw by gh
// picture drawn at `scale` about its centre, whose centre-scaled placement starts at
// `spot` (the picture's unscaled top-left); its drawn top-left corner is `top_left`.
struct ScalingFrame {
    float scale = 1;
    math::Vector2F spot{0, 0};
    math::Vector2F top_left{0, 0};
};
struct ScalingBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};
ScalingFrame scaling_frame(int picture_width, int picture_height, const ScalingBox& box, float progress);
// Draws the picture as the frame places it. The scale has no turn, so a stretch into
// the frame's rectangle (corners rounded to whole pixels) draws it: as fast as any
// stretched draw, where a general transform costs about three times as much.
void draw_scaling_frame(fw::Graphics& graphics, fw::Image& picture, const ScalingFrame& frame);

class ScalingGameScreen : public shell::BasicScreen {
public:
    static constexpr const char* node = "menu/ScalingGameScreen";
    enum State { state_interface = 0, state_scaling = 1, state_complete = 2 };

    ScalingGameScreen(ScalingPictures pictures, std::function<void()> completion_notify);
    ~ScalingGameScreen() override;

    // The level's screen shows this screen only when the common skin names a background.
    static bool is_wanted();
    bool is_poping_by_click() const;
    void start_scaling();
    void complete();

    State state() const { return m_state; }
    const ScalingBox& box() const { return m_box; }
    const ScalingFrame& frame() const { return m_frame; }

    void on_escape() override { complete(); }
    void on_forward() override { complete(); }
    void on_select() override;
    void on_screen_control_draw(fw::Graphics& graphics) override;

protected:
    void on_activated() override;
    void on_calculate() override;

private:
    void draw_scene_in_box(fw::Graphics& graphics) const;

    std::function<void()> m_completion_notify;
    State m_state = state_interface;
    std::shared_ptr<fw::Image> m_background;
    std::unique_ptr<engine::TextSpot> m_level_text;
    std::unique_ptr<engine::TextSpot> m_text_1;
    std::shared_ptr<fw::Image> m_game_image;
    ScalingBox m_box;
    lib::Movement m_scale_movement;
    ScalingFrame m_frame;
    std::shared_ptr<fw::Image> m_interface_image;
    math::Vector2F m_interface_pos{0, 0};
    lib::Movement m_interface_movement;
    bool m_was_covered = false;
    bool m_poping_by_click = false;
};

std::shared_ptr<ScalingGameScreen> create_scaling_game_screen(ScalingPictures pictures,
                                                              std::function<void()> completion_notify);

} // namespace korvo::game::flow
