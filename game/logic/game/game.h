#pragma once
// One level in play: its run-time objects and their click lookup, the task list and
// the mission, the play modes, bad clicks, tips and the persons. The in-level screen
// owns one Game, builds it through a GameCreator, steps it every frame, pauses it under
// modal screens and hands it the player's clicks. Everything the Game tells the screen
// leaves as game actions through the creator's action handler.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/logic/data/objs_data_manager.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/logic/objects/sound.h"
#include "game/logic/level/level_context.h"
#include "game/logic/level/obj_box.h"
#include "game/logic/level/plane.h"
#include "game/logic/objects/bad_clicks.h"

namespace korvo::io {
class OStream;
class IStream;
} // namespace korvo::io

namespace korvo::game::logic {

class Obj;
class MaterialObj;
class DynamicObj;
class Game;
class PlayParams;
class Mission;
class TaskList;
class TaskElementBase;
class TaskElementStatsBase;
class TaskElementManagerBase;
class SearchMode;
class BonusTaskManager;
class LevelObjsMap;
class LevelMarkingData;
class CampaignProgressData;
class Shape;
struct ObjsToCreate;

// Cursor type names by id (the game library's table; out of range: empty, unlogged).
const char* cursor_type_name(int id);
inline constexpr int cursor_types_num = 24;

// What a tip shows: (object, action) pairs of the task analysis (take, click or move).
using TipActions = std::vector<std::pair<std::shared_ptr<MaterialObj>, std::int32_t>>;

// What the in-level screen supplies to a Game. Each operation is called once by
// Game::create; a handler it returns stays with the Game for its lifetime.
class GameCreator {
public:
    using ObjAddedHandler = std::function<void(std::weak_ptr<Obj>)>;
    using ObjDroppedHandler = std::function<void(Obj*)>;
    using ObjRemovedHandler = std::function<void(std::weak_ptr<Obj>)>;
    using ActionHandler = std::function<void(const GameAction&)>;
    using CursorFunction = std::function<math::Point2F()>;
    using ShapeFunction = std::function<std::shared_ptr<Shape>(MaterialObj&)>;
    using ImageParamsFunction = std::function<ImageParams(const std::string& presentation)>;
    // (object-kind name, document path, node path) -> the presentation's name, "" on failure.
    using RegisterPresentationFunction =
        std::function<std::string(const std::string& kind, const std::string& document, const std::string& node)>;
    // (document path, node path) -> the kind's name, "" on failure.
    using RegisterObjDataFunction = std::function<std::string(const std::string& document, const std::string& node)>;

    virtual ~GameCreator() = default;
    virtual std::shared_ptr<Mission> create_mission() = 0;
    virtual ObjAddedHandler obj_added_handler() = 0;
    // Kept and never called by the Game: the screen drops an object's renderers with it.
    virtual ObjDroppedHandler obj_dropped_handler() = 0;
    virtual ObjRemovedHandler obj_removed_handler() = 0;
    virtual ActionHandler action_handler() = 0;
    // The cursor in draw coordinates.
    virtual CursorFunction cursor_position_func() = 0;
    virtual ShapeFunction obj_shape_func() = 0;
    virtual ImageParamsFunction image_params_func() = 0;
    virtual RegisterPresentationFunction register_presentation_func() = 0;
    virtual RegisterObjDataFunction register_obj_data_func() = 0;
    virtual ObjsDataManager objs_data_manager() = 0;
    virtual CampaignProgressData* campaign_data() = 0;
    // The level's description path, without extension.
    virtual std::string level_path() = 0;
};

class Game final : public LevelContext {
public:
    using ActionHandler = GameCreator::ActionHandler;
    using ShapeFunction = GameCreator::ShapeFunction;
    using CursorFunction = GameCreator::CursorFunction;
    using TaskListPtr = std::shared_ptr<TaskList>;
    using MissionPtr = std::shared_ptr<Mission>;

    enum Mode : std::int32_t { game = 0, editor = 1 };
    enum PlayModeValue : std::int32_t {
        play_mode_none = -1,
        by_title = 0,
        search_pairs = 1,
        search_differences = 2,
        by_image = 3,
        by_keys = 4
    };
    static constexpr std::uint8_t record_version = 7;

