/*
 * Connects a rain presentation to its RainDrawer, which does the simulation and the drawing. The
 * first on_update() builds that drawer from the presentation's image and rain data; draw() then
 * records the position, and later updates pass it on. Activation and deactivation create and
 * release the darkening and need the drawer to exist already: before the first update they log and
 * do nothing.
 */
#include "game/scene/presentations/presentation_drawer_rain.h"

#include "game/scene/lighting/darkening.h"
#include "game/scene/obj_drawer.h"
#include "game/scene/obj_shape.h"
#include "game/scene/rain/rain_drawer.h"
#include "game/logic/data/presentation_data.h"
#include "data_access/config.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

namespace korvo::game::scene {

namespace {

engine::ConfigValueReadOnly<int> cfg_screen_lx("screen/@lx", 1024);
engine::ConfigValueReadOnly<int> cfg_screen_ly("screen/@ly", 768);

} // namespace

PresentationDrawerRain::PresentationDrawerRain() = default;
PresentationDrawerRain::~PresentationDrawerRain() = default;

void PresentationDrawerRain::on_activated()
{
    if (!m_rain_drawer) {
        soft_check_failed("rain_drawer");
        return;
    }
    m_rain_drawer->create_darkening();
}

void PresentationDrawerRain::on_deactivated()
{
    if (!m_rain_drawer) {
        soft_check_failed("rain_drawer");
        return;
    }
    m_rain_drawer->release_darkening();
}

void PresentationDrawerRain::draw(fw::Graphics& g, const math::Point2F& position)
{
    m_last_position = position;
    m_drawn = true;
    if (!m_rain_drawer) {
        soft_check_failed("rain_drawer");
        return;
    }
    m_rain_drawer->draw(g);
}

void PresentationDrawerRain::draw_contour(fw::Graphics&, const math::Point2F&)
{
    static bool logged = false;
    if (!logged) {
        logged = true;
        soft_check_failed("PresentationDrawerRain::draw_contour() not implemented");
    }
}

math::RectF PresentationDrawerRain::rect(const math::Point2F&)
{
    return {0, 0, float(cfg_screen_lx.get()), float(cfg_screen_ly.get())};
}

void PresentationDrawerRain::on_update(GameInterface&, float dt, gui::ImagesCache* cache)
{
    if (!m_rain_drawer) {
        const std::string path = presentation_data ? obj_image_path(*presentation_data) : std::string();
        gui::ImagesCache own;
        m_landing_mask = (cache ? cache : &own)->load_image(path, lib::no_check);
        if (!m_landing_mask)
            soft_check_failed("Could not load image: ", path);
        std::shared_ptr<const RainDrawer::RainData> rain;
        // This pointer refers to the rain data but shares ownership of the whole presentation, so
        // the data lives as long as the rain uses it. Without rain data it stays null and
        // RainDrawer falls back to default values.
        if (presentation_data && presentation_data->rain_data)
            rain = std::shared_ptr<const RainDrawer::RainData>(presentation_data, &*presentation_data->rain_data);
        const fw::MemoryImage* mask = m_landing_mask ? m_landing_mask->as_memory_image() : nullptr;
        // The handler captures this, so nobody who keeps the drawer from rain_drawer() may call
        // create_darkening() on it after this object is gone.
        m_rain_drawer = std::make_shared<RainDrawer>(
            [this](std::weak_ptr<lighting::Darkening> d) {
                if (auto darkening = d.lock())
                    add_darkening(std::move(darkening));
            },
            mask, std::move(rain));
    }
    // Before the first draw there is no position to rain at, so neither the drops nor the rain's
    // clock advance.
    if (m_drawn)
        m_rain_drawer->update(m_last_position, dt);
}

void register_rain_presentation_drawer()
{
    register_presentation_drawer(logic::presentation_data::out_rain, -1,
                                 [](const logic::PresentationData&) { return std::make_shared<PresentationDrawerRain>(); });
}

} // namespace korvo::game::scene
