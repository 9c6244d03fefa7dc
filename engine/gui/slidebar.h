#pragma once
// The skinned horizontal slide bar of the options screen (sound and music volume):
// the framework's slider with its images from the skin, reporting its value as a
// percentage.
//
//   Slidebar volume(root.widget(), "options/sound");
//   volume.set_percent(80);
//   volume.set_on_change([](double percent) { set_sound_volume(percent / 100); });
//
// Skin entries under the node: "position" and "dimensions"; the images "/thumb"
// (required: without it the slide bar is not built) and "/track".
#include "framework/slider.h"

#include <functional>
#include <memory>
#include <string>

namespace fw {
class Image;
}

namespace korvo::engine {

class Slidebar;

namespace impl {

// The one slider listener of every slide bar: each value goes to the bar of its id.
class Listener : public fw::SliderListener {
public:
    void SliderVal(int id, double value) override;
};

} // namespace impl

class Slidebar : public fw::Slider {
public:
    // Raises the skin's "Image resource not found" error when "/thumb" is missing.
    Slidebar(fw::Widget* parent, const std::string& skin_path);
    // Reads no skin.
    Slidebar(fw::Widget* parent, std::shared_ptr<fw::Image> track, std::shared_ptr<fw::Image> thumb);
    ~Slidebar() override;

    // n / 100 (clamped to 0..100).
    void set_percent(int n);
    // The value in percent, rounded to the nearest.
    int percent() const;
    void set_value(float value) { SetValue(value); }
    // Called with the value in percent (0 to 100) whenever the player moves the bar.
    void set_on_change(std::function<void(double)> handler);
    void notify(double value);
    const std::string& skin_path() const;

    void Draw(fw::Graphics* g) override;

private:
    struct Images {
        std::shared_ptr<fw::Image> track, thumb;
    };
    static Images read_images(const std::string& skin_path);
    Slidebar(fw::Widget* parent, const std::string& skin_path, Images images);

    struct Impl;
    std::unique_ptr<Impl> m;
};

namespace impl {
template <class Widget, class Listener>
class WidgetRegistry;
using SlidebarRegistry = WidgetRegistry<Slidebar, Listener>;
} // namespace impl

} // namespace korvo::engine
