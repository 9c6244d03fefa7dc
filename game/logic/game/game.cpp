// Creation, reset and the frame of a level's Game. Clicks and object bookkeeping are in
// game_clicks.cpp, tips in game_tips.cpp, the saved-game record in game_record.cpp.
#include "game/logic/game/game.h"

#include <algorithm>
#include <limits>

#include "game/logic/bonus/level_bonuses.h"
#include "game/logic/data/xml_values.h"
#include "game/logic/game/campaign_progress_data.h"
#include "game/logic/game/game_impl.h"
#include "game/logic/game/search_mode.h"
#include "game/logic/level/indexed_flags.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/level/necessary_objects.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/logic/objects/kinds.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/objects/tooltips.h"
#include "game/logic/persons/person_defaults.h"
#include "game/logic/persons/persons_manager.h"
#include "game/logic/reactions/game_reaction.h"
#include "game/logic/tasklist/mission.h"
#include "game/logic/tasklist/task_list.h"
#include "game/logic/tasks/obj_moving.h"
#include "game/logic/tasks/task_analysis.h"
#include "game/logic/tasks/task_element.h"
#include "k/exception.h"
#include "k/log.h"
#include "k/profiler.h"
#include "k/random.h"
#include "k/ticks.h"
#include "data_access/config.h"
#include "game/lib/cursor_type.h"

