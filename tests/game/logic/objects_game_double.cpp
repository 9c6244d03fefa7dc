/*
 * Runs a real game object against a controllable cursor, fake shapes and a single action handler,
 * so tests can drive object logic and inspect what the game sent. The handler forwards an action
 * to the packet sender, records it, then fills in answers chosen by the test's flags. Tests
 * usually put presentations and kinds into the shared data first, add objects that refer to them
 * by name, then step the game and query the recorded actions.
 */
#include "support/objects_game_double.h"

#include "game/logic/map/objs_map.h"

#include <algorithm>
#include <filesystem>

namespace korvo::test {

// The callbacks capture this, so the double must stay at the same address for as long as the game
// can call them.
GameDouble::GameDouble()
{
    game.set_objs_data_manager(ObjsDataManager(data));
    game.set_campaign_data(&campaign);
    game.set_cursor_function([this] { return cursor; });
    game.set_shape_function([](MaterialObj& obj) { return std::make_shared<FakeShape>(obj); });
    game.set_action_handler([this](const GameAction& action) {
        // Subscribers run before the action is recorded, so an action raised from inside a
        // subscriber lands in the list ahead of the one that caused it.
        sender->send(action);
        actions.push_back(action);
        switch (action.id()) {
        case game_action_get_packet_sender:
            if (give_sender)
                action.data<GameActionData_GamePacketSender>()->sender = sender;
            break;
        case game_action_obj_state_change_query:
            // Only a refusal is written; without the veto the value stays as the query or a
            // subscriber left it.
            if (veto_state_changes)
                action.data<GameActionData_ObjStateChangeQuery>()->value.second = false;
            break;
        case game_action_dyn_obj_unlock: {
            auto* d = action.data<GameActionDynObjUnlock>();
            unlock_callback = d->on_complete;
            if (finish_unlock_at_once) {
                // Set before the callback, so that code run by it already sees the unlock as done.
                d->done = true;
                d->on_complete();
            }
            break;
        }
        case game_action_run_mini_game:
            // The game is not played here: the test calls the stored callback with the result, and
            // a later run replaces it.
            mini_game_callback = action.data<GameActionRunMiniGame>()->on_complete;
            break;
        case game_action_create_tooltip: {
            auto* d = action.data<GameActionCreateTooltip>();
            auto tooltip = std::make_shared<TooltipInterface>([this] { ++tooltips_hidden; });
            tooltips.push_back(tooltip);
            tooltip_owners.push_back(d->owner);
            d->tooltip_interface = tooltip;
            break;
        }
        default:
            break;
        }
    });
    // One window over the whole test scene, so that the objects map finds what lies
    // under the cursor.
    game.set_windows({WindowBox({-4096.0f, -4096.0f}, {8192.0f, 8192.0f})});
    game.start_assembled();
    game.sound().set_play_function([this](const std::string& path, bool) {
        std::string name = path;
        std::replace(name.begin(), name.end(), '\\', '/');
        // The set is searched with the path exactly as given, while the disk lookup uses forward
        // slashes, so a test must insert the spelling the game uses.
        const bool exists = existing_sounds.count(path) != 0 ||
                            (!name.empty() && std::filesystem::is_regular_file(game.sound().data_root() / name));
        if (exists)
            played_sounds.push_back(path);
        return exists;
    });
}

// The reset runs before any member is destroyed, so callbacks fired while the game shuts down
// still find the lists and flags they use.
GameDouble::~GameDouble() { game.reset(); }

std::shared_ptr<PresentationData> GameDouble::add_presentation(const std::string& id)
{
    auto p = std::make_shared<PresentationData>();
    p->id = Name(id);
    data->presentations[p->id] = p;
    return p;
}

std::shared_ptr<ObjData> GameDouble::add_kind(const std::string& name, const std::vector<std::string>& presentations,
                                              int kind)
{
    std::shared_ptr<ObjData> d;
    switch (kind) {
    case obj_kind_animated:
        d = std::make_shared<AnimatedObjData>();
        break;
    case obj_kind_compound:
        d = std::make_shared<CompoundObjData>();
        break;
    case obj_kind_dynamic:
        d = std::make_shared<DynamicObjData>();
        break;
    default:
        d = std::make_shared<StaticObjData>();
        break;
    }
    d->name = Name(name);
    for (const std::string& p : presentations) {
        // A presentation registered earlier is kept, so a test can give it parts or a light source
        // before adding the kind. State i uses the i-th name.
        if (!data->presentations.count(Name(p)))
            add_presentation(p);
        d->states.emplace_back(Name(p));
    }
    data->objs[d->name] = d;
    return d;
}

std::shared_ptr<DynamicObjData> GameDouble::add_dynamic_kind(const std::string& name, bool cyclic)
{
    auto d = std::static_pointer_cast<DynamicObjData>(add_kind(name, {name + "_p"}, obj_kind_dynamic));
    d->states_cyclic = cyclic;
    return d;
}

void GameDouble::add_reaction(ObjData& kind, std::size_t state, int event, int action,
                              std::shared_ptr<ObjActionData> action_data, std::shared_ptr<ObjEventData> event_data)
{
    ObjReaction r;
    r.event_type = event;
    r.event_data = std::move(event_data);
    r.action_type = action;
    r.action_data = std::move(action_data);
    kind.states.at(state).reactions.push_back(r);
}

std::shared_ptr<StaticObj> GameDouble::add_static(const std::string& kind, math::Point2F at, int level)
{
    auto obj = std::make_shared<StaticObj>();
    obj->set_obj_data_id(Name(kind));
    Position p(0, 0, at, level, true);
    obj->set_position(p);
    game.add_obj(obj);
    return obj;
}

std::shared_ptr<DynamicObj> GameDouble::add_dynamic(const std::string& kind, const std::string& id, int states,
                                                    bool with_movement)
{
    DynObjInfo info;
    info.name = Name(kind);
    info.id = id;
    for (int i = 0; i < states; ++i) {
        DynObjStateData s;
        s.name = Name(kind + "_p");
        // With three states the points are (0, 50), (100, 50) and (200, 50), and a movement ends
        // where the next state begins.
        s.position = Position(0, 0, math::Point2F(100.0f * static_cast<float>(i), 50.0f), 1, true);
        if (with_movement) {
            s.movement.positions.push_back({0.0f, s.position.point});
            s.movement.positions.push_back({1.0f, s.position.point + math::Point2F(100.0f, 0.0f)});
        }
        info.states.push_back(s);
    }
    return add_dynamic(info);
}

std::shared_ptr<DynamicObj> GameDouble::add_dynamic(const DynObjInfo& info)
{
    auto obj = std::make_shared<DynamicObj>();
    obj->set_from_info(info);
    game.add_obj(obj);
    return obj;
}

void GameDouble::next_frame() { game.objs_map().update(game); }

std::vector<int> GameDouble::action_ids() const
{
    std::vector<int> ids;
    for (const GameAction& a : actions)
        if (a.id() != game_action_get_packet_sender)
            ids.push_back(a.id());
    return ids;
}

int GameDouble::count(int id) const
{
    return static_cast<int>(std::count_if(actions.begin(), actions.end(), [id](const GameAction& a) { return a.id() == id; }));
}

const GameAction* GameDouble::last(int id) const
{
    // Searches from the newest action. The result points into the list, so use it before more
    // actions are recorded or the list is cleared; it is null when nothing matches.
    for (auto it = actions.rbegin(); it != actions.rend(); ++it)
        if (it->id() == id)
            return &*it;
    return nullptr;
}

} // namespace korvo::test
