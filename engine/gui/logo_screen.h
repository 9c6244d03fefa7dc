#pragma once
// The start-up logo sequence: a screen that shows a queue of logos one after the
// other over a plain background, each fading in, staying and fading out, and that a
// click or a key ends while skipping is allowed.
//
// Logo time runs only while frames are drawn: a step advances the current phase only
// when a frame was drawn since the previous step. Images take the fade time to fade
// in and out and the default time to stay unless their object says otherwise; a3d
// logos play once at full opacity. When the queue runs out the screen finishes: it
// calls its finish callback, or closes itself when there is none.
// A screen over the logos holds them until it goes.
//
// DefaultLogoScreen shows "fsdata/splash2", "fsdata/splash1", then the images found
// in "publisher/logo" and in "data/logo" (a3d logos in their sub-folders), loading
// them through its own resource group "default_logo_screen".
#include "engine/gui/basic_screen.h"

#include "imaging/images/color.h"

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fw {
class Image;
class MemoryImage;
}

namespace korvo::engine {

namespace a3d {
class Animation;
class AnimationRender;
}
class Control;

class LogoFaderObject {
public:
    virtual ~LogoFaderObject() = default;
    virtual void update(float seconds) {}
    // alpha from 0 to 1.
    virtual void draw(fw::Graphics& graphics, float alpha) = 0;
    // Seconds; negative: the screen's default applies.
    virtual float show_time() const { return -1.f; }
    virtual float fade_in_time() const { return -1.f; }
    virtual float fade_out_time() const { return -1.f; }
};

// An image stretched over the full framework size, centred on the application area.
class ImageLogoFaderObject : public LogoFaderObject {
public:
    explicit ImageLogoFaderObject(std::shared_ptr<fw::Image> image) : m_image(std::move(image)) {}
    void draw(fw::Graphics& graphics, float alpha) override;
    const std::shared_ptr<fw::Image>& image() const { return m_image; }

private:
    std::shared_ptr<fw::Image> m_image;
};

// An a3d animation played once, without fading.
class A3DLogoFaderObject : public LogoFaderObject {
public:
    explicit A3DLogoFaderObject(std::shared_ptr<a3d::Animation> animation);
    ~A3DLogoFaderObject() override;
    void update(float seconds) override;
    void draw(fw::Graphics& graphics, float alpha) override;
    float show_time() const override;
    float fade_in_time() const override { return 0.f; }
    float fade_out_time() const override { return 0.f; }

private:
    std::shared_ptr<a3d::AnimationRender> m_render;
};

class LogoFaderScreen : public BasicScreen {
public:
    enum Phase { not_started = 0, fading_in = 1, showing = 2, fading_out = 3 };

    LogoFaderScreen();
    ~LogoFaderScreen() override;

    void add_object(std::shared_ptr<LogoFaderObject> object);
    void set_background_color(const fw::Color& colour);
    void set_default_time(float seconds) { m_default_time = seconds; }
    void set_fade_time(float seconds) { m_fade_time = seconds; }
    float fade_time() const { return m_fade_time; }
    void set_skip_allowed(bool allowed) { m_skip_allowed = allowed; }
    void forbid_skip() { m_skip_allowed = false; }
    void set_finish_callback(std::function<void()> callback) { m_finish = std::move(callback); }
    // Ends the sequence when skipping is allowed.
    void cancel();

    int phase() const { return m_phase; }
    float time_left() const { return m_time_left; }
    std::size_t queued() const { return m_queue.size(); }
    const std::shared_ptr<LogoFaderObject>& current() const;

    void on_screen_control_draw(fw::Graphics& graphics) override;

protected:
    void init() override;
    void on_push() override;
    void on_pop() override;
    void on_calculate() override;
    // Asked whenever the queue is empty; adds nothing here.
    virtual void fill_queue() {}

private:
    void finish();
    void advance();
    // The background colour over the whole screen; the picture of it is made only
    // when a plain fill would not draw the same.
    void draw_background(fw::Graphics& g);
    float or_default(float value, float fallback) const { return value < 0.f ? fallback : value; }

    std::deque<std::shared_ptr<LogoFaderObject>> m_queue;
    fw::Color m_background_colour{0, 0, 0, 255};
    std::shared_ptr<fw::MemoryImage> m_background;
    std::unique_ptr<Control> m_cancel;
    std::function<void()> m_finish;
    float m_default_time = 2.f;
    float m_fade_time = 2.f;
    float m_time_left = 0.f;
    float m_step = 0.032f;
    int m_phase = not_started;
    bool m_drawn = true;
    bool m_skip_allowed = true;
};

class DefaultLogoScreen : public LogoFaderScreen {
public:
    static constexpr const char* group_name = "default_logo_screen";
    enum class Kind { image, animation };

    DefaultLogoScreen();
    ~DefaultLogoScreen() override;

    // A group that must be loaded before the sequence can be skipped.
    void add_skip_group(const std::string& name) { m_skip_groups.insert(name); }
    const std::deque<std::pair<Kind, std::string>>& entries() const { return m_entries; }

protected:
    void init() override;
    void on_calculate() override;
    void fill_queue() override;

private:
    void scan(const std::string& folder, bool a3d_only);

    std::deque<std::pair<Kind, std::string>> m_entries;
    std::set<std::string> m_skip_groups;
};

} // namespace korvo::engine