namespace korvo::game::logic {
namespace {

// Read in reset(), so a changed value takes effect at the next reset and not in the middle of a
// level.
engine::ConfigValueReadOnly<int> num_lifes("game/@num_lifes", 3);
engine::ConfigValueReadOnly<bool> check_level_marking("debug/@check_level_marking", false);

// The generators' check of the marking against this game.
bool check_marking_with(Game& game, const PlayParams& params, const Places& places)
{
    const NecessaryObjectsPtr generator = params.necessary_objects();
    // Parameters without a generator count as passed: there is nothing to check the marking with.
    // The short circuit also keeps the call off a null pointer.
    return !generator || generator->check_marking(game, places);
}


// The bonus task manager, the bonus schedule, the good-clicks and the without-tips
// bonuses, added in this order.
void create_bonus_managers(Game& game)
{
    for (std::shared_ptr<Obj>& obj : make_level_bonus_objs())
        game.add_obj(std::move(obj));
}

// The generator's own objects of its mode (the title mode's dialog and message reactions).
void create_mode_objs(Game& game, const PlayParams& params)
{
    const NecessaryObjectsPtr generator = params.necessary_objects();
    if (!generator)
        return;
    for (std::shared_ptr<Obj>& obj : generator->make_mode_objs())
        game.add_obj(std::move(obj));
}

} // namespace

ObjsToCreate objs_to_create(Game& game, const LevelMarkingData& marking)
{
    ObjsToCreate result;
    const Places places = marking.free_places();

    std::vector<TakenObjInfo> taken;
    // Without a campaign, campaign_data() logs and the list stays empty, so the generator sees
    // each place as still holding its object.
    if (const CampaignProgressData* campaign = game.campaign_data())
        taken = campaign->level_taken_objs();
    // One flag per place, under the same index as in places. With three places and a taken record
    // that matches the second, the flags are false, true, false. The order of places must not
    // change between here and generate_objs.
    IndexedFlags place_objs_taken(places.size(), false);
    for (std::size_t i = 0; i < places.size(); ++i)
        for (const TakenObjInfo& info : taken)
            if (info.matches(places[i])) {
                place_objs_taken.set(i, true);
                // One matching record settles the place, so a record that occurs twice changes
                // nothing.
                break;
            }

    const PlayParams* params = game.play_params();
    if (!soft_check(params != nullptr, "game.play_params()"))
        return result;
    // Set before the generator is looked up, so the title key is filled in even when the result
    // comes back without objects.
    result.tasks_list_title_key = params->tasks_list_title_key;
    const NecessaryObjectsPtr generator = params->necessary_objects();
    if (!soft_check(generator != nullptr, "play_params.necessary_objects()"))
        return result;
    // The generator writes into result in place. It gets the game as well, which by now holds the
    // dynamic objects but not yet the new task list.
    generator->generate_objs(result, game, places, place_objs_taken, params->random_filling_percentage,
                             params->not_everpresent_objects_percentage);
    return result;
}

// The saved records name cursors by numbers that may come from a damaged file: out of
// range is quietly no name here, not a logged fault.
const char* cursor_type_name(int id) { return id >= 0 && id < cursor_types_num ? game::lib::cursor_type_name(id) : ""; }

// Impl keeps a reference to this game and must exist before reset(), which writes the cursor name
// and clears the managers through it.
Game::Game() : m_impl(std::make_unique<Impl>(*this))
{
    // Every level's generation, draws and tips come from the one generator: a fresh seed
    // per level, or every launch would play the same levels.
    korvo::srand(static_cast<std::uint32_t>(korvo::performance_counter()));
    reset();
}

Game::~Game()
{
    // The objects hold raw pointers to the game; they go before the rest of it.
    m_objs.clear();
    // The set holds plain addresses of the objects just released, so it has to be emptied together
    // with the list.
    m_removed.clear();
}

// Refreshed once per frame, in update: lookups within a frame see the objects as the
// frame began, and the frame's answers stay cached.
LevelObjsMap& Game::objs_map() { return m_impl->objs_map; }
const LevelObjsMap& Game::objs_map() const { return m_impl->objs_map; }
LevelMarkingData& Game::level_marking() { return m_impl->marking; }
const LevelMarkingData& Game::level_marking() const { return m_impl->marking; }

// The order matters. The creator's functions are stored first because loading the marking calls
// back into them, and the campaign and play parameters must be in place before objects are
// generated. An exception on the way leaves before m_created is assigned.
void Game::create(GameCreator& creator, io::IStream* saved_game)
{
    ProfileScope scope("Game::create()");
    install_persons_defaults();

    m_obj_added_handler = creator.obj_added_handler();
    m_obj_dropped_handler = creator.obj_dropped_handler();
    m_obj_removed_handler = creator.obj_removed_handler();
    m_action_handler = creator.action_handler();
    m_cursor_function = creator.cursor_position_func();
    m_shape_function = creator.obj_shape_func();
    m_register_obj_data_func = creator.register_obj_data_func();
    m_register_presentation_func = creator.register_presentation_func();
    m_image_params_func = creator.image_params_func();
    m_objs_data_manager = creator.objs_data_manager();
    const std::string level_path = creator.level_path();

    LevelInfo info;
    info.level_path = level_path;
    info.catalogue = m_objs_data_manager;
    // The callbacks look at the members when called, not when made. A function the creator left
    // empty gives an empty name, which the creator's interface defines as failure.
    info.read_dyn_obj_data = [this](const std::string& document, const std::string& node) {
        return m_register_obj_data_func ? m_register_obj_data_func(document, node) : std::string();
    };
    info.read_dyn_obj_presentation = [this](const std::string& kind, const std::string& document,
                                            const std::string& node) {
        return m_register_presentation_func ? m_register_presentation_func(kind, document, node) : std::string();
    };
    info.image_params = [this](const std::string& presentation) { return image_params(presentation); };
    try {
        m_impl->marking.load_level(info);
    } catch (const UnreadableLevel&) {
        // Passed on as it is; the handler below would otherwise wrap the message in a second one
        // with the same meaning.
        throw;
    } catch (const std::exception& e) {
        // Nothing of a saved game has been read yet: what failed is the level's own file.
        KORVO_THROW(UnreadableLevel("The level " + level_path + " cannot be read: " + e.what()));
    }
    if (m_mode == game)
        m_impl->marking.check_marking_for_play();

    // Must come before the marking check and the building of objects: objs_to_create() asks the
    // campaign which objects were already taken.
    m_campaign_data = creator.campaign_data();

    if (check_level_marking.get())
        m_impl->marking.check_auto_marking(
            [this](const PlayParams& params, const Places& places) { return check_marking_with(*this, params, places); });

    if (saved_game) {
        // A saved game brings its own objects, so neither new play parameters are drawn nor the
        // level built from the marking here.
        restore(*saved_game, true);
    } else {
        // Drawn before create_level_objs(), which reads the parameters for the generator, the
        // filling percentages and the mode objects.
        set_play_params(m_impl->marking.play_params_rand());
        set_mission(creator.create_mission());
        create_level_objs();
        m_tip_progress = 1.0f;
        // Has to follow create_level_objs(): the play mode is known once set_task_list() has
        // derived it from the new list.
        make_play_modes();
    }

    subscribe_packets();
    // A level that failed to load stays uncreated, and update() returns at once for it, so no
    // frame of it is played.
    m_created = !m_load_failed;
}

void Game::make_play_modes()
{
    // The play mode has a single value, so at most one of the two search states is made and the
    // other is released. A repeated call replaces the current state with a new one, and what was
    // found so far goes with the old.
    if (m_play_mode == search_differences) {
        m_mode_search_differences = make_search_mode(search_differences_record_name);
        if (m_mode_search_differences)
            m_mode_search_differences->attach(*this);
    } else {
        m_mode_search_differences.reset();
    }
    if (m_play_mode == search_pairs) {
        m_mode_search_pairs = make_search_mode(search_pairs_record_name);
        if (m_mode_search_pairs)
            m_mode_search_pairs->attach(*this);
    } else {
        m_mode_search_pairs.reset();
    }
}

void Game::subscribe_packets()
{
    // A client that is already linked keeps its subscriptions; subscribing again could run the
    // handlers twice for one packet.
    if (m_packet_client.linked())
        return;
    GamePacketSender* sender = packet_sender();
    if (!soft_check(sender != nullptr, "game_packet_sender_"))
        return;
    m_packet_client.set_sender(sender);
    // Both marking packets lead to the same step: the existing dynamic objects take over the new
    // data, and the level is not rebuilt. The handlers capture this, so they must not outlive the
    // game.
    m_packet_client.subscribe(game_action_editor_marking_changed, [this](const GameAction&) { m_impl->reapply_dyn_objs(); });
    m_packet_client.subscribe(game_action_marking_dyn_objs_changed, [this](const GameAction&) { m_impl->reapply_dyn_objs(); });
    m_packet_client.subscribe(game_action_task_element_shown,
                              [this](const GameAction& action) { m_impl->on_task_element_shown(action); });
    m_packet_client.subscribe(game_action_mission_complete, [](const GameAction&) {});
}

// Rebuilds in dependent steps: windows and planes, release of the old objects, dynamic objects,
// then, in game mode, the generated objects, the task list that refers to them, and the managers.
// In editor mode the marking's dynamic objects are the ones made here.
void Game::create_level_objs()
{
    ProfileScope scope("Game::create_level_objs()");
    const LevelMarkingData& marking = m_impl->marking;
    m_impl->objs_map.clear();
    // Cleared on each rebuild, so that a failure of the previous build does not stick to this one.
    m_load_failed = false;

    WindowBoxes windows;
    for (const LevelWindow& w : marking.windows())
        windows.emplace_back(math::Point2F(static_cast<float>(w.x), static_cast<float>(w.y)),
                             math::Point2F(static_cast<float>(w.width), static_cast<float>(w.height)));
    set_windows(std::move(windows));

    m_planes.clear();
    for (const PlaneSize& size : marking.plane_sizes())
        m_planes.push_back(make_centred_plane(
            math::Point2F(static_cast<float>(size.width), static_cast<float>(size.height)), logical_screen_width(),
            logical_screen_height()));

    // The old objects are released, not detached: nothing of the old level stays.
    m_objs.clear();
    m_removed.clear();
    m_impl->managers.clear();
    m_impl->kept_progress.clear();
    m_separate_window.reset();

    for (const DynObjInfo& info : marking.dyn_objs())
        create_dyn_obj(*this, info);

    if (m_mode == game) {
        ObjsToCreate to_create = objs_to_create(*this, marking);
        // Compares each pair once before anything is created. With first positions A, B, A the
        // pair (0, 2) matches and the level is refused. Objects without positions are skipped,
        // since they have no first position to compare. The message says that one position holds
        // several objects.
        for (std::size_t i = 0; i < to_create.objs.size(); ++i)
            for (std::size_t j = i + 1; j < to_create.objs.size(); ++j)
                if (!to_create.objs[i].positions.empty() && !to_create.objs[j].positions.empty() &&
                    to_create.objs[i].first_position() == to_create.objs[j].first_position())
                    throw io::Failure(std::string("В одной позиции несколько объектов"));
        for (const ObjPlaceData& data : to_create.objs)
            create_obj_from_place_data(*this, data);

        // Released first because set_task_list() logs a complaint when it finds a list already in
        // place, as it would on a rebuild.
        m_task_list.reset();
        // Follows the creation of the objects, because attaching with true also checks whether the
        // level's objects can complete the elements.
        set_task_list(to_create.task_list, true);
        if (m_task_list && m_task_list->broken()) {
            // The build still runs to its end. The flag takes effect in create(), which then
            // leaves the game uncreated.
            m_load_failed = true;
            default_error_channel.entry() << "The level \"" << marking.level_file_path_without_ext()
                                          << "\" cannot be played: no object of it completes any element of its task"
                                          << std::endl;
        }

        create_bonus_managers(*this);
        if (m_play_params)
            create_mode_objs(*this, *m_play_params);
        add_obj(std::make_shared<PersonsManager>());
        if (m_settings.tooltips_manager_enabled) {
            auto tooltips = std::make_shared<ObjsTooltipsManager>();
            add_obj(tooltips);
            m_impl->tooltips = tooltips;
        }
    }

    soft_check(m_task_list != nullptr, "m_task_list");
    if (m_task_list) {
        // An object named by a titled necessary action starts disabled.
        // Impl::on_task_element_shown() enables it once the task list shows that action.
        const NecessaryAction& necessary = m_task_list->necessary_action();
        if (!necessary.title_key.empty() && !necessary.dyn_obj_id.empty())
            if (std::shared_ptr<DynamicObj> obj = dyn_obj(std::string_view(necessary.dyn_obj_id)))
                obj->enable(false);
    }

    // Sent last, so that a receiver which looks at the game finds the objects and the task list
    // complete.
    send_action(GameAction(game_action_level_objs_created));
    send_action(GameAction(game_action_level_started));
}

// The objects are dropped without detach(). The mode, the pause counter, the campaign pointer, the
// play parameters, the windows and the planes are not touched here and carry over.
void Game::reset()
{
    m_objs.clear();
    m_removed.clear();
    m_points = 0;
    m_play_time = 0.0f;
    m_lifes = num_lifes.get();
    m_reserved = std::numeric_limits<float>::infinity();
    m_mission.reset();
    m_obj_added_handler = nullptr;
    m_obj_removed_handler = nullptr;
    m_action_handler = nullptr;
    m_created = false;
    m_load_failed = false;
    bad_clicks.reset();
    m_impl->cursor = cursor_type_name(0);
    m_tips_used = 0;
    m_tip_progress = 1.0f;
    m_task_list.reset();
    m_play_mode = play_mode_none;
    m_impl->complete_ability_checked = false;
    m_impl->managers.clear();
    m_impl->kept_progress.clear();
    m_packet_sender = nullptr;
    m_packet_sender_owner.reset();
}

void Game::set_editor_mode(int mode)
{
    // Setting the same mode again costs nothing. A real change rebuilds the whole level, so
    // pointers to its earlier objects must not be kept across this call.
    if (mode == m_mode)
        return;
    m_mode = mode;
    if (CampaignProgressData* data = campaign_data())
        data->taken_objs_info_curr_location().clear();
    create_level_objs();
}

void Game::set_mission(MissionPtr mission)
{
    m_mission = std::move(mission);
    // A null mission just clears the old one. Another mission gets a raw pointer to this game and
    // must not use it after the game is gone.
    if (m_mission)
        m_mission->set_game(this);
}

void Game::set_task_list(TaskListPtr list, bool check_elements_complete_ability)
{
    // The message says that replacing a task list is not supported. It is logged, yet the new list
    // is still installed.
    if (m_task_list)
        soft_check_failed("Не поддержана подмена task_list");
    m_task_list = std::move(list);
    if (m_task_list)
        m_task_list->attach(*this, check_elements_complete_ability);
    // Done before the action goes out, so that a receiver already sees the play mode of the new
    // list.
    set_play_mode_from_task_list();
    send_action(GameAction(game_action_task_list_set));
}

void Game::on_dyn_obj_state_changed(const DynamicObj& obj)
{
    if (m_task_list)
        m_task_list->on_dyn_obj_state_changed(obj);
}

bool Game::task_list_wants_compound(const MaterialObj& obj) const { return m_task_list && m_task_list->wants_compound(obj); }

std::vector<std::shared_ptr<TaskElementBase>> Game::task_group_elements(StrDup group) const
{
    if (!soft_check(m_task_list != nullptr, "task_list"))
        return {};
    return m_task_list->group_elements(group);
}

void Game::set_play_mode_from_task_list()
{
    const int type = m_task_list ? static_cast<int>(m_task_list->type()) : -1;
    // The numbers of the list types and of PlayModeValue have to agree. Type 3 is kept as
    // by_image, while 5, or the -1 of a missing list, becomes play_mode_none.
    m_play_mode = type >= by_title && type <= by_keys ? type : play_mode_none;
}

void Game::set_play_params(const PlayParams& params) { m_play_params = std::make_shared<PlayParams>(params); }

void Game::set_play_params(const std::shared_ptr<const PlayParams>& params)
{
    // A copy, so that changes made through play_params_mut() stay in this game and do not reach
    // the caller's parameters.
    m_play_params = params ? std::make_shared<PlayParams>(*params) : nullptr;
}

void Game::set_windows(WindowBoxes windows)
{
    m_windows = std::move(windows);
    // Passes the member, because the parameter has just been moved from.
    m_impl->objs_map.set_windows(m_windows);
}

math::Point2F Game::window_origin(int window) const
{
    // An index outside the list gives a default point instead of an error: with two windows, 0 and
    // 1 are valid and 2 is not.
    if (window < 0 || static_cast<std::size_t>(window) >= m_windows.size())
        return {};
    return m_windows[static_cast<std::size_t>(window)].position();
}

void Game::move_planes(float x) { scroll_planes(m_planes, x); }

// ---- the frame ------------------------------------------------------------------------------------

void Game::update(float dt)
{
    ProfileScope scope("Game::update()");
    // A pause holds back everything below, including the play time and the recharging of the tip.
    if (!m_created || paused())
        return;
    m_play_time += dt;
    // The cursor goes back to type 0 each frame, so an object that wants another one has to set it
    // again in every on_update().
    m_impl->cursor = cursor_type_name(0);
    {
        ProfileScope objs_scope("Objs::update");
        // By index: objects added during the pass are appended and updated in it.
        for (std::size_t i = 0; i < m_objs.size(); ++i) {
            // Held by a copy of the pointer: an object added during on_update() may make the
            // vector reallocate, and a reference into it would dangle. remove_obj() marks objects
            // without erasing them, so the index stays right.
            const ObjPtr obj = m_objs[i];
            obj->on_update(dt);
        }
    }
    if (dyn_obj_in_separate_window()) {
        const math::Point2F at = cursor_position();
        // Comes after the objects' updates and so overrides the cursor they chose. The lookup uses
        // the map as it was refreshed in the previous frame.
        if (out_of_dyn_obj_in_separate_window(objs_map().find(*this, at)))
            m_impl->cursor = cursor_type_name(11);
    }
    if (m_task_list)
        m_task_list->update_availability();
    if (m_mission)
        m_mission->on_update();
    // Placed after the objects, tasks and mission, so whatever they expired leaves in this same
    // frame, and before the map refresh, so that the map is built without it.
    remove_expired_objs();
    m_impl->objs_map.update(*this);
    bad_clicks.update(dt);
    const float restore = tip_restore_time();
    // With a restore time of 20 seconds, a frame of 0.5 adds 0.025. The cap gives exactly 1.0f,
    // which tip_charged() compares for. An infinite restore time leaves the progress as it is.
    if (restore != std::numeric_limits<float>::infinity())
        m_tip_progress = std::min(1.0f, m_tip_progress + dt * (1.0f / restore));
    m_impl->check_complete_ability();
}

void Game::remove_expired_objs()
{
    ProfileScope scope("Game::remove_expired_objs()");
    if (m_removed.empty())
        return;
    std::vector<ObjPtr> gone;
    // The copies in gone keep the objects alive after they leave the list, until they are detached
    // and reported. The remaining objects keep their order, which is also their update order.
    std::erase_if(m_objs, [&](const ObjPtr& p) {
        if (!m_removed.count(p.get()))
            return false;
        gone.push_back(p);
        return true;
    });
    // Emptied before detach() and the handlers run: an object they expire is marked anew and waits
    // for the next pass, where clearing afterwards would lose the mark.
    m_removed.clear();
    // Told after the list is consistent again, so that a handler may look at it.
    for (const ObjPtr& p : gone) {
        p->detach();
        if (m_obj_removed_handler)
            m_obj_removed_handler(p);
    }
    gone.clear();
}

// Holds until the next running update() puts type 0 back. An id outside the table gives an empty
// name.
void Game::set_cursor(int id) { m_impl->cursor = cursor_type_name(id); }
void Game::set_cursor_name(std::string name) { m_impl->cursor = std::move(name); }
const std::string& Game::cursor() const { return m_impl->cursor; }

math::Point2F Game::cursor_position() const
{
    return m_cursor_function ? m_cursor_function() : math::Point2F{};
}

std::shared_ptr<Shape> Game::create_shape(MaterialObj& obj) const
{
    return m_shape_function ? m_shape_function(obj) : std::shared_ptr<Shape>();
}

ImageParams Game::image_params(const std::string& presentation) const
{
    if (!soft_check(static_cast<bool>(m_image_params_func), "m_image_params_func"))
        return {};
    return m_image_params_func(presentation);
}

// Combines the present cursor position with the map of the last refresh, so an object added since
// then may not be found yet.
std::shared_ptr<MaterialObj> Game::obj_at_cursor() const { return objs_map().find_obj(*this, cursor_position()); }

// ---- campaign progress ----------------------------------------------------------------------------

CampaignProgressData* Game::campaign_data() const
{
    // Logs on each call without a campaign and still returns null, so callers have to test the
    // result.
    soft_check(m_campaign_data != nullptr, "m_campaign_data");
    return m_campaign_data;
}

std::int32_t Game::num_fouls() const
{
    const CampaignProgressData* data = campaign_data();
    // Without a campaign no fouls are left, while a campaign that does not override num_fouls()
    // answers 1.
    return data ? data->num_fouls(CampaignProgressData::location_level) : 0;
}

void Game::inventory_add(StrDup name)
{
    if (CampaignProgressData* data = campaign_data())
        logic::inventory_add(data->inventory(), name);
}

bool Game::inventory_take(StrDup name)
{
    CampaignProgressData* data = campaign_data();
    return data && logic::inventory_take(data->inventory(), name);
}

bool Game::names_contain(StrDup name) const
{
    CampaignProgressData* data = campaign_data();
    return data && inventory_contains(data->inventory(), name);
}

bool Game::inventory_take_by_keys(std::string_view key)
{
    CampaignProgressData* data = campaign_data();
    return data && logic::inventory_take_by_keys(data->inventory(), m_objs_data_manager, key);
}

bool Game::inventory_has_by_keys(std::string_view key) const
{
    CampaignProgressData* data = campaign_data();
    return data && logic::inventory_has_by_keys(data->inventory(), m_objs_data_manager, key);
}

// ---- Impl -----------------------------------------------------------------------------------------

void Game::Impl::reapply_dyn_objs()
{
    // Works from the marking's list: an entry without a living object is logged and skipped, no
    // object is created, and objects the marking does not mention stay as they are.
    for (const DynObjInfo& info : marking.dyn_objs()) {
        std::shared_ptr<DynamicObj> obj = game.dyn_obj(std::string_view(info.id));
        if (!soft_check(obj != nullptr, "dyn_obj_"))
            continue;
        obj->set_from_info(info);
    }
}

void Game::Impl::on_task_element_shown(const GameAction& action)
{
    const auto* data = action.data<GameActionData_Int>();
    if (!soft_check(data != nullptr, "data"))
        return;
    const TaskListPtr& list = game.task_list();
    // Tested before negative values are turned away below, and with its own check for a missing
    // list. It undoes the disabling done in create_level_objs().
    if (data->value == task_element_id_necessary_action && list)
        if (std::shared_ptr<DynamicObj> obj = game.dyn_obj(std::string_view(list->necessary_action().dyn_obj_id)))
            obj->enable(true);
    if (!soft_check(list != nullptr, "game.task_list()"))
        return;
    // A negative value is no index, and the cast below would turn -1 into 4294967295.
    if (data->value < 0)
        return;
    auto element = std::dynamic_pointer_cast<TaskElementPlaceObjects>(
        list->element_data(static_cast<std::uint32_t>(data->value)));
    // Elements of other kinds need no managers here and end the handling quietly.
    if (!element)
        return;
    for (const TaskElementPlaceObjects::Item& item : element->items) {
        const PlaceItemObjs objs = place_item_objs(game, item);
        if (!soft_check(objs.obj_appear && objs.obj_moving, "objs.obj_appear && objs.obj_moving"))
            continue;
        // The same element may be shown more than once. If its two items get two managers the
        // first time, a second showing finds both pairs in the object list and adds none.
        const bool exists = std::any_of(game.objs().begin(), game.objs().end(), [&](const ObjPtr& p) {
            auto* manager = dynamic_cast<TaskPlaceObjManager*>(p.get());
            return manager && manager->obj_moving() == objs.obj_moving && manager->obj_appear() == objs.obj_appear;
        });
        if (!exists)
            game.add_obj(std::make_shared<TaskPlaceObjManager>(element, objs.obj_moving, objs.obj_appear));
    }
}

} // namespace korvo::game::logic
