#include "game/logic/persons/person.h"

#include "game/logic/game/game.h"
#include "game/logic/level/plane.h"
#include "game/logic/level/soft_check.h"

namespace korvo::game::logic {

Person::Person(std::shared_ptr<const Params> params)
    : m_params(params ? std::move(params) : std::make_shared<const Params>())
{
}

void Person::on_attached()
{
    GamePacketSender* sender = game() ? game()->packet_sender() : nullptr;
    if (soft_check(sender != nullptr, "game_packet_sender_")) {
        m_packet_client.set_sender(sender);
        m_packet_client.subscribe(game_action_bonus_task_fail, [this](const GameAction&) { on_bonus_task_fail(); });
        m_packet_client.subscribe(game_action_bonus_task_complete,
                                  [this](const GameAction&) { on_bonus_task_complete(); });
    }
    if (!params().is_dialog_person()) {
        set_points_from_image();
        reset_position();
    }
}

void Person::set_points_from_image()
{
    if (!soft_check(m_image_size.has_value(), "image"))
        return;
    const auto bottom = static_cast<std::int32_t>(logical_screen_height()) - m_image_size->y;
    m_start = {-m_image_size->x, bottom};
    m_target = {0, bottom};
}

void Person::reset_position()
{
    m_phase = phase_entering;
    m_position = {static_cast<float>(m_start.x), static_cast<float>(m_start.y)};
    m_movement.start(0.0f, 1.0f, params().move_params);
}

void Person::start_leaving()
{
    m_phase = phase_leaving;
    m_movement.start(0.0f, 1.0f, params().move_params);
}

void Person::slide(const math::Point2I& from, const math::Point2I& to)
{
    const float v = m_movement.value();
    m_position = {static_cast<float>(from.x) + static_cast<float>(to.x - from.x) * v,
                  static_cast<float>(from.y) + static_cast<float>(to.y - from.y) * v};
}

void Person::on_update(float dt)
{
    if (m_phase != phase_entering && m_phase != phase_leaving)
        return;
    m_movement.update(dt);
    if (m_phase == phase_entering) {
        slide(m_start, m_target);
        if (m_movement.complete())
            m_phase = phase_standing;
    } else {
        slide(m_target, m_start);
        if (m_movement.complete())
            m_phase = phase_gone;
    }
}

} // namespace korvo::game::logic
