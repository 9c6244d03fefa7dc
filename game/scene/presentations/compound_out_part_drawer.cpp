/*
 * Shows one part of a compound object either as a prepared picture or as an a3d animation; the
 * constructor settles which by trying the picture first. A three-state machine drives both update
 * and draw: shown presents the part, waiting draws nothing, and appearing hands the work to a
 * fade-in that gives way to shown once it finishes. Animated parts never enter appearing. Two
 * position helpers turn the object's position into the part's place under its mirrors, and
 * drawing, hit tests and the fade all go through them, so they agree on where the part is.
 */
#include "game/scene/presentations/compound_out_part_drawer.h"

#include <cmath>

#include "data_access/config.h"
#include "engine/a3d/animation_render.h"
#include "engine/gui/skin.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/images_cache.h"
#include "game/gui/level_points.h"
#include "game/gui/pixel_visibility.h"
#include "game/lib/image_pixels.h"
#include "game/logic/level/position.h"
#include "game/scene/effects/take_obj_effects.h"
#include "game/scene/game_interface.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/perspective_drawer.h"
#include "game/scene/stars/contour_paths.h"
#include "game/scene/stars/star_effects.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

namespace korvo::game::scene {

namespace {

korvo::LogChannel log_compound_out_part_drawer("Game.CompoundOutPartDrawer", korvo::log_kind_info);

// The skin is read anew for each fade. Without a common skin the struct's own defaults stand; with
// one they are handed to the lookup as its fallback values.
AppearanceParams appearance_params()
{
    AppearanceParams params;
    if (const engine::Skin* skin = engine::common_skin()) {
        const std::string node = std::string(CompoundOutPartDrawer::skin_node) + "/appearance_by_alpha_params";
        params.alpha_dst = skin->float_value(node, "alpha_dst", params.alpha_dst);
        params.alpha_speed = skin->float_value(node, "alpha_speed", params.alpha_speed);
    }
    return params;
}

} // namespace

// The shift is scaled once, here: a shift of (10, 4) at scale 2 is kept as (20, 8), so the
// position helpers must not scale it again. The box itself is kept for its mirrors.
CompoundOutPartDrawer::CompoundOutPartDrawer(const logic::presentation_data::CompoundPart& part,
                                             const logic::ObjBox& params, gui::ImagesCache* cache)
    : m_shift(part.shift * params.scale()), m_params(params)
{
    if (params.angle() != 0.f)
        soft_check_failed("params.angle() == 0");
    const std::string path = obj_file_path(part.file_name);
    // Loads when the caller gives no cache. It ends with the constructor, while the shared
    // pointers taken from it keep the picture or animation alive.
    gui::ImagesCache own;
    gui::ImagesCache& images = cache ? *cache : own;
    if (std::shared_ptr<fw::Image> loaded = images.load_image(path, lib::no_check)) {
        if (soft_check(loaded->as_memory_image() != nullptr, "memory_image")) {
            // The loaded image is shared with every other user of the cache: the mirror
            // and the scale go into a copy, never into the image itself.
            logic::ObjBox mirrors;
            // Only the mirrors are carried into this box: the scale is applied by the separate
            // scaled_picture call, and passing it here as well would mix the two steps.
            mirrors.mirror_x = params.mirror_x;
            mirrors.mirror_y = params.mirror_y;
            const std::shared_ptr<fw::Image> fitted =
                scaled_picture(adjusted_image(loaded, mirrors, true), params.scale());
            // The aliasing constructor points at the memory image while sharing ownership of the
            // whole fitted picture; the bare pointer alone would keep nothing alive.
            m_image = std::shared_ptr<fw::MemoryImage>(fitted, fitted->as_memory_image());
        }
        // A loaded picture settles the kind: the animation is looked for only when there is none,
        // so a part never holds both.
        return;
    }
    if (std::shared_ptr<engine::a3d::Animation> animation = images.load_a3d(path, lib::no_check)) {
        m_animation_drawer = std::make_shared<engine::a3d::AnimationRender>();
        m_animation_drawer->set_animation(std::move(animation));
        // Unlike a picture, which has its mirrors copied into the pixels, an animation is mirrored
        // by its renderer.
        m_animation_drawer->set_mirrored(params.mirror_x);
        if (params.scale() != 1.f)
            soft_check_failed("an animated part is drawn unscaled: params.scale() == 1");
        if (params.mirror_y)
            soft_check_failed("!params.reflection_ver");
        return;
    }
    soft_check_failed("Не найдена ни картинка, ни a3d с file_path = ", path);
}

CompoundOutPartDrawer::~CompoundOutPartDrawer() = default;
// Declaring the moves removes the copies, so two drawers never share one renderer or fade;
// noexcept lets a vector of parts move them when it grows.
CompoundOutPartDrawer::CompoundOutPartDrawer(CompoundOutPartDrawer&&) noexcept = default;
CompoundOutPartDrawer& CompoundOutPartDrawer::operator=(CompoundOutPartDrawer&&) noexcept = default;

// An animation's time advances only while the part is shown; a waiting part stands still.
void CompoundOutPartDrawer::update(float dt)
{
    switch (m_state) {
    case shown:
        if (m_animation_drawer)
            m_animation_drawer->update(dt);
        break;
    case appearing:
        // Without a fade object the part falls back to shown, since nothing else here would ever
        // end the appearing state.
        if (!soft_check(bool(m_appearance_drawer), "m_appearance_drawer")) {
            m_state = shown;
            break;
        }
        m_appearance_drawer->update(dt);
        if (m_appearance_drawer->finished()) {
            m_appearance_drawer.reset();
            m_state = shown;
        }
        break;
    case waiting:
        break;
    }
}

void CompoundOutPartDrawer::draw(fw::Graphics& g, const math::Point2F& position, bool snap)
{
    switch (m_state) {
    case shown:
        if (m_image)
            gui::draw_image_snapped(g, m_image.get(), image_pos(position), snap);
        if (m_animation_drawer) {
            // The renderer holds a position of its own, so it is given the current one before each
            // render.
            m_animation_drawer->set_position(animation_pos(position));
            m_animation_drawer->render(g);
        }
        break;
    case appearing:
        if (soft_check(bool(m_appearance_drawer), "m_appearance_drawer")) {
            math::Point2F at = image_pos(position);
            // The fade takes a ready point, so the snapping is done here: (10.7, 5.2) becomes (10,
            // 5).
            if (snap)
                at = {std::trunc(at.x), std::trunc(at.y)};
            m_appearance_drawer->draw(g, at);
        }
        break;
    case waiting:
        break;
    }
}

// A mirror reflects the picture's whole rectangle about the object's position, and the result is
// still a top-left corner. With a shift of 10 and a width of 30 the picture spans 10 to 40;
// mirrored it spans -40 to -10, so the left edge is -30 - 10 = -40. Shift and width are both
// scaled already.
math::Point2F CompoundOutPartDrawer::image_pos(const math::Point2F& position) const
{
    if (!soft_check(bool(m_image), "image()"))
        return {0.f, 0.f};
    math::Point2F d = m_shift;
    if (m_params.mirror_x)
        d.x = -float(m_image->GetWidth()) - m_shift.x;
    if (m_params.mirror_y)
        d.y = -float(m_image->GetHeight()) - m_shift.y;
    return position + d;
}

// An animation is placed by its own origin, not by a corner, so a mirror only flips the shift's
// sign: 10 becomes -10, with no width involved.
math::Point2F CompoundOutPartDrawer::animation_pos(const math::Point2F& position) const
{
    return {position.x + (m_params.mirror_x ? -m_shift.x : m_shift.x),
            position.y + (m_params.mirror_y ? -m_shift.y : m_shift.y)};
}

math::RectF CompoundOutPartDrawer::rect(const math::Point2F& position) const
{
    if (m_image) {
        const math::Point2F q = image_pos(position);
        return {q.x, q.y, q.x + float(m_image->GetWidth()), q.y + float(m_image->GetHeight())};
    }
    if (m_animation_drawer) {
        const auto box = m_animation_drawer->out_box();
        return {box[0], box[1], box[2], box[3]};
    }
    soft_check_failed("m_image || m_animation_drawer");
    return {0.f, 0.f, 0.f, 0.f};
}

int CompoundOutPartDrawer::pixel_alpha(const math::Point2F& position, const math::Point2F& point) const
{
    if (m_image) {
        const math::Point2F t = point - image_pos(position);
        // Floor, not truncation: the column and row just left of and above the picture
        // would otherwise answer for its first ones.
        const float x = std::floor(t.x), y = std::floor(t.y);
        // Must come before the casts: converting a negative float to unsigned is undefined.
        if (x < 0.f || y < 0.f)
            return 0;
        return lib::pixel_value(*m_image, unsigned(x), unsigned(y), lib::pixel_alpha);
    }
    if (m_animation_drawer) {
        // The hit test borrows the renderer that draws the part, so the position it had is put
        // back afterwards.
        const math::Point2F before = m_animation_drawer->position();
        m_animation_drawer->set_position(animation_pos(position));
        const int a = gui::pixel_visibility(*m_animation_drawer, point);
        m_animation_drawer->set_position(before);
        return a;
    }
    soft_check_failed("m_image || m_animation_drawer");
    return 0;
}

float CompoundOutPartDrawer::animation_play_time() const
{
    return m_animation_drawer && m_animation_drawer->has_animation() ? m_animation_drawer->play_time() : 0.f;
}

float CompoundOutPartDrawer::animation_time() const { return m_animation_drawer ? m_animation_drawer->time() : 0.f; }

void CompoundOutPartDrawer::start(GameInterface& desktop, const logic::Position& position)
{
    if (m_animation_drawer) {
        // An animated part needs no fade: it is rewound and visible at once.
        m_animation_drawer->set_time(0.f);
        m_state = shown;
        return;
    }
    if (!soft_check(bool(m_image), "image()")) {
        // With nothing to fade in, the part still leaves the waiting state, so it is not held
        // there for good.
        m_state = shown;
        return;
    }
    m_state = appearing;
    m_appearance_drawer = std::make_shared<AppearanceByAlpha>(m_image, appearance_params());
    const ContourScanRect whole{0, 0, m_image->GetWidth(), m_image->GetHeight(), {0.f, 0.f}};
    // The stars get one point, worked out now from the object's place in the level, whereas the
    // fade is given a position at every draw.
    const math::Point2F at = image_pos(gui::to_level_point_of(desktop.game(), position));
    desktop.add_renderer(create_contour_stars_effect(desktop, position.plane, position.level() + 1, *m_image, whole,
                                                     m_params, at,
                                                     std::string(skin_node) + "/effect_contour_stars_params"));
}

} // namespace korvo::game::scene
