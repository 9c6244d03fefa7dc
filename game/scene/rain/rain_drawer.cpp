/*
 * Simulates rain that alternates between raining and dry phases, with drops that fall to pixels
 * picked from a landing mask and then play a splash. The constructor turns the mask into a
 * weighted table and the darkening data into a sorted curve, which later calls read. update() runs
 * the phase clock, fades the darkening, adds drops and moves them; draw() rebuilds a sprite batch
 * from the drops left. The darkening exists between create_darkening() and release_darkening(),
 * and rain falls without it too.
 */
#include "game/scene/rain/rain_drawer.h"

#include "game/scene/lighting/darkening.h"
#include "game/logic/data/presentation_data.h"
#include "engine/gui/animation_spot.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"
#include "k/random.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvo::game::scene {

namespace {

constexpr float pi = 3.14159265358979f;
// The largest value choose_landing_pixel() forms from two draws of up to 32767: 32767 * 32767 +
// 32767.
constexpr std::uint64_t rand_32_max = 32767ull * 32768ull;

bool is_zero_interval(const math::Vector2F& v) { return v.x == 0 && v.y == 0; }

} // namespace

float rand_in(float min, float max) { return min + (max - min) * float(korvo::rand()) / 32767.0f; }

RainDrawer::Drop::Drop() = default;
RainDrawer::Drop::~Drop() = default;

RainDrawer::RainDrawer(AddDarkeningHandler handler, const fw::MemoryImage* landing_mask,
                       std::shared_ptr<const RainData> data)
    : m_add_darkening_handler(std::move(handler)), m_data(std::move(data))
{
    // Defaults go in before the builders run, since the rest of the class reads m_data without a
    // null check.
    if (!m_data)
        m_data = std::make_shared<const RainData>();
    build_landing_points(landing_mask);
    build_darkening_keys();
    m_raining = true;
    m_time_left = is_zero_interval(m_data->raining_time_interval)
                      ? std::numeric_limits<float>::infinity()
                      : rand_in(m_data->raining_time_interval.x, m_data->raining_time_interval.y);
}

RainDrawer::~RainDrawer() = default;

void RainDrawer::build_landing_points(const fw::MemoryImage* mask)
{
    if (!mask) {
        soft_check_failed("landing_mask");
        return;
    }
    const int w = mask->GetWidth(), h = mask->GetHeight();
    // Keys grow by at most 255 per pixel, and a total above the random range would put the last
    // pixels out of reach. A 1024 by 768 mask needs at most 200540160, under the limit of
    // 1073709056.
    if (!(std::uint64_t(w) * std::uint64_t(h) * 255u < rand_32_max))
        soft_check_failed("landing_mask->GetWidth() * landing_mask->GetHeight() * 255 < rand_32_max()");
    const std::uint32_t* bits = w > 0 && h > 0 ? mask->GetBits() : nullptr;
    std::uint32_t key = 0;
    for (int x = 0; bits && x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const std::uint32_t a = fw::alpha_of(bits[std::size_t(y) * w + x]);
            if (a >= 1) {
                // Keys are running sums of alpha, so each pixel owns a span as wide as its alpha
                // and transparent ones own none. Alphas 100 and 50 give keys 100 and 150.
                key += a;
                m_landing_points.emplace(key, math::Point2I{x, y});
            }
        }
    if (m_landing_points.empty())
        soft_check_failed("!m_landing_points.empty()");
}

void RainDrawer::build_darkening_keys()
{
    const auto& keys = m_data->darkening_animation_data;
    if (keys.size() >= 2) {
        // The map sorts the keys by time; of two with the same time the later one wins.
        for (const auto& [time, intensity] : keys)
            m_darkening_keys[time] = intensity;
        m_time_min = m_darkening_keys.begin()->first;
        m_time_max = m_darkening_keys.rbegin()->first;
        if (!(m_time_min == 0 && m_time_max > m_time_min))
            soft_check_failed("time_min == 0 && time_max > time_min");
    } else {
        m_darkening_keys = {{0.0f, 1.0f}, {1.0f, 1.0f}};
        m_time_min = 0;
        m_time_max = 1;
    }
}

float RainDrawer::darkening_key(float time) const
{
    if (m_darkening_keys.empty())
        return 1;
    auto next = m_darkening_keys.upper_bound(time);
    if (next == m_darkening_keys.begin())
        return next->second;
    if (next == m_darkening_keys.end())
        return m_darkening_keys.rbegin()->second;
    // Times outside the curve were answered above with its end values. Map keys differ, so the
    // divisor is not zero. Between (0, 0.2) and (2, 1.0), time 0.5 gives 0.2 + 0.8 * 0.5 / 2 =
    // 0.4.
    auto prev = std::prev(next);
    return prev->second + (next->second - prev->second) * (time - prev->first) / (next->first - prev->first);
}

