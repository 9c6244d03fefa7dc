#include "game/level/tasks/compound_part_flight.h"

#include "engine/sound.h"
#include "game/logic/data/obj_reaction.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/material_obj.h"
#include "game/scene/effects/gui_payloads.h"
#include "game/scene/game_interface.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/obj_shape.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

namespace korvo::game::gui {

namespace {

void play_object_sound(const std::string& relative)
{
    if (!relative.empty())
        engine::play_sound_file(logic::object_sound_path(relative), false, false);
}

} // namespace

SetCompoundPartRenderer::SetCompoundPartRenderer(GameInterface& desktop,
                                                 const logic::GameActionData_SetCompoundPart& action)
    : BasicGameRenderer(desktop, 0, flight_level), m_packets(desktop.packet_sender()), m_data(action.data),
      m_compound(action.compound_obj)
{
    const std::shared_ptr<logic::MaterialObj> compound = m_compound.lock();
    if (compound)
        m_compound_renderer = desktop.find_renderer(*compound);
    const int part_index = m_data ? m_data->part_index : -1;
    if (compound && m_packets.linked()) {
        auto items = std::make_shared<GameAction_GetCompoundObjItemsRenderer>(compound.get(), part_index);
        m_packets.send_packet(logic::GameAction(logic::game_action_get_compound_obj_items_renderer, items));
        if (!items->renderer.expired())
            set_level(flight_level_over_items);
    }
    const std::shared_ptr<logic::MaterialObj> part = action.part_obj.lock();
    auto part_renderer = part ? std::dynamic_pointer_cast<ObjRenderer>(desktop.find_renderer(*part)) : nullptr;
    // Without the part's picture nothing flies: the part counts as arrived at once, so that
    // neither the compound object nor the level waits for a flight that cannot come.
    if (soft_check(part_renderer != nullptr, "obj_renderer") && part_renderer->drawer().presentation_drawer_curr()) {
        set_plane(part_renderer->get_plane());
        if (std::shared_ptr<fw::MemoryImage> image = snapshot_image(part_renderer->drawer())) {
            const math::Point2<float> at = scene_pos(part_renderer->drawer());
            const math::Point2<float> start{at.x + static_cast<float>(image->GetWidth()) * 0.5f,
                                            at.y + static_cast<float>(image->GetHeight()) * 0.5f};
            m_spot.init(image, start, start, skin_node);
            m_spot.init(image, start, target(), skin_node);
        }
    }
    if (m_data)
        play_object_sound(m_data->sound_moving_start);
    if (!m_packets.linked())
        return;
    m_packets.subscribe(logic::game_action_scene_idle_query, [this](const logic::GameAction& a) {
        if (auto* data = a.data<logic::GameActionData_Bool>(); data && !expired())
            data->value = false;
    });
    auto veto_compound = [this](const logic::GameAction& a) {
        auto* data = a.data<logic::GameActionData_IsObjTakeable>();
        const std::shared_ptr<logic::MaterialObj> compound_obj = m_compound.lock();
        if (data && compound_obj && data->value.first == compound_obj.get() && !expired())
            data->value.second = false;
    };
    m_packets.subscribe(logic::game_action_may_change_obj_state, veto_compound);
    m_packets.subscribe(logic::game_action_is_obj_takeable, veto_compound);
    m_packets.subscribe(logic::game_action_compound_obj_part_query, [this](const logic::GameAction& a) {
        auto* data = a.data<GameAction_CompoundObjPart_Bool>();
        if (data && m_data && data->compound_obj == m_compound.lock().get() && data->part_index == m_data->part_index &&
            !m_arrived)
            data->flag = false;
    });
}

SetCompoundPartRenderer::~SetCompoundPartRenderer() = default;

math::Point2<float> SetCompoundPartRenderer::target() const
{
    const std::shared_ptr<logic::MaterialObj> compound = m_compound.lock();
    if (!soft_check(compound != nullptr, "!m_obj_compound.expired()"))
        return m_spot.position();
    if (m_data && m_data->has_pos_shift_dst)
        return {compound->position().point.x + m_data->pos_shift_dst.x,
                compound->position().point.y + m_data->pos_shift_dst.y};
    // The part's own place needs the compound drawer's part pictures; until then the part
    // goes to the middle of the compound object as it shows.
    if (auto renderer = std::dynamic_pointer_cast<ObjRenderer>(m_compound_renderer.lock())) {
        const math::RectF r = renderer->drawer().bounding_rect();
        if (r.right > r.left && r.bottom > r.top)
            return {(r.left + r.right) * 0.5f, (r.top + r.bottom) * 0.5f};
    }
    return compound->position().point;
}

bool SetCompoundPartRenderer::expired() const
{
    if (m_compound_renderer.expired())
        return true;
    if (!m_spot.arrived())
        return false;
    return !(m_data && m_data->need_appear_compound_part_and_disappear_obj) || m_spot.finished();
}

void SetCompoundPartRenderer::update(float dt)
{
    m_spot.update(target(), dt);
    if (m_spot.arrived() && !m_arrived) {
        m_arrived = true;
        if (m_data)
            play_object_sound(m_data->sound_appearance_start);
    }
}

} // namespace korvo::game::gui
