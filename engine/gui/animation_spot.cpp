/*
 * Turns elapsed time into a frame of an animation and draws that frame. Updates move a millisecond
 * clock, the clock divided by the frame duration gives the index, and refresh_frame caches the
 * index and its source rectangle for drawing and bounds. The frame duration depends on both the
 * play time and the number of frames, so it is worked out again when either is set. Position,
 * rotation, scale and mirror meet in one base transform, which bounds and the non-plain drawing
 * paths share.
 */
#include "engine/gui/animation_spot.h"

#include "framework/graphics.h"
#include "k/exception.h"
#include "k/profiler.h"
#include "engine/gui/animation_data.h"
#include "engine/gui/skin.h"
#include "engine/properties/property_holders.h"
#include "engine/properties/property_registry.h"
#include "engine/properties/property_tree.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace korvo::engine {

namespace {

// Each value is rounded on its own: 0.0166 s is 16.6 and gives 17 ms, while a step of 0.0004 s
// gives 0 and does not move the clock.
int to_ms(float seconds) { return int(seconds * 1000.0f + 0.5f); }

constexpr int fallback_frame_duration_ms = 100;

} // namespace

AnimationSpot::~AnimationSpot() = default;

void AnimationSpot::set_animation(const std::shared_ptr<fw::Image>& image)
{
    std::shared_ptr<AnimationData> frames;
    if (image) {
        if (Skin* s = skin() ? skin() : common_skin())
            frames = s->frame_animation(image);
        else
            frames = std::make_shared<AnimationRegularData>(*image);
    }
    set_animation(image, std::move(frames));
}

void AnimationSpot::set_animation(const std::shared_ptr<fw::Image>& image, std::shared_ptr<AnimationData> frames)
{
    m_image = image;
    m_frames = image ? std::move(frames) : nullptr;
    // Index 0 of the new frames must not look like an index 0 already shown, or refresh_frame
    // would keep the old rectangle.
    m_current = -1;
    m_frame_rect = fw::Rect{};
    // A play time set before the frames were known is timed by these frames.
    update_frame_duration();
    if (frame_count() > 0) {
        const FrameSize& size = m_frames->frame_size();
        set_dimensions({size.width, size.height});
    }
    if (is_playing())
        refresh_frame();
}

void AnimationSpot::update_frame_duration()
{
    const int count = frame_count();
    // 1000 ms over 3 frames gives 333 ms. A play time of 0, or one that rounds to 0 such as 4 ms
    // over 10 frames, gets the fallback, so current_frame has a divisor.
    m_frame_duration = count > 0 ? int(double(m_play_time) / count + 0.5) : fallback_frame_duration_ms;
    if (m_frame_duration == 0)
        m_frame_duration = fallback_frame_duration_ms;
}

void AnimationSpot::set_play_time(float seconds)
{
    m_play_time = to_ms(seconds);
    update_frame_duration();
}

void AnimationSpot::set_time(float seconds)
{
    m_time = to_ms(seconds);
    refresh_frame();
    // A zero step applies the end rule at once: while playing forward, a time past the play time
    // wraps or stops here, not at the next update.
    on_update(0.0f);
}

void AnimationSpot::play()
{
    if (!m_image)
        return;
    m_time = 0;
    refresh_frame();
    on_update(0.0f);
    m_playing = true;
    m_stopped = false;
    m_paused = false;
}

void AnimationSpot::stop()
{
    // Cleared before the zero step below, so that on_update returns at once and cannot come back
    // into stop.
    m_playing = false;
    m_stopped = true;
    m_time = 0;
    refresh_frame();
    on_update(0.0f);
}

void AnimationSpot::set_alpha(float alpha)
{
    m_color.m_alpha = std::clamp(int(alpha * 255.0f + 0.5f), 0, 255);
}

void AnimationSpot::set_transform(const korvo::math::Matrix4& m)
{
    m_transform = m;
    m_transform_is_identity = m == korvo::math::Matrix4::identity();
}

void AnimationSpot::set_position_f(const korvo::math::Point2F& p)
{
    // The conversion cuts toward zero and the fraction keeps the sign: -2.5 is stored as -2 and
    // -0.5, which position_f adds up again.
    set_position({int(p.x), int(p.y)});
    m_fraction_x = p.x - float(int(p.x));
    m_fraction_y = p.y - float(int(p.y));
}

korvo::math::Point2F AnimationSpot::position_f() const
{
    return {float(position().x) + m_fraction_x, float(position().y) + m_fraction_y};
}

