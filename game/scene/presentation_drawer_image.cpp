/*
 * Draws a presentation from a cached picture, either as a still or through an animation drawer
 * when the picture has several frames. The cache arrives from a prepared record or is obtained in
 * on_update(), and both ways go through install(), which sets up the animation. From then on
 * is_animation() decides which path drawing, bounds and hit tests take. The cache offset links the
 * object's position to the picture's corner. Contours are built on the first request and dropped
 * whenever the cache is replaced, because they are traced from its pixels.
 */
#include "game/scene/presentation_drawer_image.h"

#include <cmath>
#include <cstdlib>

#include "engine/gui/animation_data.h"
#include "engine/gui/skin.h"
#include "framework/graphics.h"
#include "game/gui/pixel_visibility.h"
#include "game/lib/image_pixels.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/level/contour.h"
#include "game/scene/game_interface.h"
#include "game/scene/obj_drawer.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"
#include "k/random.h"

namespace korvo::game::scene {

namespace {

korvo::LogChannel log_presentation_drawer("Game.PresentationDrawer", korvo::log_kind_info);

// The game's own generator (0..32767): the C library's rand() of this platform has a
// far larger range, and a pause drawn with it would never end.
float random_between(float low, float high)
{
    // The ratio runs from 0 to 1, so with bounds 2 and 6 a ratio of 0.25 gives 3. Equal bounds
    // give that same value.
    const float r = float(korvo::rand()) / float(korvo::Random::max);
    return low + r * (high - low);
}

// The outline's look from the common skin; a missing value keeps the built-in one rather
// than stopping the level.
logic::ContourParams contour_params()
{
    logic::ContourParams params;
    const engine::Skin* skin = engine::common_skin();
    if (!skin)
        return params;
    const std::string node = "menu/game/ObjDrawer/contour_params";
    const std::string colour = skin->string(node, "color", "");
    int rgb[3] = {0, 0, 0};
    std::size_t at = 0;
    // Reads up to three numbers separated by semicolons; atoi stops at the separator. For
    // "255;128;0" the reads start at 0, 4 and 8. The <= lets a trailing semicolon put the start on
    // the string's terminator, which reads as 0.
    for (int i = 0; i < 3 && at <= colour.size(); ++i) {
        rgb[i] = std::atoi(colour.c_str() + at);
        const std::size_t semi = colour.find(';', at);
        if (semi == std::string::npos)
            break;
        at = semi + 1;
    }
    // Packs opaque ARGB: 255, 128, 0 becomes 0xFFFF8000. The mask keeps a component from spilling
    // into its neighbour, so 300 wraps to 44.
    params.color = 0xFF000000u | (std::uint32_t(rgb[0] & 255) << 16) | (std::uint32_t(rgb[1] & 255) << 8) |
                   std::uint32_t(rgb[2] & 255);
    params.width = int(skin->float_value(node, "width", float(params.width)));
    params.alpha_0 = int(skin->float_value(node, "alpha0", float(params.alpha_0)));
    params.alpha_1 = int(skin->float_value(node, "alpha1", float(params.alpha_1)));
    params.smooth = true;
    return params;
}

} // namespace

PresentationDrawerImage::PresentationDrawerImage() = default;
PresentationDrawerImage::~PresentationDrawerImage() = default;

// The animation drawer receives an image only in install(), and only for more than one frame, so
// holding one is the test for an animation.
bool PresentationDrawerImage::is_animation() const { return bool(m_animation_drawer.image()); }
float PresentationDrawerImage::play_time() const { return float(m_animation_drawer.play_time_ms()) / 1000.f; }
float PresentationDrawerImage::time() const { return float(m_animation_drawer.time_ms()) / 1000.f; }
// A still picture reports false. A looped animation with pauses also reports true while it waits
// for its next cycle.
bool PresentationDrawerImage::animation_has_played() const
{
    return is_animation() && !m_animation_drawer.is_playing();
}

math::Point2F PresentationDrawerImage::image_position(const math::Point2F& position) const
{
    if (!soft_check(bool(m_image_cache), "m_image_cache"))
        return {0, 0};
    // Puts the junction point on the object's position: position (100, 50) with offset (10, 20)
    // places the picture's top left at (90, 30).
    return position - m_image_cache->offset;
}

// Reads the current parameters and presentation_data, so both must be set before the call. An
// incomplete cache is still stored, which is why users test its fields again.
void PresentationDrawerImage::install(std::shared_ptr<ImageCache> cache)
{
    m_image_cache.reset();
    m_contours_frames.clear();
    m_image_cache = std::move(cache);
    if (!soft_check(m_image_cache && m_image_cache->image && m_image_cache->animation_orig_data && presentation_data,
                    "m_image_cache && m_image_cache->image && m_image_cache->animation_orig_data && presentation_data"))
        return;
    if (m_image_cache->animation_orig_data->frame_count() > 1) {
        soft_check(presentation_data->play_time > 0, "presentation_data->play_time > 0");
        m_animation_drawer.set_animation(m_image_cache->image, m_image_cache->animation_orig_data);
        m_animation_drawer.set_play_time(presentation_data->play_time);
        // The drawer loops by itself only when there is no pause between cycles. With an interval
        // it plays once and on_update() starts the next cycle.
        m_animation_drawer.set_loop(presentation_data->animation_looped &&
                                    presentation_data->animation_cycles_interval == math::Vector2F(0, 0));
        // The picture has to remain on screen during the pause between cycles.
        m_animation_drawer.set_hide_when_stopped(false);
        m_animation_drawer.mirror(params_curr().mirror_x);
        m_animation_drawer.set_scale(params_curr().scale());
        m_animation_drawer.set_rotation(params_curr().angle());
        // The horizontal mirror, scale and angle are handed to the animation drawer above; a
        // vertical mirror is not, so an animated presentation asking for one is reported.
        soft_check(!params_curr().mirror_y, "!params_curr().reflection_ver");
        m_animation_drawer.play();
    }
    m_contours_frames.clear();
}

void PresentationDrawerImage::set_precompute_data(const presentation_drawer::PrecomputeData& data_basic)
{
    // The base call comes first because install() takes mirror, scale and angle from the
    // parameters it stores.
    PresentationDrawer::set_precompute_data(data_basic);
    const auto* data = dynamic_cast<const presentation_drawer::ImagePrecomputeData*>(&data_basic);
    if (!soft_check(data != nullptr, "dynamic_cast<const ImagePrecomputeData*>(&data_basic)"))
        return;
    // A record is expected before a picture has been installed, and with a picture in it. The
    // check reports a breach but does not stop the installation.
    soft_check(!m_image_cache && data->image_cache, "!m_image_cache && data.image_cache");
    install(data->image_cache);
}

void PresentationDrawerImage::on_activated()
{
    if (is_animation())
        m_animation_drawer.play();
}

void PresentationDrawerImage::on_update(GameInterface& game, float dt, gui::ImagesCache* cache)
{
    const bool box_changed = params_curr() != params_prev();
    // A picture that could not be made is not requested again on each update; a changed box is
    // what allows another try. A changed box also replaces a good picture, since the warp depends
    // on it.
    if ((!m_image_cache && !m_picture_missing) || box_changed) {
        m_image_cache.reset();
        m_contours_frames.clear();
        if (soft_check(bool(presentation_data), "presentation_data")) {
            // A look the level prepared for these parameters is taken as it is.
            std::shared_ptr<PresentationImageCache> prepared;
            // The shared pointer returned by find() is a temporary, so the raw pointer stays valid
            // because the table still owns the record. Copying image_cache then gives this drawer
            // its own share.
            if (const presentation_drawer::PrecomputeTable* looks = game.prepared_looks())
                if (const auto* record = dynamic_cast<const presentation_drawer::ImagePrecomputeData*>(
                        looks->find(presentation_id, params_curr()).get()))
                    prepared = record->image_cache;
            install(prepared ? prepared : PerspectiveDrawer::create_image_cache(*presentation_data, params_curr(), cache));
        }
        m_picture_missing = !m_image_cache || !m_image_cache->usable();
    }
    if (is_animation()) {
        if (!m_animation_drawer.is_playing() && presentation_data && presentation_data->animation_looped) {
            // Infinity means that no restart is scheduled. The pause is drawn once and kept: at
            // game time 10 with a drawn pause of 4 the next cycle starts at 14. Drawing it anew on
            // each update would keep moving the start.
            if (std::isinf(m_next_start_time))
                m_next_start_time = game.game_time() + random_between(presentation_data->animation_cycles_interval.x,
                                                                      presentation_data->animation_cycles_interval.y);
            if (game.game_time() >= m_next_start_time) {
                m_animation_drawer.play();
                // Clears the schedule so that the next stop draws a new pause.
                m_next_start_time = std::numeric_limits<float>::infinity();
            }
        }
        m_animation_drawer.update(dt);
    }
    if (presentation_data && !presentation_data->synchronize_animation_frames_with_obj.empty()) {
        ObjDrawer* other = game.obj_drawer(presentation_data->synchronize_animation_frames_with_obj);
        auto other_image =
            other ? std::dynamic_pointer_cast<PresentationDrawerImage>(other->presentation_drawer_curr()) : nullptr;
        // The order of the tests matters: an absent partner is skipped silently, while a partner
        // that is not an animation is reported.
        if (other &&
            soft_check(other_image && other_image->is_animation(),
                       "presentation_drawer_image && presentation_drawer_image->is_animation()") &&
            is_animation()) {
            // The time is copied in seconds, not as a frame number, so the two stay in step only
            // if their play times are equal.
            soft_check(m_animation_drawer.play_time_ms() == other_image->m_animation_drawer.play_time_ms(),
                       "m_animation_drawer.play_time() == presentation_drawer_image->m_animation_drawer.play_time()");
            if (other_image->m_animation_drawer.is_playing())
                m_animation_drawer.play();
            else
                m_animation_drawer.stop();
            // Set after play() or stop(), so that the partner's time is the one that stands
            // whatever those calls do to it.
            m_animation_drawer.set_time(other_image->time());
        }
    }
}

void PresentationDrawerImage::draw(fw::Graphics& g, const math::Point2F& position)
{
    if (!presentation_data || !m_image_cache || !m_image_cache->image)
        return;
    const bool additive = presentation_data->additive;
    // The caller's mode is remembered because the additive mode would otherwise carry over to
    // whatever is drawn next.
    const int mode_before = g.draw_mode;
    if (additive)
        g.SetDrawMode(fw::DRAWMODE_ADDITIVE);
    const math::Point2F q = image_position(position);
    if (is_animation()) {
        m_animation_drawer.set_position_f(q);
        m_animation_drawer.draw(g);
    } else {
        // Additive stills are not expected; one is reported and drawn all the same.
        soft_check(!additive, "!presentation_data->additive");
        g.DrawImage(m_image_cache->image.get(), q.x, q.y);
    }
    if (additive)
        g.SetDrawMode(mode_before);
}

math::RectF PresentationDrawerImage::rect(const math::Point2F& position)
{
    if (!presentation_data || !m_image_cache || !m_image_cache->image)
        return {};
    const math::Point2F q = image_position(position);
    if (is_animation()) {
        // The bounds depend on the drawer's position, so it is moved for the question and put
        // back, leaving the query without a lasting effect.
        const math::Point2F before = m_animation_drawer.position_f();
        m_animation_drawer.set_position_f(q);
        const math::RectF r = m_animation_drawer.bounds();
        m_animation_drawer.set_position_f(before);
        return r;
    }
    // Left, top, right, bottom: a 64 by 32 picture at (90, 30) gives (90, 30, 154, 62).
    return {q.x, q.y, q.x + float(m_image_cache->image->GetWidth()), q.y + float(m_image_cache->image->GetHeight())};
}

int PresentationDrawerImage::pixel_alpha(const math::Point2F& relative)
{
    if (is_animation()) {
        const math::Point2F before = m_animation_drawer.position_f();
        m_animation_drawer.set_position_f({0, 0});
        const int v = gui::pixel_visibility(m_animation_drawer, relative);
        m_animation_drawer.set_position_f(before);
        return v;
    }
    if (!soft_check(m_image_cache && m_image_cache->image && presentation_data,
                    "m_image_cache && m_image_cache->image && presentation_data"))
        return 0;
    // Undoes image_position(): with offset (10, 20) the relative point (-10, -20) is texel (0, 0).
    const math::Point2F t = relative + m_image_cache->offset;
    // Truncation toward zero would fold the column and row left of and above the image
    // onto its first ones; floor keeps them outside.
    const float tx = std::floor(t.x), ty = std::floor(t.y);
    // Must precede the unsigned conversions below, which cannot represent negative values. A
    // coordinate of -0.5 floors to -1 and counts as outside.
    if (tx < 0 || ty < 0)
        return 0;
    return lib::pixel_value(*m_image_cache->image, unsigned(tx), unsigned(ty),
                            presentation_data->additive ? lib::pixel_brightness : lib::pixel_alpha);
}

math::Point2F PresentationDrawerImage::texel_pos_out(const math::Point2F& texel)
{
    if (!soft_check(m_image_cache && m_image_cache->animation_orig_data,
                    "m_image_cache && m_image_cache->animation_orig_data"))
        return {0, 0};
    const auto& size = m_image_cache->animation_orig_data->frame_size();
    const float w = float(size.width), h = float(size.height);
    // The texel becomes a fraction of the frame, with 0 for a frame without width or height to
    // avoid dividing by zero. Texel 16 of 64 is 0.25, and a horizontal mirror turns it into 0.75.
    math::Point2F rel(w > 0 ? texel.x / w : 0, h > 0 ? texel.y / h : 0);
    if (params_curr().mirror_x)
        rel.x = 1 - rel.x;
    if (params_curr().mirror_y)
        rel.y = 1 - rel.y;
    // Uses the cache's own box because its size and pivot were set to the frame, matching the size
    // passed here.
    return m_image_cache->params_out.transform_point(rel, math::Point2F(w, h));
}

void PresentationDrawerImage::build_contours()
{
    m_contours_frames.clear();
    const int frames = is_animation() ? m_animation_drawer.frame_count() : 1;
    // Sized before the image is tested: empty slots make the list non-empty, so draw_contour()
    // does not try to build again on each call when there are no pixels to trace.
    m_contours_frames.resize(std::size_t(std::max(frames, 0)));
    if (!soft_check(m_image_cache && m_image_cache->image, "m_image_cache && m_image_cache->image"))
        return;
    // Tracing needs pixels in memory; for other images the slots stay empty and no contour is
    // drawn.
    fw::MemoryImage* image = m_image_cache->image->as_memory_image();
    if (!image)
        return;
    for (int i = 0; i < frames; ++i) {
        logic::ContourRect r{0, 0, image->GetWidth(), image->GetHeight()};
        if (is_animation()) {
            const engine::AnimationFrame& f = m_image_cache->animation_orig_data->frame(unsigned(i));
            // Limits the tracing to this frame's rectangle in the shared image, so neighbouring
            // frames do not join the outline.
            r = {f.left, f.top, f.right, f.bottom};
        }
        m_contours_frames[std::size_t(i)] =
            logic::create_contour(image, r, params_curr().alpha_factor, contour_params());
    }
}

void PresentationDrawerImage::draw_contour(fw::Graphics& g, const math::Point2F& position)
{
    if (m_contours_frames.empty())
        build_contours();
    const int k = is_animation() ? m_animation_drawer.current_frame() : 0;
    // The unsigned conversion turns a negative frame into a huge number, so one comparison covers
    // both ends of the range.
    if (!soft_check(unsigned(k) < m_contours_frames.size(), "(UInt)frame_index_ < m_contours_frames.size()"))
        return;
    const auto& contour = m_contours_frames[std::size_t(k)];
    if (!contour || !m_image_cache)
        return;
    // Has to equal the width the contours were built with, or the outline would shift against the
    // picture.
    const int w = contour_params().width;
    int ox = 0, oy = 0;
    if (is_animation()) {
        const engine::AnimationFrame& f = m_image_cache->animation_orig_data->frame(unsigned(k));
        // A frame may sit away from the picture's corner, and its contour has to move with it.
        ox = f.x;
        oy = f.y;
    }
    const math::Point2F q = image_position(position);
    const int mode_before = g.draw_mode;
    g.SetDrawMode(fw::DRAWMODE_ADDITIVE);
    // Moves the contour up and left by its border width: with the picture at x 90, a frame offset
    // of 4 and a width of 3 it is drawn at x 91.
    g.DrawImage(contour.get(), q.x + float(ox - w), q.y + float(oy - w));
    g.SetDrawMode(mode_before);
}

} // namespace korvo::game::scene
