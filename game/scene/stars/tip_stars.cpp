/*
 * Turns the outline of a picture into one burst of stars and keeps that burst in step with a place
 * in the level. The two create functions obtain a picture and a starting position, build_tip_stars
 * makes the stars from them, and TipStarsByContourRenderer owns the result. The renderer remembers
 * the anchor of the previous update and shifts its stars by the difference, so the anchor has to
 * be taken once at construction. A burst follows either an object or a fixed point, and
 * m_for_object decides which fields count.
 */
#include "game/scene/stars/tip_stars.h"

#include "data_access/config.h"
#include "engine/gui/skin.h"
#include "game/gui/images_cache.h"
#include "game/gui/level_points.h"
#include "game/logic/level/position.h"
#include "game/logic/objects/material_obj.h"
#include "game/scene/game_interface.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/obj_shape.h"
#include "game/scene/stars/contour_paths.h"
#include "game/scene/stars/spot_renderer.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"
#include "k/random.h"

namespace korvo::game::scene {
namespace {

constexpr float two_pi = 6.2831855f;
constexpr const char* start_sound = "data/sound/game/Tip/stars_by_contour/start";

engine::ConfigValueReadOnly<float> cfg_stars_interval("effect_tip/@stars_interval", 1.0f);
engine::ConfigValueReadOnly<float> cfg_star_life_time("effect_tip/@star_life_time", 1.0f);
engine::ConfigValueReadOnly<unsigned> cfg_stars_num_max("effect_tip/@stars_num_max", 200u);
// Registered so that the configuration knows them; a burst's stars fly by their distance
// from the middle instead.
engine::ConfigValueReadOnly<float> cfg_star_speed("effect_tip/@star_speed", 50.0f);
engine::ConfigValueReadOnly<float> cfg_speed_dispersion("effect_tip/@speed_dispersion", 0.4f);

std::shared_ptr<fw::Image> star_picture()
{
    // Without a skin the picture is null, and build_tip_stars passes it on to the stars as it is.
    const engine::Skin* skin = engine::skin();
    return skin ? skin->image_no_throw("effect_tip_star") : nullptr;
}

} // namespace

bool tip_target_alive(const std::weak_ptr<ObjRenderer>& target)
{
    // The lock keeps the renderer alive between the two tests, so it cannot vanish before its
    // object is asked for. The loupe and the bursts share this check.
    const auto renderer = target.lock();
    return renderer && !renderer->obj().expired();
}

// The configuration is read for each new burst; stars already flying keep the life they were made
// with.
TipStarsSettings tip_stars_settings()
{
    TipStarsSettings settings;
    settings.stars_interval = cfg_stars_interval.get();
    settings.star_life_time = cfg_star_life_time.get();
    settings.stars_num_max = cfg_stars_num_max.get();
    return settings;
}

StarEntries build_tip_stars(const fw::MemoryImage& image, float contour_k, const math::Point2F& pos,
                            const std::shared_ptr<fw::Image>& picture, const TipStarsSettings& settings)
{
    const ContourPaths paths = build_contour_paths(image, contour_k);
    // The middle and the outline points are in the picture's own pixels; pos comes in only for the
    // stars' starting positions.
    const math::Point2F middle{static_cast<float>(image.GetWidth()) / 2.f, static_cast<float>(image.GetHeight()) / 2.f};
    const float life = settings.star_life_time;
    // A life of 0 would make every star infinitely fast; such a star lives no time and
    // is dropped at the first update anyway, so it does not move at all.
    const float per_life = life > 0.f ? 0.75f / life : 0.f;
    StarEntries entries;
    place_along_contours(
        paths, static_cast<int>(settings.stars_num_max), settings.stars_interval, [&](std::size_t i, float d) {
            // The index i picks an outline and d is the distance along it at which the star
            // stands.
            const math::Point2F p = paths.point_at(i, d);
            SpotRenderer::Motion motion;
            // Subtracting the origin turns the point into a vector, which can then be added to
            // pos.
            motion.position = pos + (p - math::Point2F{0.f, 0.f});
            // A star farther from the middle flies faster, so the outline grows in proportion.
            // With a life of 2, per_life is 0.375, and a point 40 to the right of the middle gets
            // a velocity of 15 to the right.
            motion.velocity = (p - middle) * per_life;
            // Maps the random number onto a full circle: half of Random::max gives a turn of pi.
            motion.rotation = static_cast<float>(korvo::rand()) / static_cast<float>(Random::max) * two_pi;
            entries.push_back(
                {0.f, std::make_shared<SpotRenderer>(picture, nullptr, motion, 0.f, life, life, true, 0, 0, false)});
        });
    return entries;
}

// ---- the burst ----

TipStarsByContourRenderer::TipStarsByContourRenderer(GameInterface& desktop, const StarEntries& entries,
                                                     std::weak_ptr<ObjRenderer> target, std::int32_t plane)
    : EffectRendererSimple(desktop, entries, plane, levels_drawing::tip_stars), m_obj_renderer(std::move(target)),
      m_for_object(true)
{
    // anchor() reads m_for_object and m_obj_renderer, so it can run only after the initialisers.
    // Taking it here makes the first update measure from the place where the burst was made.
    m_anchor = anchor();
    gui::play_sound_rand(start_sound);
}

// m_for_object stays false here, so the empty m_obj_renderer is never consulted.
TipStarsByContourRenderer::TipStarsByContourRenderer(GameInterface& desktop, const StarEntries& entries,
                                                     std::int32_t location, std::int32_t plane,
                                                     const math::Point2F& pos)
    : EffectRendererSimple(desktop, entries, plane, levels_drawing::tip_stars), m_location(location),
      m_point_plane(plane), m_pos(pos)
{
    // anchor() needs m_location, m_point_plane and m_pos, which the initialisers have set by now.
    m_anchor = anchor();
    gui::play_sound_rand(start_sound);
}

TipStarsByContourRenderer::~TipStarsByContourRenderer() { m_obj_renderer.reset(); }

bool TipStarsByContourRenderer::expired() const
{
    // The flag is needed because a burst at a point has an empty weak pointer, which always counts
    // as expired. The object itself is not tested: if it goes while its renderer stays, the stars
    // live out their time without following anything.
    if (m_for_object && m_obj_renderer.expired())
        return true;
    return m_entries.empty();
}

math::Point2F TipStarsByContourRenderer::anchor() const
{
    // The stored position is converted afresh on each call, so a change in the level's view shows
    // up as a new result even though the position is fixed.
    if (!m_for_object)
        return gui::to_level_point_of(desktop().game(), logic::Position(m_location, m_point_plane, m_pos, 0, true));
    const auto renderer = m_obj_renderer.lock();
    // The renderer and its object can go separately, so both links are tested before the position
    // is read.
    const auto obj = renderer ? renderer->material_obj().lock() : nullptr;
    if (!soft_check(obj != nullptr, "!m_obj_renderer.expired() && !m_obj_renderer.lock()->obj().expired()"))
        return {0.f, 0.f};
    return gui::to_level_point_of(desktop().game(), obj->position());
}

void TipStarsByContourRenderer::update(float dt)
{
    // The stars fly and age first; the shift below then applies to those that are left.
    update_stars(dt);
    if (m_for_object && !tip_target_alive(m_obj_renderer))
        return; // expired now; no anchor to follow
    const math::Point2F now = anchor();
    // The shift is relative, so it adds to each star's own flight. An anchor that goes from (100,
    // 50) to (90, 50) moves every star by (-10, 0).
    const math::Vector2F delta = now - m_anchor;
    // Stored on every update, so that each movement of the anchor is applied exactly once.
    m_anchor = now;
    if (delta.x == 0.f && delta.y == 0.f)
        return;
    for (StarEntry& entry : m_entries)
        entry.star->move_by(delta);
}

// ---- making bursts ----

std::shared_ptr<TipStarsByContourRenderer>
create_tip_stars_for_obj(GameInterface& desktop, const std::weak_ptr<ObjRenderer>& target, float contour_k)
{
    // The local pointer keeps the renderer alive while its picture, position and plane are read.
    const std::shared_ptr<ObjRenderer> renderer = target.lock();
    if (!soft_check(renderer != nullptr, "!obj_renderer.expired()"))
        return nullptr;
    const std::shared_ptr<fw::MemoryImage> image = snapshot_image(renderer->drawer());
    if (!soft_check(image != nullptr, "obj_image"))
        return nullptr;
    // This is the drawer's position, whereas anchor() uses the object's logic position. The two
    // need not agree, since only changes of the anchor move the stars.
    const math::Point2F pos = scene_pos(renderer->drawer());
    const StarEntries entries = build_tip_stars(*image, contour_k, pos, star_picture(), tip_stars_settings());
    // The burst receives the weak pointer, so it does not prolong the renderer's life.
    return std::make_shared<TipStarsByContourRenderer>(desktop, entries, target, renderer->get_plane());
}

std::shared_ptr<TipStarsByContourRenderer> create_tip_stars(GameInterface& desktop,
                                                            const std::shared_ptr<fw::MemoryImage>& image,
                                                            std::int32_t location, std::int32_t plane,
                                                            const math::Point2F& pos, float contour_k)
{
    if (!soft_check(image != nullptr, "image"))
        return nullptr;
    // Here pos serves twice: the stars are laid out from it, and the renderer keeps it, with the
    // location and the plane, to work out its anchor.
    const StarEntries entries = build_tip_stars(*image, contour_k, pos, star_picture(), tip_stars_settings());
    return std::make_shared<TipStarsByContourRenderer>(desktop, entries, location, plane, pos);
}

void preload_tip_stars_sounds(gui::ImagesCache& cache) { cache.sound_sources(start_sound, false, lib::no_check); }

} // namespace korvo::game::scene
