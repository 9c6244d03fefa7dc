// The root control of a basic screen: background, input hooks, modal dimming, the
// heat-map clicks and the grey overlay of a covered screen.
#include "engine/gui/screen_control.h"

#include "framework/app_base.h"
#include "framework/graphics.h"
#include "imaging/images/image.h"
#include "data_access/pak_interface.h"
#include "framework/widget.h"
#include "framework/widget_manager.h"
#include "engine/a3d/animation_render.h"
#include "engine/gui/basic_screen.h"
#include "engine/gui/events.h"
#include "engine/gui/inactive_screen_drawer.h"
#include "engine/gui/skin.h"
#include "engine/usage_statistics.h"

#include <utility>

namespace korvo::engine {

korvo::math::Point2<int> screen_view_offset()
{
    const fw::AppBase* base = fw::AppBase::instance();
    const auto offset = base ? base->view_offset() : platform::os::Point{};
    return {offset.x, offset.y};
}

korvo::math::Point2<int> screen_design_size()
{
    if (const auto* size = base_resolution())
        return *size;
    const fw::AppBase* base = fw::AppBase::instance();
    return base ? korvo::math::Point2<int>(base->logical_width(), base->logical_height()) : korvo::math::Point2<int>(1024, 768);
}

namespace {

// The function-local static is built on first use, so a reporter can be set from other static
// initialisers. The reference returned lets the setter and the click path share one object.
HeatmapClickReporter& heatmap_reporter()
{
    static HeatmapClickReporter reporter;
    return reporter;
}

void report_heatmap_click(const std::string& first, const std::string& second, korvo::math::Point2<int> point)
{
    if (heatmap_reporter())
        heatmap_reporter()(first, second, point);
    else
        web_statistics().on_click(first, second, point.x, point.y);
}

// Compares from the last dot to the end, case included: "menu.v2.a3d" passes, while "menu.A3D" and
// a bare "a3d" do not.
bool ends_with_a3d(const std::string& path)
{
    const auto dot = path.rfind('.');
    return dot != std::string::npos && path.compare(dot, std::string::npos, ".a3d") == 0;
}

} // namespace

void set_heatmap_click_reporter(HeatmapClickReporter reporter) { heatmap_reporter() = std::move(reporter); }

ScreenControl::ScreenControl(const std::string& skin_path, BasicScreen* screen)
    : Control(skin_path, default_property_manager_id), m_screen(screen), m_skin_path(skin_path),
      m_animation(std::make_shared<a3d::AnimationRender>())
{
}

ScreenControl::~ScreenControl() = default;

// The position is worked out at the call from the size the control has then. With a design area of
// 1024 by 768, a control of 400 by 300 and a view offset of (20, 0), it lands at (512 - 200 - 20,
// 384 - 150 - 0) = (292, 234). Passing false only drops the flag and leaves the control where it
// is.
void ScreenControl::set_centered(bool centered)
{
    m_centered = centered;
    if (centered && m_screen) {
        const auto design = screen_design_size();
        const auto offset = screen_view_offset();
        const auto size = dimensions();
        set_position({design.x / 2 - size.x / 2 - offset.x, design.y / 2 - size.y / 2 - offset.y});
    }
}

// ---- background ----

void ScreenControl::set_skin_path(const std::string& path)
{
    m_skin_path = path;
    load_background();
}

void ScreenControl::set_background_image(std::shared_ptr<fw::Image> image)
{
    m_background = std::move(image);
    mark_dirty();
}

// The skin path is kept, so a later load_background can fill the control again from the same
// nodes.
void ScreenControl::clear()
{
    m_background.reset();
    m_loaded_image.reset();
    // A fresh, empty render rather than a null pointer, so holders of background_animation() still
    // get an object.
    m_animation = std::make_shared<a3d::AnimationRender>();
    m_heatmap_first.clear();
    m_heatmap_second.clear();
    m_drawer.reset();
    // Without this the next update would ask for a new overlay, since m_drawer is empty again.
    m_drawer_pending = false;
    mark_dirty();
}

// Runs through the sources in order of priority and stops at the first that applies. An empty skin
// path leaves the present background alone. Leaving early with an animation also skips the sizing
// at the end, which works from an image only.
void ScreenControl::load_background()
{
    if (m_skin_path.empty())
        return;
    const std::string node_a = m_skin_path + "/backgroundA3D-image";
    const std::string node_b = m_skin_path + "/background-image";
    const Skin* common = common_skin();
    if (common) {
        if (auto render = common->animation_render(node_a))
            m_animation = std::move(render);
        if (m_animation && m_animation->has_animation())
            return;
    }
    // Both lambdas use common without a test. That holds because path is filled only when there is
    // a common skin, and they are called only with a path that is not empty.
    const auto load_animation = [&](const std::string& file) {
        if (!m_animation)
            m_animation = std::make_shared<a3d::AnimationRender>();
        m_animation->set_animation(common->get_a3d_animation(file));
    };
    const auto load_image = [&](const std::string& file) {
        m_loaded_image = common->get_image(file);
        set_background_image(m_loaded_image);
    };
    std::string path;
    if (common && common->value_exist(node_a + "/@path"))
        path = common->string(node_a, "path", "");
    if (!path.empty()) {
        // The name is tried as written, then with ".a3d" added: for "bg/menu", a file of just that
        // name is loaded as an image, otherwise "bg/menu.a3d" is loaded as an animation.
        if (paklib::p_FileExists(path)) {
            if (ends_with_a3d(path))
                load_animation(path);
            else
                load_image(path);
        } else if (paklib::p_FileExists(path + ".a3d")) {
            load_animation(path + ".a3d");
        } else {
            // Neither file exists, so the name goes to the skin's image lookup unchanged.
            load_image(path);
        }
    } else if (!m_background) {
        // Reached only when no image is set, so one given through set_background_image wins over
        // the application skin.
        if (const Skin* app = skin()) {
            if (!app->string(node_b, "path", "").empty())
                set_background_image(app->image_by_node(node_b));
            else
                set_background_image(app->image_no_throw(m_skin_path + "/background"));
        }
    }
    // Only a control with both sides 0 takes the image's size: 0 by 0 with an 800 by 600 image
    // becomes 800 by 600, but 0 by 50 stays as it is.
    const auto size = dimensions();
    if (size.x == 0 && size.y == 0 && m_background)
        set_dimensions({m_background->GetWidth(), m_background->GetHeight()});
}

void ScreenControl::set_heatmap_names(const std::string& first, const std::string& second)
{
    m_heatmap_first = first;
    m_heatmap_second = second;
}

// ---- input ----

EventResult ScreenControl::on_pre_event(const events::Event& event)
{
    // Reporting sits in the capture pass, so a press counts even if a child consumes it later. An
    // empty second name turns it off.
    if (!m_heatmap_second.empty() && m_screen && m_screen->is_top())
        if (const auto* press = dynamic_cast<const SelectPressEvent*>(&event))
            report_heatmap_click(m_heatmap_first, m_heatmap_second, press->position() + screen_view_offset());
    return EventResult(true);
}

EventResult ScreenControl::on_event(const events::Event& event)
{
    EventResult result;
    if (!m_screen || !m_screen->is_active())
        return result;
    // The root of an active modal screen takes the event even when it is not the top one; the
    // hooks below still need the top screen.
    if (m_screen->lets_lower_run())
        result.set_handled(true);
    if (!m_screen->is_top())
        return result;
    // Marked before the consumed test, so the event counts as handled whether or not a hook runs.
    result.set_handled(true);
    if (event.is_consumed())
        return result;
    if (dynamic_cast<const SelectPressEvent*>(&event)) {
        m_screen->on_select();
    } else if (const auto* key = dynamic_cast<const KeyPressEvent*>(&event)) {
        if (key->key() == 13)
            m_screen->on_forward();
        else if (key->key() == 27)
            m_screen->on_escape();
    }
    return result;
}

void ScreenControl::on_cursor_move(int x, int y)
{
    if (m_screen)
        m_screen->on_cursor_move(x, y);
}

// ---- per frame ----

void ScreenControl::on_update(float seconds)
{
    Control::on_update(seconds);
    if (m_animation && m_animation->has_animation())
        m_animation->update(seconds);
    // Tried on each update, but make_drawer returns at once when the overlay exists or is no
    // longer pending.
    make_drawer();
}

// An overlay already made is kept, so inactive_drawer() still returns it. Clearing the pending
// flag stops a later update from making one.
void ScreenControl::disable_inactive_drawer()
{
    m_drawer_disabled = true;
    m_drawer_pending = false;
    if (m_drawer) {
        m_drawer->set_visible(false);
        m_drawer->set_enabled(false);
    }
}

void ScreenControl::make_drawer()
{
    if (m_drawer || !m_drawer_pending || !m_screen)
        return;
    // A null result means this screen gets no overlay; dropping the pending flag saves asking
    // again each frame.
    m_drawer = create_inactive_screen_drawer(*m_screen);
    if (!m_drawer)
        m_drawer_pending = false;
}

void ScreenControl::on_start()
{
    Control::on_start();
    // Loading waits for the start, so a background image set after construction is already in
    // place when the fallbacks are tried.
    load_background();
}

void ScreenControl::on_stop() { Control::on_stop(); }

void ScreenControl::set_fader_factory(std::function<std::shared_ptr<fw::WidgetsFaderEffect>()> factory)
{
    m_fader_factory = std::move(factory);
}

std::shared_ptr<fw::WidgetsFaderEffect> ScreenControl::create_fader()
{
    if (m_fader_factory)
        return m_fader_factory();
    return std::make_shared<fw::BlackWidgetsFaderEffect>();
}

// Called on every draw, so the modal widget follows changes of the stack without a separate
// notice.
void ScreenControl::sync_modal()
{
    fw::WidgetManager* manager = widget()->widget_manager();
    if (!manager || !m_screen)
        return;
    if (m_modal_dimming) {
        // The test against the present modal widget keeps a new fader from being made each frame.
        if (m_screen->lets_lower_run() && m_screen->is_top() && manager->modal_widget() != widget())
            manager->SetModal(widget(), create_fader());
    } else if (manager->modal_widget() && manager->modal_widget() != widget() && m_screen->is_top() &&
               !m_screen->lets_lower_run()) {
        // With dimming off, a plain top screen releases a modal widget that another control left
        // behind.
        manager->SetModal(nullptr, nullptr);
    }
}

void ScreenControl::on_draw(fw::Graphics& graphics)
{
    const fw::AppBase* app = fw::AppBase::instance();
    if (app && app->wireframe()) {
        // The colour is put back afterwards because the background and the screen's content are
        // drawn with the same graphics object.
        const fw::Color colour = graphics.GetColor();
        graphics.SetColor(fw::Color(100, 100, 100, 255));
        const auto p = position();
        const auto size = dimensions();
        graphics.FillRect(p.x, p.y, size.x, size.y);
        graphics.SetColor(colour);
    }
    sync_modal();
    if (m_animation && m_animation->has_animation()) {
        m_animation->render(graphics);
    } else if (m_background) {
        const auto size = dimensions();
        if (m_background->GetWidth() != size.x || m_background->GetHeight() != size.y)
            graphics.DrawImage(m_background, 0, 0, size.x, size.y);
        else
            graphics.DrawImage(m_background.get(), 0.f, 0.f);
    }
    // Drawn last, so the screen's content lies over the background.
    if (m_screen)
        m_screen->on_screen_control_draw(graphics);
}

} // namespace korvo::engine
