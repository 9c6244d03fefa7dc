// What every material object does at run time: object events, reactions and their
// actions, clicks, light sources, the cursor over it, retried state changes and the
// tooltips of tooltip actions.
#include <cmath>
#include <optional>

#include "game/logic/level/level_context.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/shape.h"
#include "game/logic/objects/game_packets.h"
#include "game/logic/objects/sound.h"
#include "game/logic/objects/task_element_manager_base.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/objects/object_queries.h"
#include "game/logic/objects/material_obj_impl.h"
#include "game/logic/objects/tooltips.h"
#include "k/log.h"
#include "k/profiler.h"
#include "data_access/config.h"

namespace korvo::game::logic {
namespace {

engine::ConfigValueReadOnly<bool> create_empty_wav_for_event_sound("debug/@create_empty_wav_for_event_sound", false);

constexpr const char* objs_tooltip_skin_path = "menu/game/objs/tooltip";

} // namespace

// The file name is the presentation name with nothing added: "lamp" gives a path ending in
// event_click/lamp. load_sounds() relies on this same function, so a change here moves loading and
// playing together.
std::string click_sound_path(StrDup presentation)
{
    return "data/sound/game/Objects/Reactions/event_click/" + presentation.str();
}

std::string take_sound_path(StrDup presentation)
{
    return "data/sound/game/Objects/Reactions/event_take/" + presentation.str();
}

// ---- packets ----------------------------------------------------------------------------------

void MaterialObj::subscribe_packets()
{
    // The sender comes from the game, so the object must be attached before it subscribes.
    GamePacketSender* sender = game() ? game()->packet_sender() : nullptr;
    if (!soft_check(sender != nullptr, "game_packet_sender_"))
        return;
    // Set before the subscriptions below, which go through this client.
    m_packet_client.set_sender(sender);
    // The callbacks hold a bare pointer to the object, so the subscriptions must not outlive it.
    m_packet_client.subscribe(game_action_take_obj, [this](const GameAction& packet) {
        const GameActionTakeObj* data = packet.data<GameActionTakeObj>();
        if (!soft_check(data != nullptr, "game_action.data<GameActionTakeObj>()"))
            return;
        // The packet can name another object; only the one being taken turns it into an event of
        // its own.
        if (data->obj == this)
            on_obj_event(make_obj_event(obj_event_take));
    });
    // Which of the two optional packets some state of the kind reacts to, found in one
    // pass over the kind's reactions: this runs for every object a level attaches.
    bool on_animation_played = false;
    // Most of the work is avoided by not subscribing: an object whose kind never reacts to these
    // events is not called for their packets. All states are examined, not just the current one,
    // since the state can change later.
    bool on_task_element = false;
    if (const ObjData* kind = obj_data()) {
        for (const ObjState& state : kind->states) {
            for (const ObjReaction& r : state.reactions) {
                // Matched without event data, since no actual event exists yet. The real data is
                // matched again in on_obj_event().
                on_animation_played = on_animation_played || r.matches_event(obj_event_animation_has_played, nullptr);
                on_task_element = on_task_element || r.matches_event(obj_event_task_element_complete, nullptr);
            }
        }
    }
    if (on_animation_played) {
        m_packet_client.subscribe(game_action_obj_animation_played, [this](const GameAction& packet) {
            const GameActionData_ObjWeak* data = packet.data<GameActionData_ObjWeak>();
            if (!soft_check(data != nullptr,
                            "game_action.data<GameActionData_Value<boost::weak_ptr<logic::MaterialObj> > >()"))
                return;
            // An expired pointer locks to null and so never equals this object.
            if (data->value.lock().get() == this)
                on_obj_event(make_obj_event(obj_event_animation_has_played));
        });
    }
    if (on_task_element) {
        // The record lives inside the object, so this pointer is valid exactly as long as the
        // object is.
        Impl* impl = m.get();
        m_packet_client.subscribe(game_action_task_element_complete,
                                  [impl](const GameAction& packet) { impl->on_task_element(packet); });
    }
}

void MaterialObj::Impl::on_task_element(const GameAction& packet)
{
    const GameActionData_TaskElementManager* data = packet.data<GameActionData_TaskElementManager>();
    if (!soft_check(data != nullptr, "game_action.data<GameActionData_Value<TaskElementManagerBase&> >()"))
        return;
    const std::optional<StrDup> element_id = data->value.element_id();
    // A manager without an element id cannot be matched to a reaction, so no event is raised.
    if (!soft_check(element_id.has_value(), "element_data"))
        return;
    // The id goes along as event data, so that matches_event() can compare it for each reaction.
    owner->on_obj_event(make_obj_event(obj_event_task_element_complete,
                                       std::make_shared<ObjEventTaskElementComplete>(*element_id)));
}

// ---- events and actions ---------------------------------------------------------------------------

bool MaterialObj::on_obj_event(const GameAction& event)
{
    ProfileScope scope("MaterialObj::on_obj_event()");
    bool reacted = false;
    const ObjEventData* data = obj_event_data(event);
    // Holds a share of the kind for the whole pass, because an action can lead to a new lookup
    // that replaces the cached pointer. A state index past the kind's states simply has no
    // reactions.
    if (const std::shared_ptr<ObjData> kind = obj_data_sp(); kind && m_state_index < kind->states.size()) {
        // A copy: an action may change the state (and so the list) while it runs.
        const std::vector<ObjReaction> reactions = kind->states[m_state_index].reactions;
        for (const ObjReaction& r : reactions) {
            if (r.matches_event(event.id(), data)) {
                execute_action(r);
                // A match counts as a reaction even if the action then does nothing, for instance
                // because a required item is missing.
                reacted = true;
            }
        }
    }
    {
        ProfileScope sounds("реакции по наличию данных");
        const int id = event.id();
        if (id == obj_event_click || id == obj_event_take) {
            // The name is asked for after the reactions. If a click moved the object from a state
            // shown as "closed" to one shown as "open", the path ends in "open".
            const std::string path =
                id == obj_event_click ? click_sound_path(presentation_curr_name()) : take_sound_path(presentation_curr_name());
            if (game() && game()->sound().play_sound_file(path, false, create_empty_wav_for_event_sound.get()))
                reacted = true;
        } else if (id == -1 || id == obj_events_num) {
            // Both values lie just outside the range of event ids, so they are reported.
            soft_check_failed("false");
        }
    }
    return reacted;
}

// Runs one reaction. The data must have the type that belongs to the action type: each branch
// casts it, and on a mismatch reports and does nothing.
void MaterialObj::execute_action(const ObjReaction& reaction)
{
    LevelContext* g = game();
    if (!soft_check(g != nullptr, "game()"))
        return;
    switch (reaction.action_type) {
    case obj_action_set_state: {
        auto* data = dynamic_cast<const ObjActionSetState*>(reaction.action_data.get());
        if (!soft_check(data != nullptr, "data"))
            return;
        // An empty name means the object itself. The owning pointer in named keeps another target
        // alive during the change.
        MaterialObj* target = this;
        std::shared_ptr<MaterialObj> named;
        if (!data->obj_name.empty()) {
            named = g->obj_by_name(data->obj_name);
            target = named.get();
        }
        if (!soft_check(target != nullptr, "obj_dst"))
            return;
        // The required item is taken before the change is attempted. Since the change may be
        // refused, it is asked for with defer set, so a refused one waits in the queue instead of
        // being lost after the item is spent.
        if (data->item_required_obj_name.empty() || g->inventory_take(data->item_required_obj_name))
            target->set_state(static_cast<unsigned>(data->state_index), true);
        return;
    }
    case obj_action_set_cursor_type: {
        auto* data = dynamic_cast<const ObjActionData_CursorType*>(reaction.action_data.get());
        if (!soft_check(data != nullptr, "data"))
            return;
        g->set_cursor_name(data->cursor_id);
        return;
    }
    case obj_action_tooltip: {
        auto* data = dynamic_cast<const ObjActionTooltip*>(reaction.action_data.get());
        if (!soft_check(data != nullptr, "data"))
            return;
        m->show_tooltip(*data);
        return;
    }
    case obj_action_compound_set_part: {
        // Cast to an owning pointer, unlike the other branches, because the data is passed on in
        // the action sent below.
        auto data = std::dynamic_pointer_cast<const ObjActionDataCompoundSetPart>(reaction.action_data);
        if (!soft_check(data != nullptr, "data"))
            return;
        std::shared_ptr<MaterialObj> target = g->obj_by_name(data->compound_obj_name);
        if (!soft_check(static_cast<bool>(target), "obj_dst"))
            return;
        // Two separate conditions: this query about the target as a whole, and
        // can_set_compound_part() about the particular part and its order.
        const bool may_receive = may_set_compound_part(target.get());
        const unsigned part = static_cast<unsigned>(data->part_index);
        if (may_receive && target->can_set_compound_part(part)) {
            // The flag is set before the action is sent, so receivers already see the part
            // installed. Removal comes last because self() finds the owning pointer through the
            // game.
            target->set_compound_part(part);
            g->send_action(GameAction(game_action_set_compound_part,
                                      std::make_shared<GameActionData_SetCompoundPart>(target, self(), data)));
            g->remove_obj(*this);
        }
        return;
    }
    case obj_action_play_sound: {
        auto* data = dynamic_cast<const ObjActionData_PlaySound*>(reaction.action_data.get());
        if (!soft_check(data != nullptr, "data"))
            return;
        g->sound().play_sound_file(data->sound_path(), false, true);
        return;
    }
    case obj_action_run_mini_game: {
        auto* data = dynamic_cast<const ObjActionData_RunMiniGame*>(reaction.action_data.get());
        if (!soft_check(data != nullptr, "data"))
            return;
        Impl* impl = m.get();
        // The game may end after this object is gone. The token expires with the record, and the
        // callback tests it before using impl.
        std::weak_ptr<bool> life = m->life_token();
        // Copied by value, so the callback does not depend on the reaction's data still existing.
        const StrDup id = data->mini_game_id;
        g->send_action(GameAction(game_action_run_mini_game,
                                  std::make_shared<GameActionRunMiniGame>(
                                      data->mini_game_type, id.str(), [impl, life, id](bool won) {
                                          if (!life.expired())
                                              impl->on_mini_game_complete(id, won);
                                      })));
        return;
    }
    case -1:
    case obj_actions_num:
        soft_check_failed("invalid action id");
        return;
    // Other action types without a branch are ignored without a report.
    default:
        return;
    }
}

void MaterialObj::Impl::on_mini_game_complete(StrDup mini_game_id, bool won)
{
    // A lost game raises no event, so the object's reactions see only wins.
    if (won)
        owner->on_obj_event(
            make_obj_event(obj_event_mini_game_complete, std::make_shared<ObjEventMiniGameComplete>(mini_game_id)));
}

// ---- tooltips of tooltip actions -------------------------------------------------------------------

void MaterialObj::Impl::show_tooltip(const ObjActionTooltip& action)
{
    // Used without a test: execute_action(), which calls this, has already made sure there is a
    // game.
    LevelContext* g = owner->game();
    // Counted per action, with the address of its data as the key; the first use creates an entry
    // of zeros. The reference stays valid when other entries are added, as std::map does not move
    // its elements.
    TooltipStats& stats = tooltip_stats[&action];
    if (stats.tooltip_exists)
        return;
    // With times_num 2, the third request is turned down. A negative limit becomes a very large
    // unsigned number, so in practice it does not limit anything.
    if (stats.times_num >= static_cast<unsigned>(action.times_num))
        return;
    // The pause counts from the last hiding and does not apply to the first showing. With dtime 5
    // and a tooltip hidden at 12, a request at 15 is turned down and one at 17 is accepted.
    if (stats.times_num > 0 && g->play_time() - stats.last_hide_time < action.dtime)
        return;
    // Both marks are set before the action goes out, so an expiry reported during sending already
    // finds the matching entry.
    ++stats.times_num;
    stats.tooltip_exists = true;

    math::Vector2I position = action.position;
    if (action.default_position) {
        math::RectF r = owner->shape() ? owner->shape()->bounding_rect() : math::RectF{};
        // The centre of the shape, with the fraction cut off: left 100 and right 201 give 150.
        // Without a shape the point is (0, 0).
        position = math::Vector2I(static_cast<int>((r.left + r.right) * 0.5f), static_cast<int>((r.top + r.bottom) * 0.5f));
    }
    // Copied for the callback, which hands it back so that the expiry can be matched to this
    // showing.
    const unsigned times = stats.times_num;
    std::weak_ptr<bool> alive = life_token();
    const ObjActionTooltip* key = &action;
    // The callback captures the record itself, so it tests the token first. The record owns this
    // handle, and the next tooltip replaces it.
    manager_interface = std::make_shared<TooltipManagerInterface>([this, alive, key, times] {
        if (!alive.expired())
            on_tooltip_expired(key, times);
    });
    auto data = std::make_shared<GameActionCreateTooltip>();
    data->skin_path = objs_tooltip_skin_path;
    data->position = position;
    data->owner = manager_interface;
    data->text_skin_path = action.lang_xml_path;
    g->send_action(GameAction(game_action_create_tooltip, data));
    // The receiver of the action fills in this field, so it can be read only after send_action()
    // returns. It is kept weakly: the tooltip belongs to the interface.
    soft_check(!data->tooltip_interface.expired(), "!action_data->tooltip_interface.expired()");
    tooltip_interface = data->tooltip_interface;
}

void MaterialObj::Impl::on_tooltip_expired(const ObjActionTooltip* action, unsigned times_num)
{
    TooltipStats& stats = tooltip_stats[action];
    // A mismatch is reported only; the entry is still marked as hidden below.
    soft_check(stats.times_num == times_num && stats.tooltip_exists, "data.times_num == times_num && data.tooltip_exists");
    stats.tooltip_exists = false;
    // Starts the pause that show_tooltip() measures. Without a game the time is 0.
    stats.last_hide_time = owner->game() ? owner->game()->play_time() : 0.0f;
}

void MaterialObj::call_runtime_callback()
{
    // The tooltip may be gone already, or have no handler; in both cases there is nothing to hide.
    if (std::shared_ptr<TooltipInterface> tooltip = m->tooltip_interface.lock())
        if (tooltip->hide_tooltip_handler)
            tooltip->hide_tooltip_handler();
}

// Forgets how often and when each tooltip was shown, so limits and pauses start afresh.
void MaterialObj::reset_runtime() { m->tooltip_stats.clear(); }

// ---- clicks -------------------------------------------------------------------------------------------

bool MaterialObj::switch_light_by_click()
{
    // A presentation without a light source ends the matter here. Callers must have made sure of
    // game(), as on_click() does.
    const std::shared_ptr<PresentationData> p = presentation_data_curr();
    if (!p || !p->light_source)
        return false;
    const presentation_data::LightSource& light = *p->light_source;
    bool changed = false;
    if (m_light_on) {
        if (light.turn_off_available) {
            m_light_on = false;
            changed = true;
        }
    } else if (is_complete()) {
        // An empty key means no item is needed. The inventory is asked last, after completeness,
        // so an unfinished object does not cost the player an item.
        if (light.turn_on_obj_key.empty() || game()->inventory_take_by_keys(light.turn_on_obj_key)) {
            m_light_on = true;
            changed = true;
        }
    }
    if (changed) {
        // Comes after the flag is changed and carries its new value. The object's own reactions
        // run before the rest of the game is told.
        on_obj_event(make_obj_event(obj_event_lighting_changed, std::make_shared<ObjEventLightingChanged>(m_light_on)));
        game()->send_action(
            GameAction(game_action_light_source_change, std::make_shared<GameActionLightSourceChange>(self())));
    }
    return changed;
}

bool MaterialObj::on_click()
{
    if (!soft_check(game() != nullptr, "game()"))
        return false;
    // The light is switched first, so reactions to the click already see its new state.
    bool reacted = switch_light_by_click();
    // Called in a condition of its own rather than joined to reacted with ||, which would skip the
    // reactions whenever the light had changed.
    if (on_obj_event(make_obj_event(obj_event_click)))
        reacted = true;
    auto click = std::make_shared<GameActionData_ObjClick>(*this);
    game()->send_action(GameAction(game_action_obj_click, click));
    // Receivers of the click action can set answer, so a click also counts when something other
    // than the object handled it.
    return click->answer || reacted;
}

// ---- per-step update ----------------------------------------------------------------------------------

void MaterialObj::update_light_cursor()
{
    const std::shared_ptr<PresentationData> p = presentation_data_curr();
    if (!p || !p->light_source)
        return;
    // Only the object under the pointer may choose the cursor; otherwise each lit object would
    // overwrite it every frame.
    if (game()->obj_at_cursor().get() != this)
        return;
    const presentation_data::LightSource& light = *p->light_source;
    if (m_light_on) {
        if (light.turn_off_available)
            game()->set_cursor_name("lighting_off");
    } else if (is_complete()) {
        if (light.turn_on_obj_key.empty())
            game()->set_cursor_name("lighting_on");
        else if (game()->inventory_has_by_keys(light.turn_on_obj_key))
            game()->set_cursor_name("match");
    }
}

// No scope of its own: it runs for every object every frame, and the game's scope
// around the pass over the objects tells what the pass takes.
void MaterialObj::on_update(float)
{
    LevelContext* g = game();
    if (!g)
        return;
    // The parent's state number picks the entry: state 2 uses the third position in the list.
    if (std::shared_ptr<DynamicObj> parent = m_parent.lock()) {
        const int index = parent->dyn_state_index();
        // A marking without an entry for the state leaves the object where it is.
        if (index >= 0 && static_cast<std::size_t>(index) < m_parent_positions.size()) {
            const Position& placed = m_parent_positions[static_cast<std::size_t>(index)];
            // The revision rises only on a real move. Raising it every frame would make the box be
            // measured again each time.
            if (m_position != placed)
                note_change();
            m_position = placed;
        }
    }
    // set_state() can run reactions that append to this same list. A std::list keeps the iterator
    // valid then, which a vector would not.
    for (auto it = m->pending.begin(); it != m->pending.end();) {
        std::shared_ptr<MaterialObj> obj = it->m_obj.lock();
        if (!obj) {
            soft_check_failed("!m_obj.expired()");
            it = m->pending.erase(it);
            continue;
        }
        // Copied before the call, so the value does not depend on the entry while reactions run.
        const unsigned state = it->state_index;
        // Called without defer because the entry is already queued; with it, each refused attempt
        // would add another. Entries for states 2 and 3 are tried in that order, so if both are
        // accepted the object ends in 3.
        if (obj->set_state(state, false))
            it = m->pending.erase(it);
        else
            ++it;
    }
    // What follows concerns only the pointer. The parent's position and the waiting changes above
    // are handled whatever this answers.
    if (!g->is_obj_of_dyn_obj_in_separate_window(*this))
        return;
    // Timed only for the objects that react to the pointer.
    if (reaction_exists_at_curr_state(obj_event_cursor_pointing)) {
        ProfileScope pointing("obj_event_cursor_pointing");
        if (g->obj_at_cursor().get() == this)
            on_obj_event(make_obj_event(obj_event_cursor_pointing));
    }
    // Comes after the pointing reactions, so the light's cursor is set later than one chosen by a
    // cursor action.
    update_light_cursor();
}

} // namespace korvo::game::logic
