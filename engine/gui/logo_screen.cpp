#include "engine/gui/logo_screen.h"

#include "framework/app_base.h"
#include "framework/graphics.h"
#include "imaging/images/image.h"
#include "imaging/images/memory_image.h"
#include "data_access/pak_interface.h"
#include "framework/resource_image.h"
#include "k/log.h"
#include "engine/a3d/animation_render.h"
#include "engine/a3d/loading.h"
#include "engine/a3d_resource.h"
#include "engine/app.h"
#include "engine/gui/events.h"
#include "engine/gui/screen_control.h"
#include "resources/group_resource_manager.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

namespace korvo::engine {

namespace {

korvo::math::Point2<int> app_size()
{
    const fw::AppBase* app = fw::AppBase::instance();
    return app ? korvo::math::Point2<int>(app->logical_width(), app->logical_height()) : korvo::math::Point2<int>(1024, 768);
}

// Answers every select press and key press in the capture pass and ends the sequence
// with it in the event pass.
class CancelControl : public Control {
public:
    CancelControl(Control* parent, LogoFaderScreen& screen) : Control(parent, std::string(), default_property_manager_id), m_screen(screen) {}
    EventResult on_pre_event(const events::Event& event) override
    {
        return EventResult(dynamic_cast<const SelectPressEvent*>(&event) || dynamic_cast<const KeyPressEvent*>(&event));
    }
    EventResult on_event(const events::Event& event) override
    {
        m_screen.cancel();
        return EventResult(false);
    }

private:
    LogoFaderScreen& m_screen;
};

std::shared_ptr<a3d::Animation> load_logo_animation(const std::string& path)
{
    try {
        if (korvo::resources::ResourceManager* cache = korvo::resources::application_cache())
            return a3d_resource(*cache, path);
        return a3d::load_animation(path, a3d::report_log);
    } catch (const std::exception& e) {
        korvo::default_info_channel.entry() << "logo animation '" << path << "' not loaded: " << e.what() << std::endl;
        return nullptr;
    }
}

} // namespace

// ---- logo objects ----

void ImageLogoFaderObject::draw(fw::Graphics& g, float alpha)
{
    if (!m_image)
        return;
    const fw::AppBase* app = fw::AppBase::instance();
    const auto size = app_size();
    const int fw_width = app ? app->full_width() : size.x, fw_height = app ? app->full_height() : size.y;
    g.PushState();
    g.SetClipRect(0, 0, size.x, size.y);
    g.SetColor(fw::Color(255, 255, 255, int(alpha * 255.f + 0.5f)));
    g.SetColorizeImages(true);
    g.DrawImage(m_image, (size.x - fw_width) / 2, (size.y - fw_height) / 2, fw_width, fw_height);
    g.PopState();
}

A3DLogoFaderObject::A3DLogoFaderObject(std::shared_ptr<a3d::Animation> animation)
    : m_render(std::make_shared<a3d::AnimationRender>())
{
    m_render->set_animation(std::move(animation));
    const fw::AppBase* app = fw::AppBase::instance();
    const auto offset = app ? app->view_offset() : platform::os::Point{};
    m_render->set_position(float(-offset.x), float(-offset.y));
}

A3DLogoFaderObject::~A3DLogoFaderObject() = default;

void A3DLogoFaderObject::update(float seconds) { m_render->update(seconds); }

void A3DLogoFaderObject::draw(fw::Graphics& g, float)
{
    if (!m_render->has_animation() || m_render->time() > m_render->play_time())
        return;
    m_render->render(g);
}

float A3DLogoFaderObject::show_time() const { return m_render->play_time(); }

// ---- the fader screen ----

LogoFaderScreen::LogoFaderScreen() : BasicScreen(std::string())
{
    const auto size = app_size();
    control().set_position({0, 0});
    control().set_dimensions({size.x, size.y});
    set_background_color(fw::Color(0, 0, 0, 255));
    m_cancel = std::make_unique<CancelControl>(&control(), *this);
}

LogoFaderScreen::~LogoFaderScreen() { m_cancel.reset(); }

void LogoFaderScreen::add_object(std::shared_ptr<LogoFaderObject> object)
{
    if (object)
        m_queue.push_back(std::move(object));
}

void LogoFaderScreen::set_background_color(const fw::Color& c)
{
    m_background_colour = c;
    m_background.reset();
}

void LogoFaderScreen::draw_background(fw::Graphics& g)
{
    const auto size = app_size();
    // An opaque colour drawn plainly covers the screen the same whether it comes as a
    // picture or as a filled rectangle, and the rectangle needs no screen-sized texture
    // made and uploaded for the first frame of the game.
    if (m_background_colour.m_alpha >= 255 && !g.GetColorizeImages() && g.GetDrawMode() == fw::DRAWMODE_NORMAL) {
        const fw::Color old = g.GetColor();
        g.SetColor(m_background_colour);
        g.FillRect(0, 0, size.x, size.y);
        g.SetColor(old);
        return;
    }
    if (!m_background) {
        const fw::Color& c = m_background_colour;
        m_background = std::make_shared<fw::MemoryImage>(size.x, size.y);
        m_background->Fill(std::uint32_t(c.m_alpha & 255) << 24 | std::uint32_t(c.m_red & 255) << 16 |
                           std::uint32_t(c.m_green & 255) << 8 | std::uint32_t(c.m_blue & 255));
    }
    g.DrawImage(m_background.get(), 0.f, 0.f);
}

const std::shared_ptr<LogoFaderObject>& LogoFaderScreen::current() const
{
    static const std::shared_ptr<LogoFaderObject> none;
    return m_queue.empty() ? none : m_queue.front();
}

void LogoFaderScreen::cancel()
{
    if (!m_skip_allowed)
        return;
    m_queue.clear();
    finish();
}

void LogoFaderScreen::finish()
{
    if (m_finish)
        m_finish();
    else if (is_in_system())
        close();
}

void LogoFaderScreen::on_push()
{
    if (fw::AppBase* app = fw::AppBase::instance())
        app->set_demo_suspended(true);
    BasicScreen::on_push();
}

void LogoFaderScreen::on_pop()
{
    if (fw::AppBase* app = fw::AppBase::instance())
        app->set_demo_suspended(false);
    BasicScreen::on_pop();
}

void LogoFaderScreen::init()
{
    if (m_queue.empty())
        fill_queue();
}

void LogoFaderScreen::on_calculate()
{
    BasicScreen::on_calculate();
    // A dialog over the logos (a question the start asks first) holds them: they run
    // on once it has gone.
    if (!is_top())
        return;
    if (const fw::AppBase* app = fw::AppBase::instance())
        m_step = float(app->current_step_ms()) / 1000.f;
    if (m_queue.empty()) {
        fill_queue();
        if (m_queue.empty()) {
            finish();
            return;
        }
    }
    if (!m_drawn)
        return;
    m_drawn = false;
    if (m_phase == not_started) {
        m_phase = fading_in;
        m_time_left = or_default(m_queue.front()->fade_in_time(), m_default_time);
    }
    m_queue.front()->update(m_step);
    m_time_left -= m_step;
}

void LogoFaderScreen::on_screen_control_draw(fw::Graphics& g)
{
    m_drawn = true;
    draw_background(g);
    if (m_phase == not_started || m_queue.empty())
        return;
    float alpha = 1.f;
    const float ramp = m_fade_time > 0.f ? (m_fade_time - m_time_left) / m_fade_time : 1.f;
    if (m_phase == fading_in)
        alpha = ramp;
    else if (m_phase == fading_out)
        alpha = 1.f - ramp;
    if (alpha > 1.f)
        m_queue.front()->draw(g, 1.f);
    else if (alpha > 0.f)
        m_queue.front()->draw(g, alpha);
    advance();
}

void LogoFaderScreen::advance()
{
    if (m_queue.empty() || m_time_left > 0.f)
        return;
    switch (m_phase) {
    case fading_in:
        m_phase = showing;
        m_time_left = or_default(m_queue.front()->show_time(), m_default_time);
        break;
    case showing:
        m_phase = fading_out;
        m_time_left = or_default(m_queue.front()->fade_out_time(), m_fade_time);
        break;
    case fading_out:
        m_queue.pop_front();
        if (m_queue.empty())
            fill_queue();
        if (m_queue.empty()) {
            m_phase = not_started;
            finish();
        } else {
            m_phase = fading_in;
            m_time_left = or_default(m_queue.front()->fade_in_time(), m_default_time);
        }
        break;
    default:
        break;
    }
}

// ---- the default sequence ----

DefaultLogoScreen::DefaultLogoScreen()
{
    if (resources::GroupResourceManager* groups = grm())
        groups->request_group(group_name, resources::request_preload);
    set_resource_group(group_name);
}

DefaultLogoScreen::~DefaultLogoScreen()
{
    if (resources::GroupResourceManager* groups = grm())
        groups->request_group(group_name, resources::request_unload);
}

void DefaultLogoScreen::init()
{
    m_entries.emplace_back(Kind::image, "fsdata/splash2");
    m_entries.emplace_back(Kind::image, "fsdata/splash1");
    resources::GroupResourceManager* groups = grm();
    if (groups)
        if (auto group = groups->find_group(group_name))
            group->clear();
    scan("publisher/logo", false);
    std::error_code error;
    std::filesystem::create_directories("publisher/logo/", error);
    scan("data/logo", false);
    if (groups) {
        groups->request_group(group_name, resources::request_preload);
        for (const auto& name : m_skip_groups)
            groups->request_group(name, 2);
    }
    LogoFaderScreen::init();
}

void DefaultLogoScreen::scan(const std::string& folder, bool a3d_only)
{
    // The listing is sorted so that every run (and every demo recording) shows the
    // logos in one order whatever the file system's order.
    std::vector<paklib::FindData> found;
    paklib::FindData data;
    if (paklib::FindHandle handle = paklib::p_FindFirstFile(folder + (a3d_only ? "/*.a3d" : "/*.*"), data)) {
        do
            found.push_back(data);
        while (paklib::p_FindNextFile(handle, data));
        paklib::p_FindClose(handle);
    }
    if (!a3d_only) {
        // Sub-folders hold the a3d logos; they need not match the file pattern.
        paklib::FindHandle handle = paklib::p_FindFirstFile(folder + "/*", data);
        if (handle) {
            do
                if (data.directory)
                    found.push_back(data);
            while (paklib::p_FindNextFile(handle, data));
            paklib::p_FindClose(handle);
        }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    found.erase(std::unique(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.name == b.name; }),
                found.end());
    resources::GroupResourceManager* groups = grm();
    auto group = groups ? groups->find_group(group_name) : nullptr;
    for (const paklib::FindData& entry : found) {
        if (entry.name == "." || entry.name == "..")
            continue;
        const std::string path = folder + "/" + entry.name;
        if (entry.directory) {
            scan(path, true);
            continue;
        }
        m_entries.emplace_back(a3d_only ? Kind::animation : Kind::image, path);
        if (group)
            group->add_resource(a3d_only ? std::string(a3d_type()) : std::string(fw::image_type()), path, "");
    }
}

void DefaultLogoScreen::fill_queue()
{
    while (!m_entries.empty()) {
        const auto [kind, path] = m_entries.front();
        m_entries.pop_front();
        if (kind == Kind::image) {
            if (auto image = fw::image_resource(path)) {
                add_object(std::make_shared<ImageLogoFaderObject>(std::move(image)));
                return;
            }
        } else if (auto animation = load_logo_animation(path)) {
            add_object(std::make_shared<A3DLogoFaderObject>(std::move(animation)));
            return;
        }
    }
}

void DefaultLogoScreen::on_calculate()
{
    bool loaded = true;
    if (resources::GroupResourceManager* groups = grm())
        for (const auto& name : m_skip_groups)
            loaded = loaded && groups->check_group(name);
    set_skip_allowed(loaded);
    LogoFaderScreen::on_calculate();
}

} // namespace korvo::engine
