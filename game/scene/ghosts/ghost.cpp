/*
 * Moves, scales, fades and draws one wandering picture. set_image() gives it a picture and an area
 * and drops the old path; update() then waits out a rest or calls move(), which has make_path()
 * build a new random path when the last one is used up. Paths are keyed by distance in pixels, so
 * speed times dt is the step along them. Growth, animation and wave advance in update() even
 * during a rest, and draw() shows the state they leave.
 */
#include "game/scene/ghosts/ghost.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <ostream>

#include "data_access/config.h"
#include "engine/gui/animation_data.h"
#include "engine/gui/skin.h"
#include "framework/graphics.h"
#include "game/lib/point_path_mover.h"
#include "game/logic/objects/game_action.h"
#include "game/scene/effects/gui_payloads.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"
#include "k/random.h"

namespace korvo::game::scene {
namespace {

// Held by m_rest_start while the ghost flies: game time never reaches it, so the one test
// m_rest_start <= now tells rest from flight.
constexpr float moving = std::numeric_limits<float>::infinity();
const char* const wave_node = "menu/game/interface/fouls/ghost_big/wave";

engine::ConfigValueReadOnly<float> cfg_disappearing_time("game/@ghost_disappearing_time", 1.0f);

korvo::LogChannel log_ghost("Game.Ghost", korvo::log_kind_error);

// Uniform in [low, high] from the C-style generator, as the game's formulas draw it.
float random_float(float low, float high)
{
    const float r = static_cast<float>(korvo::rand()) / static_cast<float>(Random::max);
    return low + r * (high - low);
}

bool acceleration_3d() { return engine::user_config().get_bool("screen/@acceleration_3d", false); }

} // namespace

Ghost::Ghost(GhostOwner& owner, float grow_time) : m_owner(owner), m_grow_time(grow_time)
{
    // Every path point is left and reached at rest.
    m_path.set_start_tangent({0.f, 0.f});
    m_path.set_end_tangent({0.f, 0.f});
}

void Ghost::set_motion(float speed, float rest_min, float rest_max, unsigned path_points)
{
    m_speed = m_saved_speed = speed;
    m_rest_min = m_saved_rest_min = rest_min;
    m_rest_max = m_saved_rest_max = rest_max;
    m_path_points = path_points;
    m_rest_start = moving;
}

void Ghost::set_speed(float speed)
{
    m_speed = m_saved_speed = speed;
    m_rest_start = moving;
}

void Ghost::set_speed_up(float k)
{
    m_speed_up = k;
    if (k != 0.f) {
        // k = 0.5 flies at 1.5 times the saved speed; starting from the saved value keeps repeated
        // calls from compounding.
        m_speed = (k + 1.f) * m_saved_speed;
        m_rest_min = m_rest_max = 0.f;
    } else {
        m_speed = m_saved_speed;
        m_rest_min = m_saved_rest_min;
        m_rest_max = m_saved_rest_max;
    }
    m_rest_start = moving;
}

math::Dimensions2<float> Ghost::cel_size() const
{
    const auto& frames = m_spot.frames();
    if (!m_image || !frames)
        return {0.f, 0.f};
    const engine::FrameSize& size = frames->frame_size();
    return {static_cast<float>(size.width), static_cast<float>(size.height)};
}

void Ghost::set_image(std::shared_ptr<fw::Image> picture, float play_time, const math::Point2F& a,
                      const math::Point2F& b, const math::Point2F& c, const math::Point2F& d)
{
    // Must be read before the spot gets the new picture, since cel_size() asks the spot for its
    // frames.
    const math::Dimensions2<float> old_cel = cel_size();
    const bool had_picture = m_image != nullptr;
    m_image = std::move(picture);
    m_spot.set_animation(m_image);
    m_spot.set_loop(true);
    m_spot.set_play_time(play_time);
    m_spot.play();
    const math::Dimensions2<float> new_cel = cel_size();
    const float new_area = new_cel.x * new_cel.y;
    if (had_picture && new_area > 0.f) {
        // The new picture starts with the area of the old cel: 20x20 replaced by 200x200 starts at
        // sqrt(400 / 40000) = 0.1 and, with a grow time of 2 s, gains 0.45 per second. A smaller
        // new cel starts above 1 with a negative rate.
        m_scale = std::sqrt(old_cel.x * old_cel.y / new_area);
        m_scale_rate = (1.f - m_scale) / m_grow_time;
    } else {
        m_scale = 1.f;
        m_scale_rate = 0.f;
    }
    // Only the first area places the ghost at random; with later pictures it flies on from where
    // it was. The flag is read here because set_area() clears it.
    const bool first_area = m_no_area;
    set_area(a, b, c, d);
    if (first_area)
        m_position = random_point();
    // The old path was made for the old area and cel, so move() has to build another from the
    // current position.
    m_path.clear_keys();
}

void Ghost::set_image(std::shared_ptr<fw::Image> picture, float play_time, const math::Point2F& a,
                      const math::Point2F& b, const math::Point2F& c)
{
    // The fourth corner closes the parallelogram: a (0, 0), b (10, 0), c (10, 5) give d (0, 5).
    set_image(std::move(picture), play_time, a, b, c, a + c - b);
}

void Ghost::set_image_in_rect(std::shared_ptr<fw::Image> picture, float play_time, float left, float top, float right,
                              float bottom)
{
    if (picture) {
        // The cel size as the spot will see it.
        engine::AnimationSpot probe;
        probe.set_animation(picture);
        const engine::FrameSize cel = probe.frames() ? probe.frames()->frame_size() : engine::FrameSize{};
        const float width = right - left, height = bottom - top;
        const bool fits = width > static_cast<float>(cel.width) && height > static_cast<float>(cel.height);
        if (!fits && cel.width > 0 && cel.height > 0) {
            // Some side of the cel is at least as long as the rectangle's here, so the factor is
            // at most 0.5: a 1000x500 cel in 800x600 gets min(0.4, 0.6) = 0.4 and becomes 400x200.
            // The whole picture is scaled by it, not just one cel.
            const float f = std::min(width / 2.f / static_cast<float>(cel.width), height / 2.f / static_cast<float>(cel.height));
            const int fitted_width = static_cast<int>(static_cast<float>(picture->GetWidth()) * f);
            const int fitted_height = static_cast<int>(static_cast<float>(picture->GetHeight()) * f + 0.5f);
            auto fitted = std::make_shared<fw::MemoryImage>(std::max(fitted_width, 1), std::max(fitted_height, 1));
            fitted->Fill(0);
            fw::Graphics g(fitted.get());
            g.SetColor(fw::Color::White);
            g.SetFastStretch(false);
            g.DrawImage(picture.get(), fw::Rect{0, 0, fitted->GetWidth(), fitted->GetHeight()},
                        fw::Rect{0, 0, picture->GetWidth(), picture->GetHeight()});
            picture = std::move(fitted);
        }
    }
    set_image(std::move(picture), play_time, {left, top}, {right, top}, {right, bottom}, {left, bottom});
}

void Ghost::set_area(const math::Point2F& a, const math::Point2F& b, const math::Point2F& c, const math::Point2F& d)
{
    m_no_area = false;
    m_a = a;
    m_b = b;
    m_c = c;
    m_d = d;
}

math::Point2F Ghost::random_point() const
{
    lib::PointPathMover area(0.f);
    if (!m_no_area)
        area.set_area(m_a, m_b, m_c, m_d);
    const math::Dimensions2<float> cel = cel_size();
    return area.random_point(cel.x, cel.y);
}

void Ghost::make_path()
{
    m_path_time = 0.f;
    m_path.clear_keys();
    g::CubicInterpolator<math::Vector2F> waypoints;
    waypoints.add_key(m_position, 0.f);
    math::Point2F previous = m_position;
    float time = 0.f;
    for (unsigned i = 1; i < m_path_points; ++i) {
        const math::Point2F next = random_point();
        // Straight distances serve as provisional times: (0, 0), (30, 40), (30, 100) get 0, 50 and
        // 110.
        time += math::length(next - previous);
        waypoints.add_key(next, time);
        previous = next;
    }
    // Added before the early return so that the path is not left empty: with fewer than two points
    // it ends at 0 and the ghost stays where it is.
    m_path.add_key(m_position, 0.f);
    if (waypoints.size() < 2)
        return;
    // The second term keeps the step from getting tiny against a long path: a span of 5000 is
    // stepped by at least 0.05.
    const float step = std::max(m_owner.step_seconds(), (waypoints.keys().back().time - waypoints.keys().front().time) / 100000.f);
    // The same points, timed by the length of the curve between them, so that the speed
    // is in pixels per second along it.
    lib::add_arc_length_keys(waypoints, step, m_path);
}

bool Ghost::resting() const { return m_rest_start <= m_owner.game_time(); }

void Ghost::move(float dt, float now)
{
    const float distance = m_speed * dt;
    if (m_path.empty())
        make_path();
    // At speed 100 and dt 0.05 the step is 5, so 196 on a path of 200 passes the end. Without
    // rests a new path starts at time 0 and the ghost ends this call 5 pixels along it. With rests
    // the time runs past the end, the position keeps its last value, and the next path begins
    // there.
    if (path_end() <= m_path_time + distance) {
        if (m_rest_max > 0.f) {
            m_rest_start = now;
            m_rest_end = now + random_float(m_rest_min, m_rest_max);
        } else {
            make_path();
        }
    }
    m_path_time += distance;
    if (m_path_time < path_end())
        m_position = m_path.value(m_path_time);
}

math::RectF Ghost::box() const
{
    const math::Dimensions2<float> cel = cel_size();
    const float half_w = cel.x * m_scale / 2.f, half_h = cel.y * m_scale / 2.f;
    return {m_position.x - half_w, m_position.y - half_h, m_position.x + half_w, m_position.y + half_h};
}

void Ghost::grow(float dt)
{
    const float step = m_scale_rate * dt;
    // Absolute values cover growing and shrinking alike. A step that would reach or pass 1 falls
    // through, and the scale becomes exactly 1, the value scaled_frame() and
    // GhostRenderer::is_clickable() compare with.
    if (std::fabs(step) < std::fabs(m_scale - 1.f)) {
        m_scale += step;
        return;
    }
    // Holds once per change of size, so the packet goes out once. weak_from_this() gives a usable
    // pointer only if a shared_ptr owns the ghost.
    if (m_scale != 1.f)
        m_owner.send_packet(logic::GameAction(logic::game_action_ghost_appeared,
                                              std::make_shared<GameActionData_Ghost>(weak_from_this())));
    m_scale = 1.f;
}

void Ghost::update(float dt)
{
    const float now = m_owner.game_time();
    if (m_rest_start <= now) {
        if (m_rest_end <= now) {
            m_rest_start = moving;
            make_path();
        }
    } else {
        move(dt, now);
    }
    grow(dt);
    m_spot.update(dt);
    m_wave_phase += m_wave_speed * dt;
    if (m_fading) {
        const float time = cfg_disappearing_time.get();
        // Full opacity is lost over the configured time: at 1 s, a dt of 0.1 takes 25.5 off 255. A
        // time of 0 or less hides the ghost at once. finished() tests for exactly 0, hence the
        // clamp below.
        m_alpha = time > 0.f ? m_alpha - dt * 255.f / time : 0.f;
        if (m_alpha < 0.f)
            m_alpha = 0.f;
    }
}

void Ghost::enable_wave(bool on)
{
    m_wave = on;
    if (!on)
        return;
    const engine::Skin* skin = engine::skin();
    if (!skin) {
        log_ghost.entry() << "no application skin for the ghost's wave" << std::endl;
        m_wave = false;
        return;
    }
    try {
        const int segment = skin->int_value(wave_node, "segment_height");
        // A strip of no rows would never move down the frame.
        m_segment_height = static_cast<unsigned>(std::max(segment, 1));
        m_wave_speed = skin->float_value(wave_node, "wave_speed");
        m_wave_amplitude_max = skin->float_value(wave_node, "wave_amplitude_max");
        m_wave_stretching = skin->float_value(wave_node, "wave_stretching");
    } catch (const std::exception& e) {
        log_ghost.entry() << "the ghost's wave is off: " << e.what() << std::endl;
        m_wave = false;
    }
    m_wave_phase = 0.f;
}

std::shared_ptr<fw::Image> Ghost::scaled_frame()
{
    // Hands out the shared picture itself, so callers may only read it; the other cases make a new
    // image on every call.
    if (m_scale == 1.f && m_spot.frame_count() == 1)
        return m_image;
    const math::Dimensions2<float> cel = cel_size();
    const int width = static_cast<int>(cel.x * m_scale + 0.5f);
    const int height = static_cast<int>(cel.y * m_scale + 0.5f);
    // Early in the growth a small cel can round to no pixels; draw() then shows nothing.
    if (width <= 0 || height <= 0)
        return nullptr;
    fw::Rect source = m_spot.frame_rect();
    if (source.empty())
        source = fw::Rect{0, 0, static_cast<int>(cel.x), static_cast<int>(cel.y)};
    auto frame = std::make_shared<fw::MemoryImage>(width, height);
    frame->Fill(0);
    fw::Graphics g(frame.get());
    g.SetColor(fw::Color::White);
    g.SetFastStretch(true);
    g.DrawImage(m_image.get(), fw::Rect{0, 0, width, height}, source);
    return frame;
}

void Ghost::draw(fw::Graphics& g)
{
    if (!m_image)
        return;
    m_spot.set_scale(m_scale);
    const math::Dimensions2<float> cel = cel_size();
    const math::Point2F corner{m_position.x - cel.x / 2.f, m_position.y - cel.y / 2.f};
    const bool accelerated = acceleration_3d();
    if (accelerated)
        m_spot.set_position_f(corner);
    else
        m_spot.set_position({static_cast<int>(corner.x), static_cast<int>(corner.y)});
    const bool wave = m_wave && accelerated;
    if (!wave && !(m_alpha != 255.f && accelerated)) {
        m_spot.draw(g); // the software path shows neither the wave nor the fade
        return;
    }
    const std::shared_ptr<fw::Image> frame = scaled_frame();
    if (!frame)
        return;
    const int width = frame->GetWidth(), height = frame->GetHeight();
    const float x0 = m_position.x - static_cast<float>(width) / 2.f;
    const float y0 = m_position.y - static_cast<float>(height) / 2.f;
    g.PushState();
    // Straight onto the destination: the clip holds, the translation does not.
    g.Translate(-g.trans_x, -g.trans_y);
    g.SetColorizeImages(true);
    g.SetColor(fw::Color(255, 255, 255, static_cast<int>(m_alpha)));
    g.SetDrawMode(fw::DRAWMODE_NORMAL);
    if (!wave) {
        g.DrawImage(frame.get(), x0, y0, fw::Rect{0, 0, width, height});
    } else {
        const int segment = static_cast<int>(m_segment_height);
        for (int row = 0; row < height; row += segment) {
            const int rows = std::min(segment, height - row);
            // Dividing the stretching by the scale and multiplying the amplitude by it keeps the
            // wave's shape at every size: with a stretching of 0.05, row 10 at scale 0.1 and row
            // 100 at scale 1 both give 5 before the phase.
            const float offset = std::sin(static_cast<float>(row) * (m_wave_stretching / m_scale) + m_wave_phase) *
                                 (m_wave_amplitude_max * m_scale);
            g.DrawImage(frame.get(), x0 + offset, y0 + static_cast<float>(row), fw::Rect{0, row, width, rows});
        }
    }
    g.PopState();
}

} // namespace korvo::game::scene
