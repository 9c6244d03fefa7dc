#pragma once
// A level character: a logic object of the Game that slides into view at the
// bottom-left corner of the screen, hands the player its task list, may set a bonus
// task and slides out again. What is here is its entrance and exit, its flags and its
// bonus-task subscriptions; the level logic adds its dialogs and its task hand-over.
#include <memory>
#include <optional>

#include "game/logic/game/game_packets.h"
#include "game/logic/objects/obj.h"
#include "game/logic/persons/movement.h"
#include "game/logic/persons/person_params.h"
#include "k/math/vector2.h"

namespace korvo::game::logic {

class Person : public Obj {
public:
    using Params = PersonParams;

    enum Phase { phase_entering = 0, phase_standing = 1, phase_leaving = 2, phase_gone = 3 };

    Person() : m_params(std::make_shared<Params>()) {}
    // Every flag false; a null record counts as an empty one.
    explicit Person(std::shared_ptr<const Params> params);

    const Params& params() const { return *m_params; }

    // Links the packet client to the game's sender and subscribes the bonus-task
    // packets; a person without a dialog before its task then sets its points from its
    // image and starts its entrance.
    void on_attached() override;
    // Slides while entering or leaving; the phase moves on when the slide completes.
    void on_update(float dt) override;

    // The size of the person's image, once the drawing side has loaded it.
    void set_image_size(std::optional<math::Vector2I> size) { m_image_size = size; }
    // Start behind the left edge of the screen, target at it, bottom on the screen's
    // bottom ("screen/@ly"). Without an image the soft check "image" fails and the
    // points stay as they were.
    void set_points_from_image();
    // Restarts the entrance: phase 0 at the start point, the movement from 0 to 1.
    void reset_position();
    // Slides back out from wherever the entrance got to.
    void start_leaving();

    bool task_given() const { return m_task_given; }
    void set_task_given() { m_task_given = true; }
    bool left() const { return m_left; }
    bool bonus_task_fail() const { return m_bonus_task_fail; }
    bool bonus_task_complete() const { return m_bonus_task_complete; }
    bool dialog_before_task_started() const { return m_dialog_before_task_started; }
    bool dialog_after_task_started() const { return m_dialog_after_task_started; }
    void on_bonus_task_fail() { m_bonus_task_fail = true; }
    void on_bonus_task_complete() { m_bonus_task_complete = true; }

    int phase() const { return m_phase; }
    const math::Point2F& position() const { return m_position; }
    const math::Point2I& start_point() const { return m_start; }
    const math::Point2I& target_point() const { return m_target; }
    const lib::Movement& movement() const { return m_movement; }

private:
    void slide(const math::Point2I& from, const math::Point2I& to);

    std::shared_ptr<const Params> m_params;
    GamePacketClient m_packet_client;
    std::optional<math::Vector2I> m_image_size;
    int m_phase = phase_entering;
    math::Point2F m_position{};
    math::Point2I m_start{};
    math::Point2I m_target{};
    lib::Movement m_movement;
    // In the order of the saved record.
    bool m_task_given = false;
    bool m_left = false;
    bool m_bonus_task_fail = false;
    bool m_bonus_task_complete = false;
    bool m_dialog_before_task_started = false;
    bool m_dialog_after_task_started = false;
};

} // namespace korvo::game::logic
