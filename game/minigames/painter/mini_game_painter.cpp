/*
 * Loads one background picture from the folder named in the entry and draws it at the origin;
 * create() must run first, since until then, or when loading gives no picture, draw() puts nothing
 * on the screen.
 */
#include "game/minigames/painter/mini_game_painter.h"

#include "data_access/xml_attributes_reader.h"
#include "framework/graphics.h"
#include "game/gui/images_cache.h"
#include "k/log.h"
#include "k/profiler.h"

namespace korvo::mini_game_painter {

void MiniGamePainterSettings::load(const engine::XmlReader& reader, const std::string& entry)
{
    graphics_dir = reader.value(entry + "/@graphics_dir", "");
}

void MiniGamePainter::reset()
{
    m_settings.reset();
    m_background.reset();
}

void MiniGamePainter::create(const SettingsPtr& settings, const PrecomputePtr& precompute)
{
    check_settings(settings, precompute);
    // Lets go of the former settings and picture before the cast, so settings of another type
    // leave both pointers null instead of the old picture on show.
    reset();
    m_settings = std::dynamic_pointer_cast<MiniGamePainterSettings>(settings);
    if (m_settings)
        m_background = images_cache().load_image(m_settings->graphics_dir + "/background", game::lib::no_check);
}

void MiniGamePainter::draw(fw::Graphics& graphics)
{
    if (m_background)
        graphics.DrawImage(m_background.get(), 0, 0);
}

bool MiniGamePainter::complete()
{
    if (!m_complete_logged) {
        m_complete_logged = true;
        soft_check_failed("NOT IMPLEMENTED: the painter has no win test");
    }
    return false;
}

void MiniGamePainter::on_update(float) { ProfileScope scope("MiniGamePainter::on_update()"); }

} // namespace korvo::mini_game_painter