    Game();
    ~Game() override;
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // ---- creation ----
    // Builds the level: from the saved game when one is given (the stream stands at the
    // game's record), else anew from the level marking.
    void create(GameCreator& creator, io::IStream* saved_game = nullptr);
    // Rebuilds planes, windows and every object from the level marking.
    void create_level_objs();
    // Back to the empty state; handlers of objects shown, removed and of actions go.
    void reset();
    // False after a create whose level cannot be played (see load_failed): the screen
    // leaves the level instead of showing one that never ends.
    bool created() const { return m_created; }
    // The level's task list has elements but no object of the level completes any of
    // them (logged); the level would never end.
    bool load_failed() const { return m_load_failed; }
    int mode() const override { return m_mode; }
    void set_editor_mode(int mode);
    void set_mission(MissionPtr mission);
    const MissionPtr& mission() const override { return m_mission; }
    // Replacing a list is logged. Attaches it and sends game_action_task_list_set.
    void set_task_list(TaskListPtr list, bool check_elements_complete_ability) override;
    const TaskListPtr& task_list() const override { return m_task_list; }
    bool task_list_wants_compound(const MaterialObj& obj) const override;
    // What the level's objects and task managers ask of the task list, so that they need
    // not know it: a dynamic object changed its state (nothing without a list); the
    // elements of a group (none, logged, without a list).
    void on_dyn_obj_state_changed(const DynamicObj& obj) override;
    std::vector<std::shared_ptr<TaskElementBase>> task_group_elements(StrDup group) const override;
    int play_mode() const { return m_play_mode; }
    // The state of the pair and of the difference search, for a level of that mode.
    const std::shared_ptr<SearchMode>& mode_search_pairs() const { return m_mode_search_pairs; }
    const std::shared_ptr<SearchMode>& mode_search_differences() const { return m_mode_search_differences; }

    // ---- saved game ----
    // Erases the expired objects, then writes the record.
    void save(io::OStream& out);
    // Reads the record over the game's members; with attach, binds everything to the
    // game and sends game_action_level_objs_created. Stream errors throw (io::Failure) and leave the game
    // partly filled: the caller resets it.
    void restore(io::IStream& in, bool attach);

    // ---- the frame ----
    void pause() { ++m_pause_counter; }
    void resume() { --m_pause_counter; }
    bool paused() const { return m_pause_counter > 0; }
    void set_paused(bool paused) { m_pause_counter = paused ? 1 : 0; }
    void update(float dt);
    void remove_expired_objs();

    // ---- objects ----
    // Appends, tells the screen (object added), then attaches.
    void add_obj(ObjPtr obj) override;
    ObjPtr shared_obj(const Obj& obj) const override;
    // Marks the object expired; it leaves the list at the next removal pass.
    void remove_obj(const Obj& obj) override;
    using LevelContext::remove_obj;
    bool is_removed(const Obj& obj) const override;
    const std::vector<ObjPtr>& objs() const override { return m_objs; }
    // The last material object of the kind; every match after the first is logged.
    std::shared_ptr<MaterialObj> obj_by_name(StrDup obj_data_id) const override;
    std::shared_ptr<DynamicObj> dyn_obj(std::string_view id) const override;
    // The current state index of the dynamic object with the id; -1 when there is none
    // (what a place asks to find the position in force).
    int dyn_obj_state(std::string_view id) const;
    // The index-th dynamic object of the list (counting dynamic objects only).
    std::shared_ptr<DynamicObj> dyn_obj(std::uint32_t index) const;
    std::vector<std::weak_ptr<MaterialObj>> child_objs(std::string_view dyn_obj_id) const override;
    std::shared_ptr<BonusTaskManager> bonus_task_manager() const override;
    void raise_levels_above(int level) override;

    // ---- clicks and taking ----
    // The left click at the cursor; true when something took it, false for a bad click.
    bool on_click();
    bool try_take_obj(const std::shared_ptr<MaterialObj>& obj) override;
    // Action 8 (vetoable), then take_obj; true when taken.
    bool before_take_obj(const std::shared_ptr<MaterialObj>& obj, TaskElementManagerBase* manager) override;
    void take_obj(const std::shared_ptr<MaterialObj>& obj, TaskElementManagerBase* manager);
    void bad_click();
    void commit_foul();

