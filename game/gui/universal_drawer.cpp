/*
 * Shows whatever media a path leads to, be it a still image, an image played as an animation or an
 * a3d animation, through one set of calls. load fills m_image or m_a3d, and set_animation_params
 * may then wrap the image in m_spot, which from there on answers for drawing, time and bounds in
 * its place. Position, colour, draw mode and visibility are also kept in the drawer, for the plain
 * image and for a spot made later. A new load drops the spot, so the animation parameters have to
 * be set again after it.
 */
#include "game/gui/universal_drawer.h"

#include "data_access/pak_interface.h"
#include "engine/a3d/animation_render.h"
#include "engine/a3d/loading.h"
#include "engine/gui/animation_spot.h"
#include "engine/gui/skin.h"
#include "framework/graphics.h"
#include "framework/resource_image.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/images_cache.h"
#include "game/gui/media_skin.h"
#include "imaging/images/image.h"
#include "k/log.h"
#include "k/profiler.h"

#include <cmath>
#include <exception>

namespace korvo::game::gui {

using lib::no_check;

namespace {

std::shared_ptr<fw::Image> load_image(const std::string& path, ImagesCache* cache)
{
    // A given cache is the only source asked: when it answers null, neither the skin nor the
    // resources are tried.
    if (cache)
        return cache->load_image(path, no_check);
    if (const engine::Skin* skin = media_skin())
        return skin->get_image(path);
    return fw::image_resource(path);
}

std::shared_ptr<engine::a3d::Animation> load_animation(const std::string& path, ImagesCache* cache)
{
    if (cache)
        return cache->load_a3d(path, no_check);
    return load_animation_logged(path, [&]() -> std::shared_ptr<engine::a3d::Animation> {
        // A skin that has no such animation does not end the search; the file is tried next.
        if (const engine::Skin* skin = media_skin())
            if (auto animation = skin->get_a3d_animation(path))
                return animation;
        const std::string file = path + ".a3d";
        // Looking first lets a path without a file answer null quietly, and load decides whether
        // that is worth a report. The path "menu/fire" is looked for as "menu/fire.a3d".
        if (!paklib::p_FileExists(file))
            return nullptr;
        return engine::a3d::load_animation(file, engine::a3d::report_log);
    });
}

} // namespace

UniversalDrawer::UniversalDrawer() = default;
UniversalDrawer::~UniversalDrawer() = default;
UniversalDrawer::UniversalDrawer(UniversalDrawer&&) noexcept = default;
UniversalDrawer& UniversalDrawer::operator=(UniversalDrawer&&) noexcept = default;

bool UniversalDrawer::load(const std::string& path, ImagesCache* cache, bool required)
{
    // Old media goes before the new is looked for, so an empty path or a failed load leaves the
    // drawer empty.
    m_spot.reset();
    m_a3d.reset();
    m_image = path.empty() ? nullptr : load_image(path, cache);
    // An image wins over an animation of the same path, which is tried only when no image was
    // found.
    if (!m_image && !path.empty())
        if (auto animation = load_animation(path, cache)) {
            m_a3d = std::make_shared<engine::a3d::AnimationRender>();
            m_a3d->set_animation(std::move(animation));
            m_a3d->set_position(m_pos);
        }
    const bool loaded = m_image || m_a3d;
    if (!loaded && required)
        soft_check_failed("UniversalDrawer не смог загрузить ни m_a3d, ни m_image по пути = \"", path, "\"");
    return loaded;
}

bool UniversalDrawer::empty() const { return !m_image && !m_a3d; }

void UniversalDrawer::set_animation_params(const AnimationParams& params)
{
    // Each call builds a new spot, so the state the drawer keeps has to be copied into it; a spot
    // set up earlier is replaced.
    if (m_image && !m_a3d) {
        auto spot = std::make_shared<engine::AnimationSpot>();
        if (params.num_rows != 0)
            set_image_rows(m_image, params.num_rows);
        spot->set_animation(m_image);
        // Zero or a negative time leaves the spot's own play time in force.
        if (params.cycle_time > 0)
            spot->set_play_time(params.cycle_time);
        spot->set_loop(params.looped);
        spot->set_position_f(m_pos);
        spot->set_color(m_color);
        spot->set_additive(m_force_draw_mode == fw::DRAWMODE_ADDITIVE);
        spot->set_hide_when_stopped(false);
        // A drawer that is stopped gets a spot that waits for play().
        if (m_visible)
            spot->play();
        m_spot = std::move(spot);
        return;
    }
    if (!m_a3d) {
        soft_check_failed("UniversalDrawer::set_animation_params: нет ни m_a3d, ни m_image");
        return;
    }
    // An a3d animation keeps its own timing, rows and looping: a request that differs is reported
    // and otherwise ignored.
    if (params.cycle_time != 0)
        soft_check_failed("TODO: UniversalDrawer::set_animation_params: cycle_time for a3d");
    if (params.num_rows != 0)
        soft_check_failed("TODO: UniversalDrawer::set_animation_params: num_rows for a3d");
    if (m_a3d->is_cyclic() != params.looped)
        soft_check_failed("TODO: UniversalDrawer::set_animation_params: looped for a3d");
}

void UniversalDrawer::set_animation_cycle_time(float seconds)
{
    if (m_spot)
        m_spot->set_play_time(seconds);
    if (m_a3d && seconds > 0)
        soft_check_failed("UniversalDrawer::set_animation_cycle_time for a3d not implemented!!!!!");
}

void UniversalDrawer::set_pos(const math::Point2F& position)
{
    m_pos = position;
    if (m_a3d)
        m_a3d->set_position(position);
    if (m_spot)
        m_spot->set_position_f(position);
}

void UniversalDrawer::set_pos(const math::Point2I& position)
{
    // The float copy is kept in step because draw and bounds use it for a plain image.
    m_pos = math::Point2F(float(position.x), float(position.y));
    if (m_a3d)
        m_a3d->set_position(m_pos);
    if (m_spot)
        m_spot->set_position(position);
}

void UniversalDrawer::set_color(const fw::Color& colour)
{
    // Kept even when nothing else takes it, since draw applies it to a plain image.
    m_color = colour;
    if (m_a3d)
        m_a3d->set_color(colour);
    if (m_spot)
        m_spot->set_color(colour);
}

void UniversalDrawer::set_draw_mode(int mode)
{
    m_force_draw_mode = mode;
    if (m_spot) {
        // A spot can only be additive or not, so any other forced mode is reported and then drawn
        // as not additive. A negative mode means that none is forced.
        if (!(mode < 0 || mode == fw::DRAWMODE_NORMAL || mode == fw::DRAWMODE_ADDITIVE))
            soft_check_failed("m_force_draw_mode < 0 || m_force_draw_mode == Graphics::DRAWMODE_NORMAL || "
                              "m_force_draw_mode == Graphics::DRAWMODE_ADDITIVE");
        m_spot->set_additive(mode == fw::DRAWMODE_ADDITIVE);
    }
    if (m_a3d)
        m_a3d->set_draw_mode(mode);
}

void UniversalDrawer::play()
{
    m_visible = true;
    if (m_spot) {
        // Only a spot is rewound here; an a3d animation goes on from its current time, which
        // stop() sets back to 0.
        m_spot->set_time(0);
        m_spot->play();
    }
}

void UniversalDrawer::stop()
{
    m_visible = false;
    if (m_spot)
        m_spot->stop();
    if (m_a3d)
        m_a3d->set_time(0);
}

void UniversalDrawer::update(float seconds)
{
    ProfileScope scope("UniversalDrawer::update()");
    // Time stands still while the drawer is stopped, for spots and a3d animations alike.
    if (!m_visible)
        return;
    if (m_a3d)
        m_a3d->update(seconds);
    if (m_spot)
        m_spot->update(seconds);
}

void UniversalDrawer::draw(fw::Graphics& g) const
{
    ProfileScope scope("UniversalDrawer::draw()");
    if (!m_visible)
        return;
    // A spot replaces the plain image here; its colour and additive mode were handed over earlier,
    // so the context is not touched for it.
    if (m_spot) {
        m_spot->draw(g);
    } else if (m_image) {
        // The context belongs to the caller, so its draw mode is put back after a forced one.
        const int32_t old_mode = g.GetDrawMode();
        if (m_force_draw_mode >= 0)
            g.SetDrawMode(m_force_draw_mode);
        {
            ColorKept kept(g);
            if (m_color != fw::Color::White) {
                g.SetColor(m_color);
                g.SetColorizeImages(true);
            }
            // The context takes float positions: whole ones land on pixels exactly.
            g.DrawImage(m_image.get(), m_pos.x, m_pos.y);
        }
        g.SetDrawMode(old_mode);
    }
    if (m_a3d)
        m_a3d->render(g);
}

bool UniversalDrawer::is_playing() const
{
    if (m_spot)
        return m_spot->is_playing();
    if (m_a3d)
        return m_visible && !(m_a3d->time() > m_a3d->play_time());
    // Without a spot or an a3d animation, playing means no more than not being stopped.
    return m_visible;
}

float UniversalDrawer::time() const
{
    // The spot reports milliseconds although set_time takes seconds: 1500 becomes 1.5.
    if (m_spot)
        return float(m_spot->time_ms()) / 1000.0f;
    if (m_a3d)
        return m_a3d->time();
    return 0;
}

void UniversalDrawer::set_time(float seconds)
{
    if (m_spot)
        m_spot->set_time(seconds);
    if (m_a3d)
        m_a3d->set_time(seconds);
}

float UniversalDrawer::duration() const
{
    if (m_spot)
        return float(m_spot->play_time_ms()) / 1000.0f;
    if (m_a3d)
        return m_a3d->play_time();
    // A plain image has no length, so 0 here does not mean that it has ended.
    return 0;
}

bool UniversalDrawer::is_looped() const
{
    if (m_spot)
        return m_spot->is_looped() || (m_a3d && m_a3d->is_cyclic());
    if (m_a3d)
        return m_a3d->is_cyclic();
    // A still image shows for ever.
    return m_image != nullptr;
}

math::RectF UniversalDrawer::bounds() const
{
    if (m_spot)
        return m_spot->bounds();
    if (m_a3d) {
        const auto box = m_a3d->out_box();
        return {box[0], box[1], box[2], box[3]};
    }
    // An image of 64 by 32 at (10, 20) gives the edges 10, 20, 74 and 52.
    if (m_image)
        return {m_pos.x, m_pos.y, m_pos.x + float(m_image->GetWidth()), m_pos.y + float(m_image->GetHeight())};
    return {};
}

} // namespace korvo::game::gui
