#pragma once
// Combination lock: a row of rollers, each a ring of symbols (the characters of a
// language text) drawn on a turning cylinder behind its frame. A click on a roller turns
// it on by one symbol; the host's check button compares the shown symbols with the
// answer (another language text, so each language has its own code). A wrong code plays
// the failure animation; the right one plays the success animation, after which the game
// is won and the symbols pulse in a colour.
#include "game/gui/universal_drawer.h"
#include "game/minigames/frame/mini_game.h"
#include "game/minigames/frame/mini_game_controls.h"
#include "imaging/images/color.h"
#include "k/math/rect.h"
#include "k/math/vector2.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fw {
class Font;
class Graphics;
class Image;
} // namespace fw
namespace korvo::engine {
class AnimationSpot;
}

namespace korvo::combination_lock {

struct SubmitAnimation {
    std::string image_path;
    float play_time = 0; // seconds; 0 keeps the animation's own timing
    math::Vector2I position{0, 0};
};

struct CompleteAnimation {
    // (time, pulse share) in file order: 0 white, 1 the colour.
    std::vector<std::pair<float, float>> keys;
    fw::Color color{255, 255, 255, 255};
};

class CombinationLockSettings : public game::minigames::MiniGameSettingsBase {
public:
    // The entry's keys; a missing required one is logged and takes its default (empty,
    // 0 or false), so that a broken entry still gives a lock that draws and plays.
    void load(const engine::XmlReader& reader, const std::string& entry) override;

    std::string graphics_dir; // the rollers' shadow and reflex images
    std::string background;
    std::string lang_xml_path; // the answer; the symbols under "/rollers/roller" + n
    std::string roller_image;  // the frame animation of every roller
    int roller_image_rows = 0;
    std::string font_id;
    float rotation_time = 0;                      // seconds of one roll
    float radius = 0;                             // of the cylinder the symbols are drawn on
    float symbol_chord = 0;                       // between two neighbouring symbols on the cylinder
    int symbol_strips = 0;                        // that a symbol is cut into on the cylinder
    std::vector<math::Vector2I> roller_positions; // top-left of each roller's frame
    SubmitAnimation submit_success_animation;
    SubmitAnimation submit_unsuccess_animation;
    bool hide_test_button_when_submit_animation = false;
    CompleteAnimation complete_animation;
};

// One strip of a symbol on the cylinder: its place on the screen and the part of the
// symbol's image it shows (u across, v down, 0 to 1).
struct CylinderStrip {
    math::RectF place;
    float u_left = 0, u_right = 1, v_top = 0, v_bottom = 0;
    // A strip on the cylinder's far side, or cut away by the frame, has no area.
    bool visible() const { return place.right > place.left && place.bottom > place.top; }
};

// At most this many strips, whatever the settings ask.
inline constexpr int cylinder_strips_max = 128;

// A symbol of that size whose upper edge lies at the angle (pi/2 faces the viewer) on
// a cylinder of the radius, centred in the frame; strips reaching out of the frame are
// cut to it with their texture.
std::vector<CylinderStrip> cylinder_strips(float symbol_width, float symbol_height, float angle, float radius,
                                           const math::RectF& frame, int strips);
// The visible strips as textured triangles, clipped to the frame and tinted.
void draw_on_cylinder(fw::Graphics& graphics, fw::Image& symbol, const fw::Color& colour, float angle, float radius,
                      const math::RectF& frame, int strips);

class CombinationLock;

class CombinationLockRoller {
public:
    enum State : int { at_rest = 0, rolling = 1 };

    CombinationLockRoller(CombinationLock& game, int number);
    ~CombinationLockRoller();
    CombinationLockRoller(const CombinationLockRoller&) = delete;
    CombinationLockRoller& operator=(const CombinationLockRoller&) = delete;

    // A roller at rest starts turning on to its next symbol; one turning goes on.
    void start_rolling();
    void update(float dt);
    void draw(fw::Graphics& graphics);

