#pragma once
// A taken object's picture flying to the item that shows its element around a group's
// base object. The item is shown if it was hidden and may not complete until the picture
// lands; while it flies the level does not end.
#include <memory>

#include "game/level/tasks/take_flights.h"
#include "game/logic/objects/game_packets.h"
#include "game/scene/renderers.h"

namespace korvo::game::level {

class TaskElementGroupElementsRenderer;

// The start sound of the flights to group items, loaded (not played) while the level loads.
void preload_group_take_sound();

class TaskElementGroup_TakeObjRenderer : public scene::BasicGameRenderer {
public:
    static constexpr const char* skin_node = "menu/TaskElementGroup_TakeObjRenderer";
    // Just above the items.
    static constexpr std::int32_t drawing_level = 546250000;

    // image_pos is the top-left scene position of the object's picture.
    TaskElementGroup_TakeObjRenderer(scene::GameInterface& desktop, std::shared_ptr<fw::Image> image,
                                     const math::Point2<float>& image_pos,
                                     std::weak_ptr<TaskElementGroupElementsRenderer> group, int item_index);
    ~TaskElementGroup_TakeObjRenderer() override;

    bool expired() const override { return m_spot.finished(); }
    void draw(fw::Graphics& g) override;
    void draw_shadow(fw::Graphics&) override {}
    void update(float dt) override;
    bool visible_while_paused() const override { return true; }

    const ObjMovingSpot& spot() const { return m_spot; }
    bool arrived() const { return m_arrived; }

private:
    math::Point2<float> target();
    void arrive();

    logic::GamePacketClient m_packets;
    std::weak_ptr<TaskElementGroupElementsRenderer> m_group;
    int m_item_index = -1;
    ObjMovingSpot m_spot;
    math::Point2<float> m_target_offset{0.f, 0.f};
    bool m_target_offset_inited = false;
    bool m_arrived = false;
};

} // namespace korvo::game::level
