/*
 * Plays one strip of frames as a handle whose rest position moves on with each step done. The rest
 * frame is worked out from the click count, and a single movement drives the drawer's time for
 * clicks, twitches and foul returns alike. Clicks and foul returns are started by calls from
 * outside and replace whatever is running, while update starts a twitch itself, only from idle,
 * and the host's hooks are called when a twitch or a click ends.
 */
#include "game/minigames/pick_lock/pick_lock_door_handle.h"

#include "engine/gui/animation_data.h"
#include "engine/gui/skin.h"
#include "game/gui/images_cache.h"
#include "game/lib/media_paths.h"
#include "game/minigames/pick_lock/pick_lock.h"
#include "k/log.h"

#include <algorithm>

namespace korvo::pick_lock {

namespace {

constexpr const char* warning_sound = "data/sound/game/PickLock/lock_click_warning";

std::string door_handle_path(const std::string& graphics_dir)
{
    const std::string animation = graphics_dir + "/door_handle.a3d";
    return game::lib::file_with_any_ext_exists(animation) ? animation : graphics_dir + "/door_handle";
}

// The frame data the skin keeps for the handle's image, else for its path.
std::shared_ptr<engine::AnimationData> frame_data(const std::shared_ptr<fw::Image>& image, const std::string& path)
{
    const engine::Skin* skin = engine::skin() ? engine::skin() : engine::common_skin();
    if (!skin)
        return nullptr;
    return image ? skin->frame_animation(image) : skin->frame_animation(path);
}

} // namespace

PickLockDoorHandle::PickLockDoorHandle(PickLock& game) : m_game(game)
{
    const PickLockSettings& s = game.settings();
    const std::string path = door_handle_path(s.graphics_dir);
    m_image = game.images_cache().load_image(path, game::lib::no_check);
    soft_check(m_image != nullptr, "m_image");
    m_drawer.load(path, &game.images_cache(), false);
    m_drawer.set_pos(s.door_handle_params.position);
    if (const auto data = frame_data(m_drawer.image(), path); data && data->frame_count() > 0) {
        // One time unit per frame: the drawer's time is the frame number.
        game::gui::AnimationParams params;
        params.cycle_time = float(data->frame_count());
        params.looped = false;
        m_drawer.set_animation_params(params);
    } else {
        soft_check_failed("animation_data");
    }
    m_drawer.play();
    // Has to follow the animation parameters, since the frame is clamped to a count read from the
    // drawer's duration.
    set_frame(rest_frame());
    const DoorHandleParams& p = s.door_handle_params;
    // The last rest frame must exist: with 5 warning frames, 10 per click and 3 iterations of two
    // steps, the handle ends on frame 5 + 60 = 65, so 66 frames are needed.
    soft_check(p.warning_click_frames + 1 + p.success_click_frames * s.pick_iterations.size() * 2 <= frame_count(),
               "settings().door_handle_params.warning_click_frames + 1 + "
               "settings().door_handle_params.success_click_frames * settings().pick_iterations.size() * 2 <= "
               "(UInt)m_drawer.animation_cycle_time()");
}

PickLockDoorHandle::~PickLockDoorHandle() = default;

std::uint32_t PickLockDoorHandle::frame_count() const
{
    const float duration = m_drawer.duration();
    return duration > 0 ? std::uint32_t(duration) : 0;
}

// Rest begins at warning_click_frames rather than 0, which leaves a twitch room to run backwards:
// with 5 warning frames and 10 per click, rest is 5, then 15 after one click.
std::uint32_t PickLockDoorHandle::rest_frame() const
{
    const DoorHandleParams& p = m_game.settings().door_handle_params;
    return p.success_click_frames * m_clicks + p.warning_click_frames;
}

void PickLockDoorHandle::set_frame(std::uint32_t frame) { m_drawer.set_time(float(std::min(frame, frame_count()))); }

void PickLockDoorHandle::animate(float from, float to, const game::lib::MovementParams& params)
{
    // Half a frame on, so that a frame number truncates to the frame meant.
    m_movement.start(from + 0.5f, to + 0.5f, params);
}

void PickLockDoorHandle::success_click()
{
    // Read before the click is counted, as rest_frame depends on m_clicks.
    const std::uint32_t old_rest = rest_frame();
    m_state = success;
    ++m_clicks;
    animate(float(old_rest), float(rest_frame()), m_game.settings().door_handle_params.success_click_movement);
}

void PickLockDoorHandle::foul_return()
{
    m_state = foul;
    // Cleared first so that rest_frame gives the starting rest; the movement begins at the
    // drawer's present time because a foul can cut into a twitch or a click.
    m_clicks = 0;
    animate(m_drawer.time(), float(rest_frame()), m_game.settings().door_handle_params.foul_movement_params);
}

void PickLockDoorHandle::advance(float dt)
{
    m_movement.update(dt);
    m_drawer.set_time(m_movement.value());
}

void PickLockDoorHandle::update_warning(float dt)
{
    const PickLockSettings& s = m_game.settings();
    const float rest = float(rest_frame());
    const float back = rest - float(s.door_handle_params.warning_click_frames);
    // The intensity speeds the twitch up: 0.5 runs it at one and a half times the pace. Once the
    // key leaves the warning band the intensity is 0 and the twitch still finishes, at its normal
    // pace.
    advance(dt * (1.0f + m_game.key().warning_intensity()));
    if (!m_movement.complete())
        return;
    if (!m_warning_second_half) {
        m_warning_second_half = true;
        animate(back, rest, s.door_handle_params.warning_click_movement_1);
        return;
    }
    // Back to idle before the hook runs; the next update starts another twitch if the key is still
    // in the band.
    m_state = idle;
    set_frame(rest_frame());
    s.warning(m_game.key().step());
}

void PickLockDoorHandle::update(float dt)
{
    const PickLockSettings& s = m_game.settings();
    if (m_game.key().in_warning() && m_state == idle) {
        m_state = warning;
        m_warning_second_half = false;
        const float rest = float(rest_frame());
        animate(rest, rest - float(s.door_handle_params.warning_click_frames),
                s.door_handle_params.warning_click_movement_0);
        m_game.play_sound(warning_sound, false);
    }
    switch (m_state) {
    case warning:
        update_warning(dt);
        break;
    case success:
        advance(dt);
        if (m_movement.complete()) {
            m_state = idle;
            s.success();
        }
        break;
    case foul:
        advance(dt);
        if (m_movement.complete())
            m_state = idle;
        break;
    case idle:
        break;
    }
}

void PickLockDoorHandle::draw(fw::Graphics& graphics) const { m_drawer.draw(graphics); }

} // namespace korvo::pick_lock