    // ---- separate windows of dynamic objects ----
    bool is_obj_of_dyn_obj_in_separate_window(const MaterialObj& obj) const override;
    void set_dyn_obj_in_separate_window(DynamicObj& obj) override;
    void reset_dyn_obj_in_separate_window(DynamicObj& obj) override;
    std::shared_ptr<DynamicObj> dyn_obj_in_separate_window() const { return m_separate_window.lock(); }

    // ---- actions and packets ----
    void send_action(const GameAction& action) const override;
    // Asked from the screen with game_action_get_packet_sender; null when it gives none.
    GamePacketSender* packet_sender() override;

    // ---- task element progress ----
    // The kept pairs of managers that are gone, then those of the live managers. The
    // answer stays valid until the next call.
    const std::vector<TaskElementProgressPair>& task_elements_progress() const override;
    TaskElementProgressPair task_element_progress(const TaskElementBase* element) const override;
    void keep_task_element_progress(TaskElementProgressPair progress) override;
    std::vector<std::weak_ptr<TaskElementManagerBase>> managers() const;

    // ---- tips ----
    float tip_progress() const { return m_tip_progress; }
    bool tip_charged() const { return m_tip_progress == 1.0f; }
    void add_tip_progress(float value);
    void set_tip_progress(float value) { m_tip_progress = value; }
    std::int32_t tips_used() const { return m_tips_used; }
    static float tip_restore_time();
    // The objects the tip shows (the task analysis' actions), or none.
    TipActions use_tip_for_element(const TaskElementBase& element);
    TipActions use_tip_for_index(int element_index);
    // A tip for the element of tip_random_index, or, when nothing can complete that one
    // now, for the first of the others that something can complete (see the source).
    TipActions use_tip_random();
    // The element a random tip tries first: the lowest of the bonus group, else a random
    // one of the three groups; task_element_id_none without any.
    int tip_random_index() const;
    static std::int32_t tip_price(std::uint32_t tips_used);
    std::int32_t tip_price_curr() const { return tip_price(static_cast<std::uint32_t>(m_tips_used)); }

    // ---- cursor and shapes ----
    void set_cursor(int id) override;
    void set_cursor_name(std::string name) override;
    const std::string& cursor() const;
    math::Point2F cursor_position() const override;
    std::shared_ptr<Shape> create_shape(MaterialObj& obj) const override;
    ImageParams image_params(const std::string& presentation) const;
    LevelObjsMap& objs_map();
    const LevelObjsMap& objs_map() const;
    std::shared_ptr<MaterialObj> obj_at_cursor() const override;

    // ---- level data ----
    float play_time() const override { return m_play_time; }
    void set_play_time(float t) { m_play_time = t; }
    std::int32_t lifes() const { return m_lifes; }
    void set_lifes(std::int32_t n) { m_lifes = n; }
    std::int32_t points() const { return m_points; }
    void set_points(std::int32_t n) { m_points = n; }
    const WindowBoxes& windows() const override { return m_windows; }
    void set_windows(WindowBoxes windows);
    math::Point2F window_origin(int window) const override;
    Planes& planes() { return m_planes; }
    const Planes& planes() const override { return m_planes; }
    void move_planes(float x);
    LevelMarkingData& level_marking();
    const LevelMarkingData& level_marking() const override;
    const ObjsDataManager& objs_data_manager() const override { return m_objs_data_manager; }
    // The play parameters in force; null before the level chose any.
    const PlayParams* play_params() const override { return m_play_params.get(); }
    PlayParams* play_params_mut() override { return m_play_params.get(); }
    // The game keeps its own copy; none clears them.
    void set_play_params(const PlayParams& params);
    void set_play_params(const std::shared_ptr<const PlayParams>& params);
    GameSkinSettings& settings() { return m_settings; }
    const GameSkinSettings& settings() const override { return m_settings; }
    SoundPlayer& sound() const override { return m_sound; }

