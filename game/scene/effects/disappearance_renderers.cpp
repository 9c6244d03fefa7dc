/*
 * Plays the ways a taken object leaves the scene, working from pictures of it and not from the
 * object. The shadow fade is shared by both object effects through fade_shadow. In one, the
 * picture loses alpha while stars move along with it. In the other, an outline appears first, then
 * launch_wipe merges outline and picture and gives the desktop two new renderers, the wipe and its
 * brush, which carry on after the outline's renderer has expired.
 */
#include "game/scene/effects/disappearance_renderers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <ostream>

#include "data_access/config.h"
#include "engine/gui/skin.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/images_cache.h"
#include "game/gui/level_points.h"
#include "game/lib/value_parse.h"
#include "game/logic/level/contour.h"
#include "game/logic/objects/game_action.h"
#include "game/scene/effects/animation_renderers.h"
#include "game/scene/game_interface.h"
#include "game/scene/obj_drawer.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/obj_shape.h"
#include "game/scene/stars/spot_renderer.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

namespace korvo::game::scene {
namespace {

const std::string basic_skin_path = "menu/game/ObjDisappearanceBasicRenderer";
// Alpha units per second on the 0 to 255 scale, so the default empties a full picture in one
// second.
engine::ConfigValueReadOnly<float> cfg_alpha_speed("effect_take_obj/@alpha_speed", 255.0f);

korvo::LogChannel log_brush_disappearance("Tarrowin.DisappearanceByBrushRenderer", korvo::log_kind_info);
korvo::LogChannel log_basic_disappearance("Tarrowin.ObjDisappearanceBasicRenderer", korvo::log_kind_info);
korvo::LogChannel log_brush_contour("Tarrowin.ObjDisappearanceByBrushWithContourRenderer", korvo::log_kind_info);

float shadow_disappearance_time()
{
    const engine::Skin* skin = engine::common_skin();
    const float t = skin ? skin->float_value(basic_skin_path, "shadow_disappearance_time", 1.0f) : 1.0f;
    // A time of 0 or less would divide by nothing: the shadow then goes at once.
    return t;
}

bool whole(float v) { return std::floor(v) == v; }

// The picture over the contour: a plain "over" of straight-alpha pixels, the picture's
// top-left at `at` inside the contour image.
void compose_over(fw::MemoryImage& dst, const fw::MemoryImage& src, math::Point2I at)
{
    // Only the overlap is written: source pixels that fall outside the destination are skipped, so
    // `at` may be negative or reach past an edge.
    for (int y = 0; y < src.GetHeight(); ++y) {
        const int dy = y + at.y;
        if (dy < 0 || dy >= dst.GetHeight())
            continue;
        for (int x = 0; x < src.GetWidth(); ++x) {
            const int dx = x + at.x;
            if (dx < 0 || dx >= dst.GetWidth())
                continue;
            const std::uint32_t s = src.GetPixel(x, y);
            const std::uint32_t d = dst.GetPixel(dx, dy);
            const unsigned sa = s >> 24, da = d >> 24;
            // The source covers its share and the destination fills part of the rest: alphas of
            // 128 and 128 give 128 + 128 * 127 / 255 = 191.
            const unsigned oa = sa + da * (255 - sa) / 255;
            // Both pixels are fully transparent here, and the colour step below would divide by
            // zero.
            if (oa == 0) {
                dst.SetPixel(dx, dy, 0);
                continue;
            }
            std::uint32_t out = oa << 24;
            for (int shift = 0; shift <= 16; shift += 8) {
                const unsigned sc = (s >> shift) & 0xFFu, dc = (d >> shift) & 0xFFu;
                // Each colour is weighted by its alpha and then divided by the joint alpha, as the
                // pixels are not premultiplied. With sa 128, da 255, sc 200 and dc 100, oa is 255
                // and the result is (25600 + 12700) / 255 = 150.
                const unsigned oc = (sc * sa + dc * da * (255 - sa) / 255) / oa;
                out |= std::min(oc, 255u) << shift;
            }
            dst.SetPixel(dx, dy, out);
        }
    }
    dst.BitsChanged();
}

} // namespace

void draw_picture_at(fw::Graphics& g, fw::Image* image, const math::Point2F& at, int alpha)
{
    if (!image)
        return;
    if (whole(at.x) && whole(at.y))
        gui::draw_image_at(g, image, math::Point2I{int(at.x), int(at.y)}, alpha);
    else
        gui::draw_image_at(g, image, at, alpha);
}

// ---- the shadow ----

ObjDisappearanceBasicRenderer::ObjDisappearanceBasicRenderer(GameInterface& desktop, std::int32_t plane,
                                                             std::int32_t level, const ObjDrawer& drawer)
    : EffectRendererBasic(desktop, plane, level), m_shadow_image(drawer.shadow_image())
{
    m_shadow_spot.copy_settings(drawer.shadow_spot());
    m_shadow_spot.play();
    // The fade starts from the shadow's own opacity, not from 1: an alpha of 128 starts near 0.5,
    // so with a fade time of one second it is gone in about half a second.
    m_shadow_alpha = float(m_shadow_spot.alpha()) / 255.f;
}

void ObjDisappearanceBasicRenderer::draw_shadow(fw::Graphics& g)
{
    if (m_shadow_image && m_shadow_alpha > 0.f)
        m_shadow_spot.draw(g);
}

// The time is for a fade from 1 to 0, so with 0.5 seconds a dt of 0.1 takes off 0.2. The alpha
// falls even when there is no shadow image, because expired() waits for it to reach 0.
void ObjDisappearanceBasicRenderer::fade_shadow(float dt)
{
    const float t = shadow_disappearance_time();
    m_shadow_alpha = t > 0.f ? std::max(0.f, m_shadow_alpha - dt / t) : 0.f;
    m_shadow_spot.set_alpha(m_shadow_alpha);
}

// ---- the fade with stars ----

float ObjDisappearanceByContourAndAlphaRenderer::alpha_speed() { return cfg_alpha_speed.get(); }

// The picture is copied from the drawer here, so later draws don't need the drawer. The logic
// position is kept as well, to let the picture follow its level point.
ObjDisappearanceByContourAndAlphaRenderer::ObjDisappearanceByContourAndAlphaRenderer(
    GameInterface& desktop, std::int32_t plane, const ObjDrawer& drawer, const StarEntries& stars,
    const logic::Position& position, std::int32_t level)
    : ObjDisappearanceBasicRenderer(desktop, plane, level, drawer), m_picture(snapshot_image(drawer)),
      m_position(position), m_packets(desktop.packet_sender())
{
    init_stars(stars);
    const math::Point2F origin = scene_pos(drawer);
    // The gap between the picture's corner and the level point is fixed once; update adds it to
    // the point's current place, so the picture moves with the point without a jump at the start.
    m_offset = origin - gui::to_level_point_of(desktop.game(), m_position);
    m_last_pos = origin;
    if (m_packets.linked())
        m_packets.subscribe(logic::game_action_scene_idle_query, [](const logic::GameAction& action) {
            auto* data = action.data<logic::GameActionData_Bool>();
            if (!soft_check(data != nullptr, "data"))
                return;
            data->value = false;
        });
}

void ObjDisappearanceByContourAndAlphaRenderer::update(float dt)
{
    fade_shadow(dt);
    update_stars(dt);
    // A shadow that takes longer than the picture would drive the picture's alpha below
    // 0, which the drawing layer does not define: it stops at 0.
    m_picture_alpha = std::max(0.f, m_picture_alpha - dt * alpha_speed());
    const math::Point2F pos = gui::to_level_point_of(desktop().game(), m_position) + m_offset;
    // The stars keep positions of their own, so they are moved by the step since the last update,
    // not to the picture's position. When the level point stands still the step is zero.
    const math::Vector2F delta = pos - m_last_pos;
    for (StarEntry& entry : m_entries)
        entry.star->move_by(delta);
    m_last_pos = pos;
}

void ObjDisappearanceByContourAndAlphaRenderer::draw(fw::Graphics& g)
{
    draw_stars(g);
    // The picture goes over the stars. The cast drops the fraction, so an alpha below 1 already
    // draws as 0.
    if (m_picture)
        gui::draw_image_at(g, m_picture.get(), m_last_pos, int(m_picture_alpha));
}

// ---- the brush wipe ----

DisappearanceByBrushRenderer::DisappearanceByBrushRenderer(GameInterface& desktop, std::int32_t plane,
                                                           std::int32_t level, std::shared_ptr<fw::MemoryImage> image,
                                                           const math::Point2F& position,
                                                           const std::string& brush_data_path, float duration)
    : BasicGameRenderer(desktop, plane, level), m_position(position)
{
    m_brush.init(std::move(image), image_type_simple, 10);
    m_brush.load_brush_data(brush_data_path);
    // The duration sets how long the recorded path takes to play; expired() then follows the brush
    // effect's own end.
    m_brush.start(BrushEffect::erase, duration);
}

// The effect gives the brush's place relative to the image, so the image's scene position is
// added: (10, 5) in an image at (100, 50) is (110, 55).
math::Point2F DisappearanceByBrushRenderer::brush_pos() const
{
    const math::Point2F p = m_brush.brush_pos();
    return {p.x + m_position.x, p.y + m_position.y};
}

// The picture is drawn at full alpha throughout, since the brush removes it from the image itself.
void DisappearanceByBrushRenderer::draw(fw::Graphics& g) { draw_picture_at(g, m_brush.image().get(), m_position, 255); }

// ---- the outline, then the wipe ----

ObjDisappearanceByBrushWithContourRenderer::ObjDisappearanceByBrushWithContourRenderer(
    GameInterface& desktop, std::int32_t plane, std::int32_t level, const ObjDrawer& drawer,
    const std::string& skin_path, std::shared_ptr<fw::MemoryImage> picture, const math::Point2F& picture_pos)
    : ObjDisappearanceBasicRenderer(desktop, plane, level, drawer), m_skin_path(skin_path),
      m_picture(std::move(picture)), m_picture_pos(picture_pos)
{
    // When the caller gives no picture, the given position is dropped too, so that picture and
    // position come from the same drawer.
    if (!m_picture) {
        m_picture = snapshot_image(drawer);
        m_picture_pos = scene_pos(drawer);
    }
    // With no outline possible the wipe is launched from the constructor. m_contour_appearance
    // stays null, so this renderer counts as expired at once and the wipe goes on alone.
    if (!soft_check(drawer.presentation_drawer_curr() != nullptr && m_picture != nullptr, "obj_drawer_cache")) {
        launch_wipe();
        return;
    }
    AppearanceParams appearance;
    logic::ContourParams contour;
    if (const engine::Skin* skin = engine::common_skin()) {
        const std::string appearance_node = skin_path + "/contour_appearance_params";
        appearance.alpha_dst = skin->float_value(appearance_node, "alpha_dst", 255.f);
        appearance.alpha_speed = skin->float_value(appearance_node, "alpha_speed", 255.f);
        const std::string contour_node = skin_path + "/contour_params";
        contour.width = skin->int_value(contour_node, "width", 3);
        contour.alpha_0 = skin->int_value(contour_node, "alpha_0", 255);
        contour.alpha_1 = skin->int_value(contour_node, "alpha_1", 255);
        contour.smooth = skin->boolean(contour_node, "smooth", true);
        unsigned r = 255, g = 255, b = 255;
        const std::string color = skin->string(contour_node, "color", "255;255;255");
        // The colour changes only when all three numbers are read; otherwise the contour keeps its
        // own default. Values over 255 are cut: "300;128;0" gives 0xFFFF8000.
        if (std::sscanf(color.c_str(), "%u;%u;%u", &r, &g, &b) == 3)
            contour.color = 0xFF000000u | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
    }
    const logic::ContourRect whole_frame{0, 0, m_picture->GetWidth(), m_picture->GetHeight()};
    m_contour = logic::create_contour(m_picture.get(), whole_frame, 0.f, contour);
    if (!m_contour) {
        launch_wipe();
        return;
    }
    m_contour_appearance = std::make_unique<AppearanceByAlpha>(m_contour, appearance);
    // The contour image reaches past the picture by the outline's width on each side, so its
    // corner lies that much up and left: a picture at (100, 50) with width 3 puts it at (97, 47).
    m_contour_pos = {m_picture_pos.x - float(contour.width), m_picture_pos.y - float(contour.width)};
}

// The destructor is defined here because the header only declares AppearanceByAlpha, and
// unique_ptr needs the full type to delete it.
ObjDisappearanceByBrushWithContourRenderer::~ObjDisappearanceByBrushWithContourRenderer() = default;

void ObjDisappearanceByBrushWithContourRenderer::update(float dt)
{
    fade_shadow(dt);
    if (!m_contour_appearance)
        return;
    m_contour_appearance->update(dt);
    if (!m_contour_appearance->finished())
        return;
    // The wipe starts in the update in which the outline is whole; the outline is drawn
    // for one more frame under the wipe's first one, and then this renderer goes.
    if (!m_launched)
        launch_wipe();
    else
        m_contour_appearance.reset();
}

void ObjDisappearanceByBrushWithContourRenderer::draw(fw::Graphics& g)
{
    // The outline is drawn first, at whole pixels, and the picture then covers its middle.
    if (m_contour_appearance)
        m_contour_appearance->draw(g, {std::trunc(m_contour_pos.x), std::trunc(m_contour_pos.y)});
    draw_picture_at(g, m_picture.get(), m_picture_pos, 255);
}

// Called once, either from the constructor, when there is no outline, or from update, when the
// outline is complete. In the first case the bare picture is wiped at its own position.
void ObjDisappearanceByBrushWithContourRenderer::launch_wipe()
{
    m_launched = true;
    std::shared_ptr<fw::MemoryImage> wiped = m_picture;
    math::Point2F at = m_picture_pos;
    if (m_contour_appearance && m_contour) {
        // The merge is done on a copy, because m_contour_appearance was made with m_contour and
        // still draws for one more frame.
        wiped = std::make_shared<fw::MemoryImage>(*m_contour);
        // The picture goes in at the difference of the two corners, which is the outline's width:
        // (100, 50) less (97, 47) is (3, 3).
        compose_over(*wiped, *m_picture,
                     {int(m_picture_pos.x - m_contour_pos.x), int(m_picture_pos.y - m_contour_pos.y)});
        at = m_contour_pos;
    }
    if (!wiped)
        return;
    std::string data_path;
    float playing_time = 1.f;
    math::Vector2I shift{0, 0};
    if (const engine::Skin* skin = engine::common_skin()) {
        data_path = skin->string(m_skin_path, "data_path", "");
        try {
            // Read without a default, so a missing value throws; it is logged and the wipe lasts
            // one second.
            playing_time = skin->float_value(m_skin_path, "playing_time");
        } catch (const std::exception& e) {
            log_brush_contour.entry() << "no playing_time at " << m_skin_path << ": " << e.what() << std::endl;
        }
        const auto [sx, sy] = lib::vector2i_from_string(skin->string(m_skin_path, "brush_shift_from_center", ""));
        shift = {sx, sy};
    }
    // The wipe takes over the image at the corner chosen above, and the brush is given the wipe
    // itself along with its shift. The desktop gets both, so neither depends on this renderer
    // staying alive.
    auto wipe = std::make_shared<DisappearanceByBrushRenderer>(desktop(), plane, level, wiped, at,
                                                               data_path + "/brush_data.dat", playing_time);
    std::shared_ptr<fw::Image> brush_image;
    if (gui::ImagesCache* cache = desktop().images_cache())
        brush_image = cache->load_image(data_path + "/brush", 0);
    auto brush = std::make_shared<BrushRenderer>(desktop(), plane, wipe, brush_image, shift);
    desktop().add_renderer(wipe);
    desktop().add_renderer(brush);
}

} // namespace korvo::game::scene
