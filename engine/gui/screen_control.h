#pragma once
// The root control of a basic screen. It covers the screen, lets the screen draw its
// content, and in the event pass turns input that reaches the top screen into the
// screen's on_escape (Esc), on_forward (Enter) and on_select (select press).
//
// It asks for every event in the capture pass; in the event pass the root of an
// active screen consumes it, so the controls of the screens below (which come later
// in the receiver list) find every event already consumed, and a child of the top
// screen that consumed first keeps the screen's own hooks quiet.
//
// Background: the common skin's animation of <skin path>/backgroundA3D-image, else the
// file its "path" names (an a3d animation or an image), else an image set before, else
// the application skin's <skin path>/background-image or image "<skin path>/background".
// A control without a size takes the image's. An image of another size is stretched.
//
// With a second heat-map name set, select presses on the top screen are reported to
// the usage statistics' click heat map (or to a reporter put in its place) at the
// cursor position plus the view offset.
#include "engine/gui/control.h"

#include <functional>
#include <memory>
#include <string>

namespace fw {
class Image;
class WidgetsFaderEffect;
}

namespace korvo::engine {

class BasicScreen;
namespace a3d {
class AnimationRender;
}

using HeatmapClickReporter =
    std::function<void(const std::string& first, const std::string& second, korvo::math::Point2<int> point)>;
// Process-wide; an empty reporter (the default) sends the clicks to the usage statistics.
void set_heatmap_click_reporter(HeatmapClickReporter reporter);

// Where the design area starts in the window, and its size: the skin's base
// resolution, else the application's, else 1024 by 768.
korvo::math::Point2<int> screen_view_offset();
korvo::math::Point2<int> screen_design_size();

class ScreenControl : public Control {
public:
    ScreenControl(const std::string& skin_path, BasicScreen* screen);
    ~ScreenControl() override;

    BasicScreen* screen() const { return m_screen; }
    // Keeps the control centred on the design area (modal screens).
    void set_centered(bool centered);
    bool is_centered() const { return m_centered; }
    // With modal dimming on (the default), the root of a modal top screen becomes the
    // widget manager's modal widget, so everything below is drawn through a fader.
    void set_modal_dimming(bool on) { m_modal_dimming = on; }
    bool modal_dimming() const { return m_modal_dimming; }
    void set_fader_factory(std::function<std::shared_ptr<fw::WidgetsFaderEffect>()> factory);
    // The factory's fader, or a black one.
    virtual std::shared_ptr<fw::WidgetsFaderEffect> create_fader();

    // ---- background ----
    void set_skin_path(const std::string& path);
    const std::string& background_skin_path() const { return m_skin_path; }
    void set_background_image(std::shared_ptr<fw::Image> image);
    const std::shared_ptr<fw::Image>& background_image() const { return m_background; }
    const std::shared_ptr<a3d::AnimationRender>& background_animation() const { return m_animation; }
    void load_background();
    // Drops the background, the heat-map names and the overlay (an empty screen).
    void clear();

    void set_heatmap_names(const std::string& first, const std::string& second);

    // The grey overlay made on the first update when the skin asks for one.
    const std::shared_ptr<Control>& inactive_drawer() const { return m_drawer; }
    // The screen keeps its full colours under a modal screen from now on: no overlay is
    // made, and one made already is hidden and disabled.
    void disable_inactive_drawer();
    bool inactive_drawer_disabled() const { return m_drawer_disabled; }

    EventResult on_pre_event(const events::Event& event) override;
    EventResult on_event(const events::Event& event) override;
    void on_update(float seconds) override;
    void on_draw(fw::Graphics& graphics) override;
    void on_start() override;
    void on_stop() override;
    void on_cursor_move(int x, int y) override;

private:
    void sync_modal();
    void make_drawer();

    BasicScreen* m_screen;
    std::string m_skin_path;
    std::string m_heatmap_first, m_heatmap_second;
    std::shared_ptr<fw::Image> m_background;
    std::shared_ptr<fw::Image> m_loaded_image;
    std::shared_ptr<a3d::AnimationRender> m_animation;
    std::shared_ptr<Control> m_drawer;
    bool m_drawer_pending = true;
    bool m_drawer_disabled = false;
    bool m_centered = false;
    bool m_modal_dimming = true;
    std::function<std::shared_ptr<fw::WidgetsFaderEffect>()> m_fader_factory;
};

} // namespace korvo::engine
