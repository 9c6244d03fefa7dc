#pragma once
// What the mini-game screen draws around the game it hosts, all of it from the skin of
// the game's screen: a background and a foreground (an image or an a3d animation, either
// of which may follow the game's progress instead of its own clock), the progress shown
// as an a3d animation or, for a game whose goal fills a bar, a bar that slides in from
// the left with a patch over it, the frame around the whole screen, and the skip
// indicator that fills while the player plays and gives way to the skip button once the
// readiness time has passed.
//
//   decorations.load(screen_skin_path(), images_cache);
//   decorations.update(dt, completed);                 // each frame
//   if (decorations.update_skip(total_time, completed)) skip_button.show();
#include "game/gui/universal_drawer.h"
#include "game/minigames/frame/accel_mover.h"
#include "k/math/rect.h"
#include "k/math/vector2.h"

#include <memory>
#include <string>

namespace fw {
class Graphics;
class Image;
} // namespace fw

namespace korvo::game::gui {
class ImagesCache;
}

namespace korvo::game::flow {

class MiniGameDecorations {
public:
    // The seconds of unpaused play before the skip button, when the skin gives none.
    static constexpr float default_readiness_time = 60.0f;

    MiniGameDecorations();
    ~MiniGameDecorations();

    // Everything read again from the game skin node (a second load replaces the first).
    void load(const std::string& node, gui::ImagesCache& cache);
    // The progress bar of a game whose goal fills one: placed at the skin's "progress"
    // position, empty, its motion from the skin's "speed_max", "accel" and
    // "back_accel_path".
    void start_progress_bar(const std::string& node);

    // The bar moves towards the share reached (capped at 1); the progress animation
    // follows it.
    void update_progress(float dt, float share);
    // The background and the foreground: their own clock, or the progress animation's
    // time while they follow it (before completion, or after it too when the skin says so).
    void update(float dt, bool completed);
    // The indicator filled to the share of the readiness time played; true once that
    // time is reached (the indicator then stops). Nothing after completion.
    bool update_skip(float total_time, bool completed);

    void draw_background(fw::Graphics& g) const;
    void draw_foreground(fw::Graphics& g) const;
    // The skip indicator and the progress, each either below the frame or above it.
    void draw_below_frame(fw::Graphics& g) const;
    void draw_frame(fw::Graphics& g, const math::RectI& screen) const;
    void draw_above_frame(fw::Graphics& g) const;

    float readiness_time() const { return m_readiness_time; }
    float progress() const { return m_progress; }
    bool has_progress_bar() const { return m_bar_started; }
    const gui::UniversalDrawer& background() const { return m_background.drawer; }
    const gui::UniversalDrawer& foreground() const { return m_foreground.drawer; }
    const gui::UniversalDrawer& skip_progress() const { return m_skip_progress; }

private:
    struct Synced {
        gui::UniversalDrawer drawer;
        bool loaded = false;
        bool sync = false;
        bool sync_after_completion = true;
    };
    void load_synced(Synced& layer, const std::string& node, const char* check, gui::ImagesCache& cache);
    void update_synced(Synced& layer, float dt, bool completed);
    void draw_progress(fw::Graphics& g) const;

    std::shared_ptr<fw::Image> m_background_image, m_progress_image, m_progress_patch, m_screen_frame;
    Synced m_background, m_foreground;
    gui::UniversalDrawer m_progress_a3d;
    gui::UniversalDrawer m_skip_progress;
    bool m_progress_above_frame = false;
    bool m_skip_above_frame = false;
    bool m_has_skip_progress = false;
    float m_readiness_time = default_readiness_time;
    bool m_bar_started = false;
    float m_progress = 0;
    minigames::AccelMover m_progress_mover;
    math::Point2I m_progress_pos{0, 0};
    math::Point2I m_spot_pos{0, 0};
};

} // namespace korvo::game::flow
