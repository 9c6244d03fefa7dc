#pragma once
// The pick-lock's door handle: a frame animation that shows the lock's progress. Frames
// 0 to W (the warning click's frames) lead into the rest of zero clicks; every step done
// adds S (the success click's frames), so the rest after c clicks is S * c + W. It
// clicks forward on a step done, twitches back and forth while the key is in its warning
// band and swings back to the start on a foul; the ends of these call the settings'
// hooks. The drawer's time is a frame number and only ever follows the handle's
// movement.
#include "game/gui/universal_drawer.h"
#include "game/lib/movement.h"

#include <cstdint>
#include <memory>

namespace fw {
class Graphics;
class Image;
}

namespace korvo::pick_lock {

class PickLock;

class PickLockDoorHandle {
public:
    enum State : int { idle = 0, warning = 1, success = 2, foul = 3 };

    explicit PickLockDoorHandle(PickLock& game);
    ~PickLockDoorHandle();
    PickLockDoorHandle(const PickLockDoorHandle&) = delete;
    PickLockDoorHandle& operator=(const PickLockDoorHandle&) = delete;

    void update(float dt);
    void draw(fw::Graphics& graphics) const;
    bool busy() const { return m_state != idle; }
    // One more click, from the old rest to the new one, whatever ran before.
    void success_click();
    // Back from the frame shown to the rest of zero clicks.
    void foul_return();
    std::uint32_t rest_frame() const;

    State state() const { return m_state; }
    std::uint32_t clicks() const { return m_clicks; }
    float frame() const { return m_drawer.time(); }
    const game::gui::UniversalDrawer& drawer() const { return m_drawer; }

private:
    void animate(float from, float to, const game::lib::MovementParams& params);
    void set_frame(std::uint32_t frame);
    std::uint32_t frame_count() const;
    // The movement on by dt, the drawer at its value.
    void advance(float dt);
    void update_warning(float dt);

    PickLock& m_game;
    State m_state = idle;
    std::shared_ptr<fw::Image> m_image;
    game::gui::UniversalDrawer m_drawer;
    game::lib::Movement m_movement;
    bool m_warning_second_half = false;
    std::uint32_t m_clicks = 0;
};

} // namespace korvo::pick_lock