void AnimationSpot::on_position_changed()
{
    m_fraction_x = 0.0f;
    m_fraction_y = 0.0f;
}

int AnimationSpot::frame_count() const { return m_frames ? m_frames->frame_count() : 0; }

int AnimationSpot::current_frame() const
{
    if (m_frame_duration == 0)
        return 0;
    // The cap is needed because the end time is a valid time and the duration is rounded: at 1000
    // ms with 333 ms frames the division gives 3, and index 2 is shown. Without frames the result
    // is -1, which refresh_frame rejects.
    return std::min(m_time / m_frame_duration, frame_count() - 1);
}

bool AnimationSpot::refresh_frame()
{
    const int index = current_frame();
    if (frame_count() == 0 || index < 0 || index == m_current)
        return false;
    m_current = index;
    const AnimationFrame& f = m_frames->frame(unsigned(index));
    m_frame_rect = fw::Rect{f.left, f.top, f.right - f.left, f.bottom - f.top};
    return true;
}

BasicSpot::Point AnimationSpot::frame_offset() const
{
    if (m_current < 0 || m_current >= frame_count())
        return {0, 0};
    const AnimationFrame& f = m_frames->frame(unsigned(m_current));
    if (!m_mirror)
        return {f.x, f.y};
    // Measures from the other edge of the full frame: with a width of 100, an offset of 10 and a
    // rectangle 30 wide, the mirrored offset is 100 - 10 - 30 = 60.
    return {m_frames->frame_size().width - f.x - (f.right - f.left), f.y};
}

korvo::math::Matrix4 AnimationSpot::base_transform() const
{
    using korvo::math::Matrix3;
    using korvo::math::Matrix4;
    using korvo::math::Vector3F;
    float half_w = 0, half_h = 0, offset_x = 0, offset_y = 0;
    if (m_frames) {
        half_w = float(m_frames->frame_size().width) * 0.5f;
        half_h = float(m_frames->frame_size().height) * 0.5f;
        if (m_current >= 0 && m_current < frame_count()) {
            offset_x = float(m_frames->frame(unsigned(m_current)).x);
            offset_y = float(m_frames->frame(unsigned(m_current)).y);
        }
    }
    // Puts the centre of the full frame at the origin, so that mirror, scale and rotation work
    // about it and not about the trimmed rectangle. A mirrored rectangle from 10 to 40 in a frame
    // 100 wide goes to -40..-10, then 10..40, then 60..90, which agrees with frame_offset.
    Matrix4 m = Matrix4::translation(Vector3F(offset_x - half_w, offset_y - half_h, 0.0f));
    m.scale(korvo::math::Vector4F(m_mirror ? -m_scale : m_scale, m_scale, m_scale, 1.0f));
    m *= Matrix3::rotation(Vector3F(0.0f, 0.0f, -1.0f), m_rotation);
    const korvo::math::Point2F at = position_f();
    m *= Matrix4::translation(Vector3F(at.x + half_w, at.y + half_h, 0.0f));
    return m;
}

