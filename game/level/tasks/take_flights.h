#pragma once
// A taken object's picture flying to where its task element is shown: it moves from the
// object to a target that may itself move, turns a whole number of times on long
// flights, shrinks toward a small size and fades out on arrival. While it flies the
// level does not end and the element's cell does not start to disappear.
#include "game/level/tasks/element_effects.h"
#include "game/lib/movement.h"
#include "game/logic/objects/game_packets.h"
#include "game/scene/renderers.h"
#include "k/math/vector2.h"

#include <functional>
#include <memory>
#include <string>

namespace fw {
class Graphics;
class Image;
} // namespace fw

namespace korvo::game::level {

class TaskElementInterface;

class ObjMovingSpot {
public:
    // From the common skin node: "/moving_params" (100 each when absent), "rotation_speed"
    // (10), "size_fit_dst" (20;20) and "/image_disappearance_params".
    void init(std::shared_ptr<fw::Image> image, const math::Point2<float>& start, const math::Point2<float>& target,
              const std::string& skin_node);
    // A taken object's flight: the picture (drawn at image_pos) leaves from its middle for
    // the target with the node's start sound; without a picture ("image" logged) nothing
    // starts.
    void launch(std::shared_ptr<fw::Image> image, const math::Point2<float>& image_pos,
                const std::function<math::Point2<float>()>& target, const std::string& skin_node);
    void update(const math::Point2<float>& target, float dt);
    void draw(fw::Graphics& g) const;

    bool started() const { return m_image != nullptr; }
    // The image reached its target; a spot never started counts as arrived, so that
    // nothing waits for a flight that cannot come.
    bool arrived() const { return !m_image || m_progress >= 1.0f; }
    // The closing fade is over (at once for a spot never started).
    bool finished() const { return !m_image || (m_fade && m_fade->finished()); }
    float progress() const { return m_progress; }
    math::Point2<float> position() const { return m_position; }
    math::Point2<float> start() const { return m_start; }
    float rotation() const { return m_rotation; }
    float scale() const { return m_scale; }
    // The whole turns of the flight, in radians: none for short ones.
    float total_turn() const { return m_total_turn; }

private:
    std::shared_ptr<fw::Image> m_image;
    lib::MovementParams m_params{100.0f, 100.0f, 100.0f};
    lib::Movement m_movement;
    AlphaParams m_fade_params;
    std::shared_ptr<DisappearanceByAlpha> m_fade;
    math::Point2<float> m_start{0.0f, 0.0f};
    math::Point2<float> m_position{0.0f, 0.0f};
    float m_progress = 0.0f;
    float m_total_turn = 0.0f;
    float m_rotation = 0.0f;
    float m_scale = 1.0f;
    float m_scale_end = 1.0f;
};

// The switch of the skin that sends taken objects to their cells ("enabled" of
// "menu/TaskElementInterface_TakeObjRenderer"; off when missing).
bool take_obj_to_task_enabled();

// The start sound of a flight's skin node, loaded (not played) while the level loads.
void preload_take_sound(const char* skin_node);
void preload_task_take_sound();

// Under "debug/@debug_out": a red line from the flight's start to the picture and, until
// it arrives, a green cross where the picture would be on the straight way to the target.
void draw_flight_debug_lines(fw::Graphics& g, const ObjMovingSpot& spot, const math::Point2<float>& target);

// The flight of a taken object to its cell in the task-list panel.
class TaskElementInterface_TakeObjRenderer : public scene::BasicGameRenderer {
public:
    static constexpr const char* skin_node = "menu/TaskElementInterface_TakeObjRenderer";
    // Above the task-list panel, drawn after the HUD.
    static constexpr std::int32_t drawing_level = 810000000;

    // image_pos is the top-left scene position of the object's picture.
    TaskElementInterface_TakeObjRenderer(scene::GameInterface& desktop, std::shared_ptr<fw::Image> image,
                                         const math::Point2<float>& image_pos,
                                         std::weak_ptr<TaskElementInterface> cell);
    ~TaskElementInterface_TakeObjRenderer() override;

    bool expired() const override { return m_spot.finished(); }
    void draw(fw::Graphics& g) override;
    void draw_shadow(fw::Graphics&) override {}
    void update(float dt) override;
    bool visible_while_paused() const override { return true; }

    const ObjMovingSpot& spot() const { return m_spot; }
    bool arrived() const { return m_arrived; }

private:
    math::Point2<float> target() const;
    void arrive();

    logic::GamePacketClient m_packets;
    std::weak_ptr<TaskElementInterface> m_cell;
    ObjMovingSpot m_spot;
    bool m_arrived = false;
};

} // namespace korvo::game::level
