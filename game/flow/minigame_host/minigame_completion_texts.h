#pragma once
// The completion texts a mini-game screen shows over a finished game when its skin turns
// the complete screen off: a plain text and a second one drawn through an image of it
// rendered once in white, which shrinks from a larger scale while both fade in; once
// they are fully opaque the second text slides up until it stands just above the first.
//
//   texts.prepare(MiniGameCompletionTexts::params_from_skin(screen_skin_path()));
//   texts.show();              // at completion
//   texts.update(dt);          // each frame
//   texts.draw(g);             // above everything else on the screen
#include "game/lib/movement.h"
#include "k/math/vector2.h"

#include <memory>
#include <string>

namespace fw {
class Graphics;
class MemoryImage;
} // namespace fw
namespace korvo::engine {
class Control;
class TextSpot;
class TextSpotProp;
} // namespace korvo::engine

namespace korvo::game::flow {

class MiniGameCompletionTexts {
public:
    struct Params {
        std::string plain_skin_path;       // look of the plain text
        std::string with_effect_skin_path; // look of the text with the effect
        float appearing_time = 1.0f;       // seconds of the fade and of the shrink
        float scale_src = 2.0f;            // the effect image's first scale
        int texts_distance_dst = 0;        // gap between the texts when the slide ends
        lib::MovementParams moving;        // the slide's kinematics
    };
    // The language texts both spots show.
    static constexpr const char* plain_text_key = "menu/MiniGameScreen/complete_text";
    static constexpr const char* with_effect_text_key = "menu/MiniGameScreen/complete_text_with_effect";

    // The looks under the game skin node, the timing under the host's own node.
    static Params params_from_skin(const std::string& game_node);

    explicit MiniGameCompletionTexts(engine::Control* root);
    ~MiniGameCompletionTexts();
    MiniGameCompletionTexts(const MiniGameCompletionTexts&) = delete;
    MiniGameCompletionTexts& operator=(const MiniGameCompletionTexts&) = delete;

    // Both texts hidden, the effect image rendered from the second, the slide aimed
    // (a second call replaces the first).
    void prepare(const Params& params);
    // The effect image and the slide made again from where the spots stand and how large
    // they are now (their layout comes from the language's layout properties).
    void take_layout();
    void show();
    void update(float dt);
    // The plain text, then the effect image standing for the second text.
    void draw(fw::Graphics& g) const;

    bool visible() const;
    float alpha() const { return m_alpha; }
    float effect_scale() const { return m_effect_scale; }
    bool sliding() const { return m_moving.started(); }
    engine::TextSpot& plain() const { return *m_plain; }
    engine::TextSpot& with_effect() const { return *m_with_effect; }
    const std::shared_ptr<fw::MemoryImage>& effect_image() const { return m_effect_image; }

private:
    struct Spot;
    engine::Control* m_root;
    std::unique_ptr<engine::TextSpotProp> m_plain_prop, m_with_effect_prop;
    std::shared_ptr<engine::TextSpot> m_plain, m_with_effect;
    std::shared_ptr<fw::MemoryImage> m_effect_image;
    Params m_params;
    float m_alpha = 0;
    float m_effect_scale = 1;
    lib::Movement m_moving;
};

} // namespace korvo::game::flow
