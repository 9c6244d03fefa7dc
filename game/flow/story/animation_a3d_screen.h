#pragma once
// A scene animation played between levels, with a sequence of text fragments typed over
// it one after the other, each in its own box and for its own time. A click moves on to
// the next fragment; a click within the first second of a fragment leaves the scene, and
// so does the close button. When the last fragment has run out and the animation has
// finished, the screen closes by itself. Every ending reports whether the player skipped
// the scene, which is whether the animation had not yet finished.
//
//   auto data = std::make_shared<AnimationScreenData>(screen_system(), "dawn");
//   auto screen = std::dynamic_pointer_cast<AnimationA3D_Screen>(screens_background_creator().create_screen(data));
//   screen->set_complete_notify([](bool skipped) { ... });
//   push_screen(screen);
//
// The scene is data. With N the node "menu/level_actions/animation_a3d/" + name (skin):
// fragment i is N + "/text_fragment_" + i while that node has "life_time" (seconds), its
// box the node's "position" and "dimensions", its text the language text under the node's
// own path; N + "/animation" may stretch the whole scene to "play_time" seconds, and
// N + "/text" gives the typewriter's seconds a letter ("char_appear_speed", or
// "char_appear_time" over it; 0.1 by default). The animation is
// "data/Gui/LevelsActions/AnimationsA3D/" + name + "/animation.a3d"; the screen's own node
// "menu/AnimationA3D_Screen" places the "/close" button and the "/text" control's look.
// "debug/@skip_actions_animation_a3d" closes every such screen as soon as it shows.
#include "game/shell/game_screens.h"
#include "game/shell/screen_factory.h"
#include "k/math/rect.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvo::engine {
class ImageTextPushButton;
class StaticText;
namespace a3d {
class AnimationRender;
}
} // namespace korvo::engine

namespace korvo::game::shell {
class AnimationScreenData;
}

namespace korvo::game::flow {

// The screen's skin root, the one its screen data carries.
std::string animation_a3d_screen_skin_path();

// What builds an animation screen from animation screen data (tests install it for their scope).
shell::ScreenMaker animation_a3d_screen_maker();

class AnimationA3D_Screen : public shell::BasicScreen {
public:
    static constexpr const char* node = "menu/AnimationA3D_Screen";
    static constexpr const char* animations_node = "menu/level_actions/animation_a3d";
    static constexpr const char* animations_folder = "data/Gui/LevelsActions/AnimationsA3D/";
    static constexpr const char* resource_group_prefix = "animation_a3d_screen_";
    // A click this soon into a fragment leaves the scene rather than moving on.
    static constexpr float skip_window_seconds = 1.0f;
    static constexpr float default_char_seconds = 0.1f;

    struct TextFragment {
        std::wstring text;
        // Left, top, right, bottom: the right and bottom are the position plus the dimensions.
        math::RectI box;
        float life_time = 0;
    };
    using CompleteNotify = std::function<void(bool skipped)>;

    explicit AnimationA3D_Screen(std::shared_ptr<shell::AnimationScreenData> data);
    ~AnimationA3D_Screen() override;

    void set_complete_notify(CompleteNotify notify) { m_complete_notify = std::move(notify); }

    void on_resources_ready() override;
    void start_show() override;
    void on_select() override;
    void on_screen_control_draw(fw::Graphics& graphics) override;

    // Shows fragment i in its box and restarts its typing; an index past the end is ignored.
    void show_text_fragment(std::size_t index);
    // The summed life times of the fragments before that one.
    float fragments_time(std::size_t fragment_index) const;
    // What the close button does: leaves, skipped unless the animation has finished.
    void on_close();

    const std::string& animation_name() const;
    const std::vector<TextFragment>& text_fragments() const { return m_text_fragments; }
    std::size_t current_fragment() const { return m_current; }
    float remaining_time() const { return m_remaining; }
    float play_time() const { return m_play_time; }
    float char_seconds() const { return m_char_seconds; }
    // Null until the resources are ready, and without an animation file.
    engine::a3d::AnimationRender* animation() const { return m_animation.get(); }
    // Null until the resources are ready.
    engine::StaticText* text() const { return m_text.get(); }
    engine::ImageTextPushButton* close_button() const { return m_close_button.get(); }
    bool ended() const { return m_ended; }

protected:
    void on_calculate() override;

private:
    void read_fragments();
    void load_animation();
    void set_up_typing();
    bool animation_finished() const;
    // The animation's own seconds for one second of the scene.
    float animation_rate() const;
    void finish(bool skipped);

    std::shared_ptr<shell::AnimationScreenData> m_data;
    CompleteNotify m_complete_notify;
    std::shared_ptr<engine::ImageTextPushButton> m_close_button;
    std::shared_ptr<engine::a3d::AnimationRender> m_animation;
    float m_play_time = 0;
    std::shared_ptr<engine::StaticText> m_text;
    std::vector<TextFragment> m_text_fragments;
    std::size_t m_current = 0;
    float m_remaining = 0;
    float m_char_seconds = default_char_seconds;
    bool m_name_safe = false;
    bool m_ended = false;
};

} // namespace korvo::game::flow