    // ---- campaign progress and inventory ----
    // Logs "m_campaign_data" when there is none.
    CampaignProgressData* campaign_data() const override;
    std::int32_t num_fouls() const override;
    void inventory_add(StrDup name);
    bool inventory_take(StrDup name) override;
    bool names_contain(StrDup name) const override;
    bool inventory_take_by_keys(std::string_view key) override;
    bool inventory_has_by_keys(std::string_view key) const override;

    // ---- the screen's side, for a Game not made by create (tests, tools) ----
    // A game assembled through the setters below runs from now on, as a created one.
    void start_assembled() { m_created = true; }
    void set_action_handler(ActionHandler handler) { m_action_handler = std::move(handler); }
    void set_cursor_function(CursorFunction f) { m_cursor_function = std::move(f); }
    void set_shape_function(ShapeFunction f) { m_shape_function = std::move(f); }
    void set_objs_data_manager(ObjsDataManager m) { m_objs_data_manager = std::move(m); }
    void set_campaign_data(CampaignProgressData* data) { m_campaign_data = data; }
    // Only the object list and the bad clicks, for tools and tests that keep objects
    // without a whole level; loading attaches every object read.
    void save_objs(io::OStream& out) const;
    void load_objs(io::IStream& in);

    BadClicks bad_clicks;

private:
    struct Impl;
    friend struct Impl;

    void set_play_mode_from_task_list();
    void make_play_modes();
    void use_tip();
    void subscribe_packets();
    bool out_of_dyn_obj_in_separate_window(const std::vector<std::weak_ptr<MaterialObj>>& objs) const;
    void attach_restored();

    std::unique_ptr<Impl> m_impl;
    GamePacketClient m_packet_client;
    int m_pause_counter = 0;
    bool m_created = false;
    bool m_load_failed = false;
    float m_play_time = 0.0f;
    // Kept in the saved game for the record's layout; nothing reads its value.
    float m_reserved = 0.0f;
    std::int32_t m_lifes = 3;
    std::int32_t m_points = 0;
    MissionPtr m_mission;
    GameCreator::ObjAddedHandler m_obj_added_handler;
    GameCreator::ObjDroppedHandler m_obj_dropped_handler;
    GameCreator::ObjRemovedHandler m_obj_removed_handler;
    ActionHandler m_action_handler;
    CursorFunction m_cursor_function;
    ShapeFunction m_shape_function;
    GameCreator::ImageParamsFunction m_image_params_func;
    GameCreator::RegisterPresentationFunction m_register_presentation_func;
    GameCreator::RegisterObjDataFunction m_register_obj_data_func;
    WindowBoxes m_windows;
    Planes m_planes;
    std::vector<ObjPtr> m_objs;
    std::set<const Obj*> m_removed;
    std::shared_ptr<PlayParams> m_play_params;
    int m_mode = game;
    CampaignProgressData* m_campaign_data = nullptr;
    float m_tip_progress = 1.0f;
    std::int32_t m_tips_used = 0;
    TaskListPtr m_task_list;
    int m_play_mode = play_mode_none;
    ObjsDataManager m_objs_data_manager;
    std::shared_ptr<SearchMode> m_mode_search_pairs;
    std::shared_ptr<SearchMode> m_mode_search_differences;
    std::weak_ptr<DynamicObj> m_separate_window;
    GamePacketSender* m_packet_sender = nullptr;
    std::shared_ptr<GamePacketSender> m_packet_sender_owner;
    GameSkinSettings m_settings;
    mutable SoundPlayer m_sound;
};

// One new game of the marking: the game's play parameters generate over the marking's
// free places, each flagged when the campaign says its object was already taken from
// this level. Without play parameters or a generator the result is empty (and logged).
ObjsToCreate objs_to_create(Game& game, const LevelMarkingData& marking);

// Reads a float value of the common skin (node, value name); none when absent. The
// screen installs it; the tip restore time and the tip prices are read through it once
// and kept, and installing a reader drops what was kept.
using SkinFloatReader = std::function<std::optional<float>(const std::string& node, const std::string& value)>;
void set_game_skin_reader(SkinFloatReader reader);

} // namespace korvo::game::logic
