#pragma once
// One cell of the pipe board: its piece, turned a quarter at a time. A free piece rises
// (its lifted image grows to full size), plays its turn animation once per quarter turn
// and settles again; while it moves it lets no water through. A resting piece the water
// reaches shows its activation image over its resting one.
#include "game/minigames/pipe/pipe_settings.h"
#include "k/math/vector2.h"

#include <array>
#include <cstdint>
#include <memory>

namespace fw {
class Graphics;
class Image;
} // namespace fw
namespace korvo::engine {
class AnimationSpot;
}

namespace korvo::pipe {

class PipeConnection;

class PipeElement {
public:
    enum State : std::int32_t { at_rest = 0, lifting = 1, turning = 2, lowering = 3 };
    enum Direction : std::int32_t { clockwise = 0, counter_clockwise = 1 };
    static constexpr std::int32_t pending_turns_max = 3;
    static constexpr float activation_full = 255;

    // The cell (x column, y row) with its kind; a free cell also loads its turn and
    // lifted images.
    PipeElement(PipeConnection& owner, int x, int y, const PipeElementDesc& desc, std::int32_t rotation,
                bool rotatable);
    ~PipeElement();
    PipeElement(const PipeElement&) = delete;
    PipeElement& operator=(const PipeElement&) = delete;

    // A press of a button over the cell: starts a turn at rest, queues or clears further
    // turns while turning; ignored while rising or settling and by a fixed piece.
    void click(std::int32_t direction);
    void update(float dt);
    void draw(fw::Graphics& graphics);

    int x() const { return m_x; }
    int y() const { return m_y; }
    const PipeElementDesc& desc() const { return m_desc; }
    bool rotatable() const { return m_rotatable; }
    std::int32_t rotation() const { return m_rotation; }
    void set_rotation(std::int32_t rotation);
    std::int32_t state() const { return m_state; }
    float lift() const { return m_lift; }
    std::int32_t pending_turns() const { return m_pending_turns; }
    std::int32_t turn_direction() const { return m_turn_direction; }
    float activation() const { return m_activation; }
    // The scale at which the lifted image covers the resting image's area; 1 without
    // either image.
    float lift_scale() const;
    math::Point2F centre() const;
    const engine::AnimationSpot* turn_animation(int rotation) const { return m_turns[std::size_t(rotation)].get(); }
    const engine::AnimationSpot* lifted_spot() const { return m_lifted.get(); }

private:
    void load_turn_animations();
    void load_lifted_image();
    void update_lifting(float dt);
    void update_turning(float dt);
    void update_lowering(float dt);
    void update_activation(float dt);
    // The turn animation of the current rotation from its start (clockwise) or its end.
    void start_turn_animation();
    void set_state(std::int32_t state);
    void set_lifted_rotation(std::int32_t quarter_turns);
    void draw_at_rest(fw::Graphics& graphics);
    void draw_lifted(fw::Graphics& graphics);

    PipeConnection& m_owner;
    int m_x, m_y;
    PipeElementDesc m_desc;
    bool m_rotatable;
    std::array<std::shared_ptr<fw::Image>, side_count> m_turn_images;
    std::shared_ptr<fw::Image> m_image_down, m_image_up, m_image_activation;
    std::array<std::unique_ptr<engine::AnimationSpot>, side_count> m_turns;
    std::unique_ptr<engine::AnimationSpot> m_lifted;
    std::int32_t m_rotation;
    std::int32_t m_state = at_rest;
    float m_lift = 0;
    std::int32_t m_pending_turns = 0;
    std::int32_t m_turn_direction = clockwise;
    float m_activation = 0;
};

} // namespace korvo::pipe
