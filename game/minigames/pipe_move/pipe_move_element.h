#pragma once
// One cut piece of the pipe: its picture and shadow, its four sides with their joints,
// and the way it moves. A loose piece follows the cursor while held; near a place where
// it fits it slides there (attaching) and, let go, is welded in with sparks along its
// joints (attached); held and pulled far enough it comes off again (detaching). Its
// colour fades toward the one that tells which ends of the pipe it reaches.
#include "engine/gui/animation_spot.h"
#include "game/lib/movement.h"
#include "game/minigames/pipe_move/pipe_move.h"
#include "game/minigames/pipe_move/pipe_move_precompute.h"
#include "imaging/images/color.h"
#include "k/math/vector2.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace fw {
class Graphics;
class Image;
class MemoryImage;
} // namespace fw

namespace korvo::pipe_move {

class PipeMoveElement {
public:
    enum ImageState : std::int32_t {
        image_state_not_attached = 0,
        image_state_attached = 1,
        image_state_attaching = 2,
        image_state_detaching = 3,
    };

    struct Joint {
        math::Point2I p0{0, 0}, p1{0, 0};
        fw::Color colour;
        JointId link;
        bool linked() const { return !link.element.expired(); }
    };

    struct ElementSide {
        math::Point2I p0{0, 0}, p1{0, 0};
        math::Vector2I normal{0, 0};
        std::vector<Joint> joints;
    };

    // Sparks running along one joint while the piece is welded.
    class AttachingEffect {
    public:
        AttachingEffect(PipeMoveElement& element, const Connection& connection);
        void update(float dt);
        void draw(fw::Graphics& graphics);
        const engine::AnimationSpot& spot() const { return m_spot; }

    private:
        PipeMoveElement* m_element;
        std::int32_t m_side;
        std::int32_t m_index;
        engine::AnimationSpot m_spot;
    };

    PipeMoveElement(PipeMove& game, const game::minigames::ImageCutterByMask::Piece& piece,
                    std::shared_ptr<fw::MemoryImage> shadow, math::Point2I position, std::int32_t z);
    PipeMoveElement(const PipeMoveElement&) = delete;
    PipeMoveElement& operator=(const PipeMoveElement&) = delete;

    void set_joints(const std::vector<JointData>& joints);
    void add_joint(const JointData& joint);
    void set_fixed();
    void set_z(std::int32_t z);
    std::int32_t z() const { return m_z; }
    void set_color(const fw::Color& colour) { m_colour = colour; }
    const fw::Color& color() const { return m_colour; }

    std::int32_t image_state() const { return m_image_state; }
    bool is_catched() const { return m_catched; }
    bool attached() const { return m_attached; }
    bool fixed() const { return m_fixed; }
    // The position rounded to whole pixels.
    math::Point2I position() const;
    math::Point2F exact_position() const { return m_position; }
    // Where the piece was cut out of the pipe picture: its place in the finished pipe.
    math::Point2I cut_position() const { return m_cut_position; }
    math::Point2F shadow_position() const { return m_shadow_position; }
    void set_position(const math::Point2F& position) { m_position = position; }
    void set_shadow_position(const math::Point2F& position) { m_shadow_position = position; }
    const std::array<ElementSide, 4>& sides() const { return m_sides; }
    Joint& joint(std::int32_t side, std::int32_t index);
    JointId& link(std::int32_t side, std::int32_t index) { return joint(side, index).link; }
    const std::shared_ptr<fw::MemoryImage>& image() const { return m_image; }
    int width() const;
    int height() const;
    // The drawing scale of the piece now: lifted while held or moving.
    float draw_scale() const;

    // An opaque pixel of the picture lies at the point.
    bool hit(const math::Point2I& point) const;
    bool has_attaching_effects() const { return !m_effects.empty(); }
    float welding_progress() const { return m_welding_progress; }
    // The colour of the ends it reaches, once welded in.
    fw::Color target_color() const;

    void press();
    void release();
    void update(float dt);

    void start_attaching(const AttachInfo& info);
    void start_welding(const AttachInfo& info);
    void finish_attach(const AttachInfo& info);
    void start_detaching(bool by_cursor);
    void finish_detaching(const math::Point2I& point);
    void drop(bool to_bottom);

    void draw(fw::Graphics& graphics);
    void draw_shadow(fw::Graphics& graphics);
    void draw_attaching_effects(fw::Graphics& graphics);

private:
    // Carries a position along a vector as a movement runs from 0 to 1.
    struct PositionMovement {
        math::Vector2F vector{0, 0};
        game::lib::Movement movement;
        float last_value = 0;
        void start(const math::Vector2F& v, const game::lib::MovementParams& params);
        // Moves the position by the part of the vector the movement covered since.
        void update(float dt, math::Point2F& position);
        bool complete() const { return !movement.started() || movement.complete(); }
    };

    void update_state();
    void update_welding(float dt);
    void update_color(float dt);
    void follow_cursor();
    void update_cursor();
    void take_z_of_partner(const AttachInfo& info);
    void start_dragging();
    void stop_dragging();
    void remove_effects() { m_effects.clear(); }
    void place_spot(engine::AnimationSpot& spot, const math::Point2F& exact, const math::Point2F& rounded) const;
    bool moving() const { return m_image_state == image_state_attaching || m_image_state == image_state_detaching; }

    PipeMove* m_game;
    std::int32_t m_image_state = image_state_not_attached;
    bool m_attached = false;
    bool m_catched = false;
    bool m_fixed = false;
    bool m_weld_after_attach = false;
    std::shared_ptr<fw::MemoryImage> m_image;
    fw::Color m_colour{255, 255, 255, 255};
    std::shared_ptr<fw::MemoryImage> m_shadow_image;
    engine::AnimationSpot m_image_spot;
    engine::AnimationSpot m_shadow_spot;
    math::Point2F m_position{0, 0};
    math::Point2F m_shadow_position{0, 0};
    math::Point2I m_cut_position{0, 0};
    std::int32_t m_z = 0;
    std::array<ElementSide, 4> m_sides;
    AttachInfo m_attach_info;
    math::Point2I m_catch_point{0, 0};
    float m_welding_progress = 0;
    std::vector<std::shared_ptr<AttachingEffect>> m_effects;
    PositionMovement m_position_movement;
    PositionMovement m_shadow_movement;
    bool m_dragging = false;
    math::Point2I m_last_cursor{0, 0};
};

} // namespace korvo::pipe_move
