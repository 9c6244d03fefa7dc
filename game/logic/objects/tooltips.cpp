/*
 * Decides when an object's title appears as a tooltip and when it goes away. Each update tracks
 * how long the cursor has rested and what lies under it, and a bad click skips the waiting; both
 * paths end in show_title_of, which hides the old tooltip, requests a new one by action and
 * remembers the object. The manager owns the interface that reports expiry and holds the hiding
 * interface only weakly. Tooltip state is never saved, so construction, copying and loading begin
 * from the same fresh state.
 */
#include "game/logic/objects/tooltips.h"

#include <cmath>
#include <limits>

#include "game/logic/level/level_context.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/logic/objects/material_obj.h"
#include "k/factory.h"
#include "k/io/stream.h"
#include "k/log.h"

namespace korvo::game::logic {

KORVO_REGISTER_FACTORY(korvo::game::logic::ObjsTooltipsManager);

TooltipInterface::TooltipInterface(std::function<void()> hide) : hide_tooltip_handler(std::move(hide))
{
    // The member is checked, not the parameter, which has already been moved from.
    soft_check(static_cast<bool>(hide_tooltip_handler), "hide_tooltip_handler");
}

TooltipManagerInterface::TooltipManagerInterface(std::function<void()> expired)
    : on_tooltip_expired_handler(std::move(expired))
{
    soft_check(static_cast<bool>(on_tooltip_expired_handler), "on_tooltip_expired_handler");
}

bool has_tooltip_reaction(const MaterialObj& obj)
{
    const ObjData* kind = obj.obj_data();
    if (!kind || obj.state_index() >= kind->states.size())
        return false;
    for (const ObjReaction& r : kind->states[obj.state_index()].reactions)
        if (r.action_type == obj_action_tooltip)
            return true;
    return false;
}

ObjsTooltipsManager::ObjsTooltipsManager() { start_fresh(); }

// A copy starts without a tooltip, like a loaded manager.
ObjsTooltipsManager::ObjsTooltipsManager(const ObjsTooltipsManager& other) : Obj(other) { start_fresh(); }

void ObjsTooltipsManager::start_fresh()
{
    m_manager_interface.reset();
    m_tooltip_interface.reset();
    m_tooltip_cursor = {};
    m_obj.reset();
    m_last_cursor = {-1.0f, -1.0f};
    // With infinity as the last move time the resting test in on_update cannot pass, so no title
    // shows until an update has seen the cursor away from (-1, -1) and stored a real time.
    m_last_move_time = std::numeric_limits<float>::infinity();
}

void ObjsTooltipsManager::save(io::OStream& out) const
{
    Obj::save(out);
    io::write_version(out, 0);
}

void ObjsTooltipsManager::load(io::IStream& in)
{
    Obj::load(in);
    std::uint8_t version = 0;
    in.read_byte(version);
    start_fresh();
}

void ObjsTooltipsManager::subscribe_packets()
{
    GamePacketSender* sender = game() ? game()->packet_sender() : nullptr;
    if (!soft_check(sender != nullptr, "game_packet_sender_"))
        return;
    m_packet_client.set_sender(sender);
    m_packet_client.subscribe(game_action_bad_click, [this](const GameAction& packet) { on_bad_click(packet); });
}

void ObjsTooltipsManager::show_title_of(const std::weak_ptr<MaterialObj>& obj)
{
    std::shared_ptr<MaterialObj> wanted = obj.lock();
    // A repeated request for the same object stops here, so on_update may call this on each update
    // without recreating the tooltip.
    if (wanted == m_obj.lock())
        return;
    if (std::shared_ptr<TooltipInterface> tooltip = m_tooltip_interface.lock())
        if (tooltip->hide_tooltip_handler)
            tooltip->hide_tooltip_handler();
    std::string title;
    if (wanted) {
        if (std::shared_ptr<PresentationData> p = wanted->presentation_data_curr())
            title = p->title_key.str();
    }
    if (!title.empty() && game()) {
        const math::Point2F cursor = game()->cursor_position();
        m_manager_interface = std::make_shared<TooltipManagerInterface>([this] { on_tooltip_expired(); });
        auto data = std::make_shared<GameActionCreateTooltip>();
        data->skin_path = std::string(skin_path) + "/tooltip";
        data->position = math::Vector2I(static_cast<int>(cursor.x), static_cast<int>(cursor.y));
        data->owner = m_manager_interface;
        data->obj_title_key = title;
        game()->send_action(GameAction(game_action_create_tooltip, data));
        // This is read after the action is sent, since the receiver puts its hiding interface into
        // the shared data while handling it.
        m_tooltip_interface = data->tooltip_interface;
        m_tooltip_cursor = cursor;
    }
    // The object is remembered even when it has no title, so the next update does not start over
    // for it.
    m_obj = wanted;
}

void ObjsTooltipsManager::on_tooltip_expired() { m_obj.reset(); }

void ObjsTooltipsManager::on_update(float)
{
    LevelContext* g = game();
    if (!g)
        return;
    const math::Point2F cursor = g->cursor_position();
    if (cursor.x != m_last_cursor.x || cursor.y != m_last_cursor.y) {
        m_last_cursor = cursor;
        m_last_move_time = g->play_time();
    }
    std::shared_ptr<MaterialObj> at = g->obj_at_cursor();
    // With a waiting time of 0.5 and the last move at 10.0, the title may show from play time 10.5
    // on. Objects whose current state has a tooltip reaction are left out.
    if (at && g->settings().time_for_tooltip + m_last_move_time <= g->play_time() && !has_tooltip_reaction(*at)) {
        show_title_of(at);
        return;
    }
    std::shared_ptr<MaterialObj> kept = m_obj.lock();
    if (!kept)
        return;
    const math::Point2F d = m_last_cursor - m_tooltip_cursor;
    const float hide = g->settings().tooltip_hide_distance;
    // The distance is measured from where the tooltip was requested, not from the previous update.
    // With a hide distance of 20, a shift of (12, 16) gives 400, which is not above 400, so the
    // tooltip stays.
    if (at != kept || d.x * d.x + d.y * d.y > hide * hide)
        show_title_of({});
}

void ObjsTooltipsManager::on_bad_click(const GameAction&)
{
    LevelContext* g = game();
    if (!g)
        return;
    std::shared_ptr<MaterialObj> at = g->obj_at_cursor();
    if (at == m_obj.lock())
        return;
    // The old title is hidden first and separately, so that it also goes when the new object has a
    // tooltip reaction or nothing lies under the cursor.
    show_title_of({});
    if (at && !has_tooltip_reaction(*at))
        show_title_of(at);
}

} // namespace korvo::game::logic