// A zero raining interval means rain without end, as infinity minus dt stays infinity. A zero dry
// interval gives a time of 0, so the next update switches back to rain.
void RainDrawer::switch_phase(bool raining)
{
    m_raining = raining;
    if (raining && is_zero_interval(m_data->raining_time_interval))
        m_time_left = std::numeric_limits<float>::infinity();
    else if (raining)
        m_time_left = rand_in(m_data->raining_time_interval.x, m_data->raining_time_interval.y);
    else
        m_time_left = rand_in(m_data->between_rainings_time_interval.x, m_data->between_rainings_time_interval.y);
}

math::Point2I RainDrawer::choose_landing_pixel() const
{
    if (m_landing_points.empty())
        return {0, 0};
    const std::uint32_t largest = m_landing_points.rbegin()->first;
    const std::uint32_t r = std::uint32_t(korvo::rand()) * 32767u + std::uint32_t(korvo::rand());
    // The remainder is below the largest key, so the search cannot run off the end. With keys 100
    // and 150, remainders 0 to 99 pick the first pixel and 100 to 149 the second.
    return m_landing_points.upper_bound(r % largest)->second;
}

void RainDrawer::make_drop(const math::Point2F& position)
{
    auto drop = std::make_shared<Drop>();
    const math::Point2I pixel = choose_landing_pixel();
    drop->landing = {int(position.x) + pixel.x, int(position.y) + pixel.y};
    // Clamped into (0, pi): at or beyond the horizontal the drop would never land, and
    // drops that never land would pile up in the list for ever.
    const float angle = rand_in(m_data->angle_interval.x, m_data->angle_interval.y);
    drop->angle = std::clamp(angle, min_fall_angle, pi - min_fall_angle);
    // Angles are measured from the horizontal with y pointing down, so pi / 2 is a straight fall.
    drop->direction = {std::cos(drop->angle), std::sin(drop->angle)};
    drop->speed = rand_in(m_data->speed_interval.x, m_data->speed_interval.y);
    drop->travelled = 0;
    // The path runs from the top edge, y 0, along the slanted direction: landing at y 300 takes
    // 300 straight down and 600 at an angle of pi / 6.
    drop->path_length = float(drop->landing.y) / drop->direction.y;
    drop->state = Drop::falling;
    const auto image = drop_image();
    const float image_height = image ? float(image->GetHeight()) : 0.0f;
    // Starting one image height further back hides the new drop above the top edge. In a straight
    // fall to y 300 with a 20 pixel image, the head goes from -20 to 280, where the image's lower
    // end meets the landing point.
    drop->start = {float(drop->landing.x) - drop->direction.x * (drop->path_length + image_height),
                   float(drop->landing.y) - drop->direction.y * (drop->path_length + image_height)};
    drop->splash = std::make_unique<engine::AnimationSpot>();
    if (auto splash = landing_image()) {
        drop->splash->set_animation(splash);
        drop->splash->set_play_time(m_data->drop_landing_animation_time);
    }
    const auto& centre = m_data->drop_landing_animation_center;
    // Landing point and splash are fixed here, so drops already made do not follow an object that
    // moves.
    drop->splash->set_position({drop->landing.x - centre.x, drop->landing.y - centre.y});
    m_drops.push_back(std::move(drop));
}

void RainDrawer::update(const math::Point2F& position, float dt)
{
    m_time_left -= dt;
    if (m_time_left <= 0)
        switch_phase(!m_raining);
    update_darkening(dt);
    if (m_raining) {
        if (m_landing_points.empty()) {
            soft_check_failed("!m_landing_points.empty()");
        } else {
            // The fraction is carried over so the rate holds at varying frame times: 50 per second
            // at 0.03 seconds gives 1.5, so one drop now, then 2.0 at the next update, so two.
            m_accumulator += m_data->num_per_sec * dt;
            const float whole = std::trunc(m_accumulator);
            // A count the accumulator cannot hold (a broken rate) makes no drops.
            const long n = std::isfinite(whole) && whole < 1e6f ? long(whole) : 0;
            for (long i = 0; i < n; ++i)
                make_drop(position);
            m_accumulator = std::isfinite(m_accumulator) ? m_accumulator - std::floor(m_accumulator) : 0.0f;
        }
    }
    // Runs in the dry phase too, so drops still in the air finish their fall and splash.
    for (auto it = m_drops.begin(); it != m_drops.end();) {
        Drop& d = **it;
        if (d.state == Drop::falling) {
            d.speed += m_data->acceleration * dt;
            d.travelled += d.speed * dt;
            // A drop that no longer moves forward (no speed left and none to gain) lands
            // where it is: it would otherwise stay in the list for ever.
            const bool stalled = d.speed <= 0 && m_data->acceleration <= 0;
            if (d.travelled >= d.path_length || stalled) {
                d.state = Drop::splashing;
                d.splash->play();
            }
        } else {
            d.splash->on_update(dt);
        }
        // A splash without its image never plays: the drop ends with its landing.
        if (d.state == Drop::splashing && (!d.splash->image() || !d.splash->is_playing()))
            it = m_drops.erase(it);
        else
            ++it;
    }
}