korvo::math::RectF AnimationSpot::bounds() const
{
    if (frame_count() == 0 || m_current < 0 || m_current >= frame_count())
        return {};
    const korvo::math::Matrix4 m = base_transform() * m_transform;
    const float w = float(m_frame_rect.width), h = float(m_frame_rect.height);
    const korvo::math::Vector3F corners[4] = {{0, 0, 0}, {w, 0, 0}, {0, h, 0}, {w, h, 0}};
    korvo::math::RectF r;
    for (int i = 0; i < 4; ++i) {
        const korvo::math::Vector3F p = corners[i] * m;
        // The first corner starts the box, since one started at zero would take in the origin as
        // well.
        if (i == 0) {
            r = {p.x, p.y, p.x, p.y};
            continue;
        }
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    return r;
}

bool AnimationSpot::on_update(float seconds)
{
    if (!m_image || !m_playing || m_paused)
        return false;
    const int step = to_ms(seconds);
    if (m_direction == forward) {
        m_time += step;
        if (m_time > m_play_time) {
            if (!m_loop) {
                // Shows the frame of the end time. That time is not past the play time, so the
                // on_update inside set_time does not end the run again; stop then goes back to the
                // first frame.
                set_time(float(m_play_time) / 1000.0f);
                stop();
                return true;
            }
            m_time = 0; // the overshoot is dropped
        }
    } else if (m_direction == backward) {
        m_time -= step;
        if (m_time < 0) {
            if (!m_loop) {
                set_time(0.0f);
                stop();
                return true;
            }
            m_time = m_play_time;
        }
    } else {
        throw korvo::Exception("NOT IMPLEMENTED");
    }
    return refresh_frame();
}

void AnimationSpot::on_draw(fw::Graphics& g)
{
    korvo::ProfileScope scope("AnimationSpot::on_draw()");
    // A paused spot is still drawn, since pausing leaves m_playing set.
    if (!m_image || !(m_playing || (m_stopped && !m_hide_when_stopped)))
        return;
    fw::Image* image = m_image.get();
    const int32_t old_mode = g.GetDrawMode();
    if (m_additive)
        g.SetDrawMode(fw::DRAWMODE_ADDITIVE);
    const SpotTint tint(g, m_color);
    if (!m_transform_is_identity) {
        const korvo::math::Matrix4 m = base_transform() * m_transform;
        fw::Matrix4x4 flat;
        std::copy_n(m.data(), 16, flat.data());
        g.DrawImageMatrix(image, flat, m_frame_rect);
    } else if (m_rotation != 0.0f || m_scale != 1.0f || m_fraction_x != 0.0f || m_fraction_y != 0.0f) {
        // This call takes the rectangle's centre, which in a trimmed frame differs from the centre
        // of rotation, so the base transform tells where it ends up.
        const korvo::math::Vector3F centre =
            korvo::math::Vector3F(float(m_frame_rect.width) * 0.5f, float(m_frame_rect.height) * 0.5f, 0.0f) *
            base_transform();
        g.DrawImageTransformed(image, m_frame_rect, m_mirror ? -m_scale : m_scale, m_scale, m_rotation, centre.x,
                               centre.y);
    } else {
        const Point at = position() + frame_offset();
        if (m_mirror)
            g.DrawImageMirror(image, float(at.x), float(at.y), m_frame_rect);
        else
            g.DrawImage(image, float(at.x), float(at.y), m_frame_rect);
    }
    if (m_additive)
        g.SetDrawMode(old_mode);
}

void AnimationSpot::copy_settings(const AnimationSpot& other)
{
    // Cleared first, so set_animation below sees a spot that is not playing and does not pick a
    // frame.
    m_playing = m_stopped = m_paused = false;
    m_time = 0;
    m_play_time = 0;
    if (other.m_image) {
        set_animation(other.m_image, other.m_frames);
        set_play_time(float(other.m_play_time) / 1000.0f);
    }
    m_loop = other.m_loop;
    if (other.m_additive)
        m_additive = true;
    set_alpha(float(other.m_color.m_alpha) / 255.0f);
    m_hide_when_stopped = other.m_hide_when_stopped;
    m_direction = other.m_direction;
    // Comes after set_animation, which sets the frame size as dimensions, so the other's own
    // dimensions win.
    set_dimensions(other.dimensions());
    set_position_f(other.position_f());
    m_rotation = other.m_rotation;
    m_scale = other.m_scale;
    set_transform(other.m_transform);
}

std::unique_ptr<AnimationSpot> AnimationSpot::clone() const
{
    // Makes a plain AnimationSpot; a derived class has to override this to keep its type.
    auto spot = std::make_unique<AnimationSpot>();
    spot->copy_settings(*this);
    return spot;
}

void AnimationSpot::load_from_properties(const std::string& node)
{
    if (Skin* s = skin())
        set_animation(s->image_by_node(node));
    // Each value comes through the skin that has it (the language skin first), else
    // from the common manager when it holds it; a value found nowhere keeps its
    // default and nothing is written. A holder of its own would create the defaults
    // in a manager that lacks the node, and the skin's next look at the node would
    // meet those in place of its file's values.
    const auto stored = [&](const char* attr) -> std::optional<std::string> {
        for (const Skin* s : {skin(), common_skin()})
            if (s && s->value_exist(node, attr))
                return s->string(node, attr, "");
        if (const auto* manager = common_property_manager())
            if (const auto* group = manager->properties(node))
                if (const auto* p = group->property(attr))
                    return p->value();
        return std::nullopt;
    };
    korvo::math::Point2<int> at{0, 0};
    if (const auto text = stored("position"))
        korvo::properties::parse_point(*text, at);
    set_position(at);
    const auto play_time = stored("play_time");
    // A missing play time counts as 0, which leads to the fallback frame duration.
    set_play_time(play_time ? float(std::atof(play_time->c_str())) : 0.0f);
    m_loop = stored("loop").value_or("false") == "true";
    if (stored("additive").value_or("false") == "true")
        m_additive = true;
}

} // namespace korvo::engine
