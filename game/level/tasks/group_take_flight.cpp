/*
 * Holds a group item back from completing while the picture of its taken object is on the way. The
 * constructor sets the block, shows the items and launches the spot. Each update then steers the
 * spot toward target(), which follows the item, until arrive() lifts the block. A launch that
 * never starts and a flight destroyed early go through arrive() as well.
 */
#include "game/level/tasks/group_take_flight.h"

#include "engine/gui/skin.h"
#include "engine/sound.h"
#include "game/level/tasks/group_elements_renderer.h"
#include "game/logic/objects/game_action.h"
#include "game/scene/game_interface.h"
#include "imaging/images/image.h"
#include "k/log.h"

namespace korvo::game::level {

void preload_group_take_sound() { preload_take_sound(TaskElementGroup_TakeObjRenderer::skin_node); }

TaskElementGroup_TakeObjRenderer::TaskElementGroup_TakeObjRenderer(
    scene::GameInterface& desktop, std::shared_ptr<fw::Image> image, const math::Point2<float>& image_pos,
    std::weak_ptr<TaskElementGroupElementsRenderer> group, int item_index)
    : scene::BasicGameRenderer(desktop, 0, drawing_level), m_packets(desktop.packet_sender()),
      m_group(std::move(group)), m_item_index(item_index)
{
    if (m_packets.linked())
        m_packets.subscribe(logic::game_action_scene_idle_query, [this](const logic::GameAction& action) {
            // Writes only false, so a refusal from another listener stands; after expiry the
            // answer is left as it came.
            if (auto* data = action.data<logic::GameActionData_Bool>(); data && !expired())
                data->value = false;
        });
    if (auto items = m_group.lock()) {
        plane = items->plane;
        // The block must come before the launch: when no flight starts, arrive() below has to be
        // the last to set the flag.
        items->set_item_completing_avail(m_item_index, false);
        items->show_items();
    } else {
        soft_check_failed("!group_renderer.expired()");
    }
    m_spot.launch(image, image_pos, [this] { return target(); }, skin_node);
    // Without a picture nothing flies: the item may complete at once rather than wait.
    if (!m_spot.started())
        arrive();
}

TaskElementGroup_TakeObjRenderer::~TaskElementGroup_TakeObjRenderer()
{
    // A flight dropped before it arrived does not keep its item from completing.
    if (!m_arrived)
        arrive();
}

math::Point2<float> TaskElementGroup_TakeObjRenderer::target()
{
    // With the items gone the spot's own position is the target, so it is given nowhere new to go.
    auto items = m_group.lock();
    if (!items)
        return m_spot.position();
    const math::Point2F at = items->item_position(m_item_index);
    if (!m_target_offset_inited) {
        // The picture lands on the middle the item's box has now, following the item.
        const auto box = items->item_rect(m_item_index);
        // Measured once: an item at (100, 50) with the box 90, 40, 150, 80 has its middle at (120,
        // 60), so the offset is (20, 10).
        m_target_offset = {(box[0] + box[2]) * 0.5f - at.x, (box[1] + box[3]) * 0.5f - at.y};
        m_target_offset_inited = true;
    }
    return {at.x + m_target_offset.x, at.y + m_target_offset.y};
}

void TaskElementGroup_TakeObjRenderer::arrive()
{
    if (auto items = m_group.lock())
        items->set_item_completing_avail(m_item_index, true);
    m_arrived = true;
}

void TaskElementGroup_TakeObjRenderer::draw(fw::Graphics& g)
{
    m_spot.draw(g);
    draw_flight_debug_lines(g, m_spot, target());
}

void TaskElementGroup_TakeObjRenderer::update(float dt)
{
    m_spot.update(target(), dt);
    // m_arrived keeps this to one call, also when the constructor has already arrived.
    if (m_spot.arrived() && !m_arrived) {
        soft_check(!m_group.expired(), "!m_group_renderer.expired()");
        arrive();
    }
}

} // namespace korvo::game::level