void RainDrawer::update_darkening(float dt)
{
    if (!m_darkening)
        return;
    // A change of phase can interrupt the opposite fade, which then turns round from the present
    // intensity without a jump.
    if (m_raining && (m_darkening_state == darking_not_exists || m_darkening_state == darking_decreasing))
        m_darkening_state = darking_increasing;
    if (!m_raining && (m_darkening_state == darking_increasing || m_darkening_state == darking_animation))
        m_darkening_state = darking_decreasing;
    auto approach = [&](float target) {
        const float step = m_data->darkening_increasing_decreasing_speed * dt;
        const float now = m_darkening->intensity();
        // Moves by one step, or exactly onto the target when that is within a step: towards 1 with
        // step 0.1, 0.3 becomes 0.4 and 0.95 becomes 1.
        if (std::fabs(target - now) > step) {
            m_darkening->set_intensity(now + (target > now ? step : -step));
            return false;
        }
        m_darkening->set_intensity(target);
        return true;
    };
    switch (m_darkening_state) {
    case darking_increasing:
        // Fading to the curve's first value lets the animation, whose clock starts at 0, take over
        // smoothly.
        if (approach(darkening_key(m_time_min))) {
            m_darkening_state = darking_animation;
            m_animation_time = 0;
        }
        break;
    case darking_animation: {
        m_animation_time += dt;
        const float span = m_time_max - m_time_min;
        // The curve repeats: with a span of 2, time 5 reads it at 1. Keys that all share one time
        // leave no span, and the intensity is held.
        const float t = span > 0 ? std::fmod(m_animation_time, span) : 0.0f;
        m_darkening->set_intensity(darkening_key(t));
        break;
    }
    case darking_decreasing:
        if (approach(0))
            m_darkening_state = darking_not_exists;
        break;
    default: break;
    }
}

void RainDrawer::create_darkening()
{
    if (m_data->darkening_image_path.empty())
        return;
    m_darkening = std::make_shared<lighting::Darkening>(m_data->darkening_image_path);
    // Starts unseen; update_darkening() fades it in while it rains.
    m_darkening->set_intensity(0);
    if (!m_add_darkening_handler) {
        soft_check_failed("m_add_darkening_handler");
        return;
    }
    m_add_darkening_handler(m_darkening);
}

void RainDrawer::release_darkening()
{
    m_darkening.reset();
    // Resetting the state makes the next darkening fade in from 0 instead of resuming in
    // mid-animation.
    m_darkening_state = darking_not_exists;
}

std::shared_ptr<fw::Image> RainDrawer::drop_image()
{
    auto image = m_images.object_image(m_data->drop_image_path);
    EXPECT(image);
    return image;
}

std::shared_ptr<fw::Image> RainDrawer::landing_image()
{
    auto image = m_images.object_image(m_data->drop_landing_image_path);
    EXPECT(image);
    return image;
}

void RainDrawer::draw(fw::Graphics& g)
{
    m_batch.clear();
    m_batch.reserve(m_drops.size());
    // Fetched once per frame for all falling drops, and not at all when there are none.
    const auto drop = m_drops.empty() ? nullptr : drop_image();
    for (const auto& d : m_drops) {
        SpriteBatch::Item item;
        if (d->state == Drop::splashing) {
            sprite_from_spot(item, *d->splash);
        } else if (drop) {
            const float w = float(drop->GetWidth());
            const math::Point2F head{d->start.x + d->direction.x * d->travelled,
                                     d->start.y + d->direction.y * d->travelled};
            item.texture = drop;
            item.source = {0, 0, w, float(drop->GetHeight())};
            item.position = {head.x - w * 0.5f, head.y};
            // The image turns about the middle of its top edge, which sits at the head position,
            // by the angle's difference from a straight fall.
            item.rotation_center = {w * 0.5f, 0};
            item.rotation = d->angle - 1.5707964f;
        }
        m_batch.add(item);
    }
    m_batch.draw(g);
}

} // namespace korvo::game::scene