    // The frame's place; a roller whose frame did not load has an empty one at its
    // position (logged), which no click reaches.
    math::RectI frame_rect() const;
    // Its frame animation loaded: without one the roller has no place to show its
    // symbols in or to be clicked at.
    bool has_frame() const;
    // The angle between two neighbouring symbols on the cylinder.
    float step_angle() const;
    void set_color(const fw::Color& colour) { m_color = colour; }
    const fw::Color& color() const { return m_color; }
    bool idle() const { return m_state == at_rest; }
    // The symbol shown, -1 for a roller without symbols.
    int symbol_index() const { return m_symbol_index; }
    int symbol_count() const { return int(m_symbols.size()); }
    float angle() const { return m_angle; }
    const engine::AnimationSpot& frame_spot() const { return *m_frame; }

private:
    void load_frame(int number);
    void load_overlay(engine::AnimationSpot& spot, const std::string& path, bool additive, int number);
    void render_symbols(const std::wstring& text);
    // The angle at which the symbol sits in the middle of the front.
    float rest_angle(int symbol) const;
    float symbol_height(int symbol) const;

    CombinationLock& m_game;
    int m_state = at_rest;
    std::vector<std::shared_ptr<fw::Image>> m_symbols;
    fw::Color m_color{255, 255, 255, 255};
    std::unique_ptr<engine::AnimationSpot> m_frame, m_shadow, m_reflex;
    int m_symbol_index = -1;
    float m_angle = 0;
    float m_radius = 0;
};

class CombinationLock : public game::minigames::MiniGameBase, public game::minigames::MiniGameCheckButton {
public:
    using RollerPtr = std::shared_ptr<CombinationLockRoller>;

    static constexpr const char* roll_sound = "data/sound/game/MiniGames/CombinationLock/roller_start_rolling";

    CombinationLock();
    ~CombinationLock() override;
    void create(const SettingsPtr& settings, const PrecomputePtr& precompute) override;
    void draw(fw::Graphics& graphics) override;
    // Right code found and its success animation over.
    bool complete() override;
    virtual void reset();

    // The host's check button: the shown code against the answer.
    void on_test_button();
    void on_check_button() override { on_test_button(); }

    // Every roller at rest on the answer's symbol of its place.
    bool check_combination() const;
    // The first roller whose frame holds the cursor.
    CombinationLockRoller* roller_at_cursor() const;
    // The symbols of roller n: the language text at the answer's path + "/rollers/roller" + n.
    std::wstring roller_text(int number) const;
    // The pulse share at a time of the pulse: the keys' values, linear between them.
    float pulse_value(float time) const;

    const std::vector<RollerPtr>& rollers() const { return m_rollers; }
    const CombinationLockSettings& settings() const { return *m_settings; }
    bool solved() const { return m_solved; }
    float pulse_period() const { return m_pulse_period; }
    const game::gui::UniversalDrawer& success_drawer() const { return m_success; }
    const game::gui::UniversalDrawer& failure_drawer() const { return m_failure; }
    // A submit animation that did not load never plays, so it blocks nothing.
    bool submit_playing() const;

protected:
    void on_update(float dt) override;
    void on_select_press() override;
    void on_select_release() override {}
    void on_context_press() override {}
    void on_context_release() override {}

private:
    void load_submit_drawer(game::gui::UniversalDrawer& drawer, const SubmitAnimation& animation, bool required);
    void show_test_button(bool shown) const;
    void update_pulse(float dt);

    std::shared_ptr<CombinationLockSettings> m_settings;
    bool m_solved = false;
    float m_pulse_time = 0;
    float m_pulse_period = 0;
    std::map<float, float> m_pulse_values;
    std::shared_ptr<fw::Image> m_background;
    std::vector<RollerPtr> m_rollers;
    game::gui::UniversalDrawer m_success, m_failure;
};

} // namespace korvo::combination_lock
