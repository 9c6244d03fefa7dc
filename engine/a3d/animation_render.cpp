/*
 * Runs the clock of one animation, plays the sounds its cues ask for and draws it with scale,
 * mirroring and position. update moves m_time forward and compares the step just made with the cue
 * times, while set_time jumps and starts the sounds that would be running at the new moment. Both
 * record what they start in m_playing, which stop_sounds empties. Drawing, the box and the pixel
 * test read m_time without changing it. Sound calls go through a replaceable CuePlayer; the shared
 * default one forwards them to the engine's sound functions.
 */
#include "engine/a3d/animation_render.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics.h"
#include "k/profiler.h"
#include "k/random.h"
#include "engine/sound.h"

namespace korvo::engine::a3d {

// ---- the sound layer's player ----------------------------------------------------------------

std::uint32_t CuePlayer::play(int sound_id, bool loop) { return korvo::engine::play_sound(sound_id, loop); }
void CuePlayer::stop(std::uint32_t instance) { korvo::engine::stop_sound(instance); }
void CuePlayer::fade_in(std::uint32_t instance, double step) { korvo::engine::fade_in_sound(instance, step); }
void CuePlayer::fade_out(std::uint32_t instance, double step) { korvo::engine::fade_sound(instance, true, step); }
void CuePlayer::set_position(std::uint32_t instance, float seconds)
{
    korvo::engine::set_sound_position(instance, seconds);
}
float CuePlayer::length(int sound_id) { return korvo::engine::sound_length(sound_id); }
bool CuePlayer::is_playing(std::uint32_t instance) { return korvo::engine::is_sound_playing(instance); }

// One player, made on the first call, serves the renders that weren't given their own.
std::shared_ptr<CuePlayer> CuePlayer::sound_layer()
{
    static const std::shared_ptr<CuePlayer> player = std::make_shared<CuePlayer>();
    return player;
}

// ---- the render -----------------------------------------------------------------------------

AnimationRender::AnimationRender() : m_player(CuePlayer::sound_layer()) {}

// Sounds fade out instead of breaking off, so they may be heard a little longer than the render
// exists.
AnimationRender::~AnimationRender() { stop_sounds(fade_step); }

// Null brings back the shared player. The ids in m_playing belong to the player that gave them, so
// change players while no sounds are listed.
void AnimationRender::set_cue_player(std::shared_ptr<CuePlayer> player)
{
    m_player = player ? std::move(player) : CuePlayer::sound_layer();
}

float AnimationRender::play_time() const { return m_animation ? m_animation->play_time() : 0.f; }

// At exactly play_time the animation isn't finished yet. Without an animation it counts as
// finished, and a cyclic one gets no special treatment.
bool AnimationRender::is_finished() const { return !m_animation || m_animation->play_time() < m_time; }

bool AnimationRender::is_cyclic() const { return m_animation && m_animation->is_cyclic(); }

namespace {

struct Window {
    float begin, end;
    bool holds(float c) const { return begin <= c && c < end; }
};

// n must not be 0; both callers skip cues without sounds first.
int pick(std::size_t n) { return int(std::size_t(korvo::rand()) % n); }

} // namespace

void AnimationRender::update(float dt)
{
    ProfileScope scope("AnimationRender::update()");
    const float old_time = m_time;
    const float new_time = old_time + dt;
    // The clock runs on even when there is no animation.
    m_time = new_time;
    if (!m_animation)
        return;
    // When sounds loop, a step can cross the end of the animation, so it is looked at from both
    // sides. With P = 2, old_time 3.9 and dt 0.2, A is 1.9 to 2.1 and B is -0.1 to 0.1: A catches
    // a cue at 1.95 and B one at 0.05. Otherwise both windows are the same step.
    Window A{old_time, new_time}, B = A;
    const float P = m_animation->play_time();
    if (m_animation->sound_loop() && P < new_time && P > 0.f) {
        const float o = std::fmod(old_time, P), n = std::fmod(new_time, P);
        A = Window{o, o + dt};
        B = Window{n - dt, n};
    }
    auto crossed = [&](float c) { return A.holds(c) || B.holds(c); };

    // Sounds that ended (or were stopped at their stop time) leave the list, so that a
    // looping cue crossed again on the next pass starts again.
    m_playing.erase(std::remove_if(m_playing.begin(), m_playing.end(),
                                   [&](const PlayingSound& p) { return p.cue.expired() || !m_player->is_playing(p.id); }),
                    m_playing.end());

    for (const std::shared_ptr<Animation::SoundInfo>& cue : m_animation->sound_cues()) {
        if (!cue || !crossed(cue->time))
            continue;
        // Only a looping sound blocks a second start of its cue; a one-shot sound may overlap with
        // itself.
        const bool listed = std::any_of(m_playing.begin(), m_playing.end(), [&](const PlayingSound& p) {
            auto other = p.cue.lock();
            return other && other->name == cue->name && other->time == cue->time && other->loop;
        });
        if (listed || cue->sounds.empty())
            continue;
        // A cue with several sounds plays one of them at random each time.
        const SoundPtr& sound = cue->sounds[std::size_t(pick(cue->sounds.size()))];
        const std::uint32_t id = m_player->play(sound ? sound->id() : -1, cue->loop != 0);
        if (cue->fade_in)
            m_player->fade_in(id, fade_step);
        m_playing.push_back(PlayingSound{cue, id});
    }
    // A stop_time of 0 means that the cue has none. Newly started sounds are checked too. A
    // stopped sound stays listed until the next update finds it no longer playing.
    for (const PlayingSound& p : m_playing) {
        auto cue = p.cue.lock();
        if (!cue || cue->stop_time == 0.f)
            continue;
        if (crossed(cue->stop_time))
            m_player->stop(p.id);
    }
}

void AnimationRender::set_time(float t)
{
    m_time = t;
    // A step of 0 cuts the sounds off at once, as they belong to the old time.
    stop_sounds(0);
    if (!m_animation)
        return;
    for (const std::shared_ptr<Animation::SoundInfo>& cue : m_animation->sound_cues()) {
        // A cue at exactly t isn't started here, because the next update's window begins at t and
        // includes it.
        if (!cue || !(t > cue->time) || cue->sounds.empty())
            continue;
        const SoundPtr& sound = cue->sounds[std::size_t(pick(cue->sounds.size()))];
        const int sound_id = sound ? sound->id() : -1;
        const float length = m_player->length(sound_id);
        // For a loop of length 3 with its cue at 1, a jump to 9 gives 8, which the remainder below
        // turns into 2.
        float offset = t - cue->time;
        if (!cue->loop && t >= cue->time + length)
            continue; // a one-shot sound that would have ended already
        // A looping sound is started where it would be in its current repetition.
        if (cue->loop && length > 0.f)
            offset = std::fmod(offset, length);
        const std::uint32_t id = m_player->play(sound_id, cue->loop != 0);
        m_player->set_position(id, offset);
        // Fades in whatever cue->fade_in says, since the sound may start in its middle.
        m_player->fade_in(id, fade_step);
        m_playing.push_back(PlayingSound{cue, id});
    }
}

// A positive step fades the sounds out; otherwise they stop at once. Either way they leave the
// list, so a sound that is still fading is no longer tracked and its cue can start afresh.
void AnimationRender::stop_sounds(double step)
{
    for (const PlayingSound& p : m_playing) {
        if (step > 0)
            m_player->fade_out(p.id, step);
        else
            m_player->stop(p.id);
    }
    m_playing.clear();
}

math::Matrix4 AnimationRender::get_transformation() const
{
    ProfileScope scope("AnimationRender::get_transformation");
    // Mirroring is a negative x scale, which swaps the left and right edges; out_box allows for
    // that.
    const float sx = m_mirrored ? -m_scale : m_scale;
    math::Matrix4 M = math::Matrix4::diagonal(sx, m_scale, m_scale, 1.f);
    M.post_multiply(math::Matrix4::translation(math::Vector3F(m_position.x, m_position.y, 0.f)));
    return M;
}

// All four corners are transformed and the extremes taken. With scale 2, mirrored and no offset, x
// from 10 to 30 becomes -20 and -60, so the former left edge is now the right one.
std::array<float, 4> AnimationRender::out_box() const
{
    ProfileScope scope("a3d::AnimationRender::out_box()");
    if (!m_animation)
        return {0.f, 0.f, 0.f, 0.f};
    const std::array<float, 4> r = m_animation->dimensions(m_time);
    const math::Matrix4 M = get_transformation();
    const math::Vector3F corners[4] = {{r[0], r[1], 0.f}, {r[0], r[3], 0.f}, {r[2], r[3], 0.f}, {r[2], r[1], 0.f}};
    std::array<float, 4> box{};
    for (int i = 0; i < 4; ++i) {
        const math::Vector3F p = math::transform_point(corners[i], M);
        if (i == 0) {
            // The first corner sets the box; starting from the zeros would wrongly draw the origin
            // into it.
            box = {p.x, p.y, p.x, p.y};
            continue;
        }
        box[0] = std::min(box[0], p.x);
        box[1] = std::min(box[1], p.y);
        box[2] = std::max(box[2], p.x);
        box[3] = std::max(box[3], p.y);
    }
    return box;
}

void AnimationRender::render(fw::Graphics& graphics) const
{
    if (!m_animation)
        return;
    m_animation->render(graphics, get_transformation(), m_time, m_color, m_draw_mode, m_draw_mode_filter);
}

// m_position and m_scale aren't applied here, so the point must already be relative to the
// animation's origin and unscaled. Only mirroring is undone, by negating x. Without an animation
// the result is 0.
std::uint32_t AnimationRender::get_pixel(const math::Point2<int>& point) const
{
    if (!m_animation)
        return 0;
    const float x = float(m_mirrored ? -point.x : point.x);
    return m_animation->get_pixel(x, float(point.y), m_time, 1.f);
}

} // namespace korvo::engine::a3d
