#pragma once
// A pushed screen comes in through a show effect: a captured picture of the new screen is
// drawn over the screens below, darkening them as it goes, while the screen's own
// controls stay hidden. Two effects:
//   BrushPushScreenEffect  the picture is revealed along a brush path;
//   WavePushScreenEffect   the picture fades in while its bands sway and calm down.
// create_push_screen_effect picks one from the common skin for a screen's skin path.
#include "game/scene/brush/brush_effect.h"
#include "game/gui/images_cache.h"
#include "engine/gui/screen_effect.h"
#include "k/math/vector2.h"

#include <memory>
#include <string>

namespace fw {
class Image;
class MemoryImage;
}

namespace korvo::game::scene {

// The skin values of the wave, read once per effect.
struct WaveParams {
    float fade_time = 1;
    int segment_height = 1;
    float wave_speed = 0, wave_amplitude_max = 0, wave_stretching = 0;
};

class WavePushScreenEffect : public engine::PushScreenEffect {
public:
    // From "menu/wave_push_screen_effect" of the common skin.
    explicit WavePushScreenEffect(engine::BasicScreen* screen);
    WavePushScreenEffect(engine::BasicScreen* screen, const WaveParams& params);
    ~WavePushScreenEffect() override;

    void start() override;
    void finish() override;
    bool is_running() override;
    void update(float seconds) override;
    void draw(fw::Graphics& g) override;

    // The picture to bring in (start captures the screen's own).
    void set_picture(std::unique_ptr<fw::MemoryImage> picture);
    float progress() const { return m_progress; }
    float amplitude() const { return m_amplitude; }
    int segment_height() const { return m_segment_height; }
    // How many bands the last draw drew.
    int bands_drawn() const { return m_bands_drawn; }

private:
    void apply(const WaveParams& params);

    std::unique_ptr<fw::MemoryImage> m_picture;
    float m_progress = 0, m_progress_speed = 1;
    int m_segment_height = 1;
    float m_phase = 0, m_amplitude = 0;
    float m_wave_speed = 0, m_amplitude_max = 0, m_stretching = 0;
    int m_bands_drawn = 0;
};

class BrushPushScreenEffect : public engine::PushScreenEffect {
public:
    BrushPushScreenEffect(engine::BasicScreen* screen, std::string brush_skin_path);
    ~BrushPushScreenEffect() override;

    void start() override;
    void finish() override;
    bool is_running() override;
    void draw(fw::Graphics& g) override;

    // The picture to reveal (start captures the screen's own) and the run, for a start
    // without the screen's skin.
    void start_with(std::shared_ptr<fw::MemoryImage> picture, const std::string& brush_file, float time);
    const BrushEffect& brush() const { return m_brush; }
    // The darkening alpha of the screens below at the current point of the run.
    int darkening_alpha() const;

private:
    void prepare_screen();

    std::string m_brush_skin_path;
    math::Point2I m_box_origin{};
    math::Point2I m_brush_shift{};
    gui::ImagesCache m_images;
    std::shared_ptr<fw::Image> m_screen_background_image;
    std::shared_ptr<fw::Image> m_brush_picture;
    BrushEffect m_brush;
};

// None for an empty type or an unknown one (logged).
std::unique_ptr<engine::PushScreenEffect> create_push_screen_effect(engine::BasicScreen* screen,
                                                                    const std::string& skin_path);

// Every game screen made from now on takes its show effect from create_push_screen_effect.
void install_push_screen_effects();

// The black over the screens below: 0 at the start of a run, 128 (half) at its end.
int push_darkening_alpha(float progress);

} // namespace korvo::game::scene
