#pragma once
// One level in play, as its objects see it. The level logic completes this class
// (level creation, play modes, persons, task list); what is here is what the
// run-time objects rely on: the object list, game actions, packets, the cursor,
// shapes, the catalogue, the inventory and the bad-click counter.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/logic/data/objs_data_manager.h"
#include "game/logic/game/game_action.h"
#include "game/logic/game/game_packets.h"
#include "game/logic/game/sound.h"
#include "game/logic/level/plane.h"
#include "game/logic/objects/bad_clicks.h"
#include "game/logic/objects/taken_objs.h"
#include "game/logic/tasklist/task_list.h"
#include "k/math/rect.h"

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

// The interface's hit-testing view of one object.
class Shape {
public:
    virtual ~Shape() = default;
    // Left, top, right, bottom in draw coordinates.
    virtual math::RectF bounding_rect() const = 0;
    // Forget the last presentation, so the next query takes the current one.
    virtual void reset() {}
};

// The player's campaign progress, as far as the level uses it.
class CampaignProgressData {
public:
    virtual ~CampaignProgressData() = default;
    virtual Inventory& inventory() = 0;
    // The objects the player already took from the level being built, so that a
    // revisited location does not show them again.
    virtual std::vector<TakenObjInfo> level_taken_objs() const { return {}; }
};

// Finds the object under a point of the draw coordinates.
class ObjsMap {
public:
    virtual ~ObjsMap() = default;
    // This plain form takes the material object with the highest level whose shape
    // contains the point (the later one in the list on a tie).
    virtual std::shared_ptr<MaterialObj> find_obj(const Game& game, const math::Point2F& point) const;
};

// Values of the common skin that the objects read; the level logic fills them.
struct GameSkinSettings {
    bool allow_compound_set_part_only_for_task_elements = false;
    bool tooltips_manager_enabled = false;
    float time_for_tooltip = 3.0f;
    float tooltip_hide_distance = 20.0f;
    // The flight back of a missed drop ("obj_return/moving_params").
    float return_accel_abs = 100.0f;
    float return_speed_max_abs = 100.0f;
    float return_back_accel_abs = 100.0f;
    // The item name of the candle record: compound objects that need it show "candle".
    StrDup candle_item_name;
};

// Cursor type names by id.
const char* cursor_type_name(int id);
inline constexpr int cursor_types_num = 24;

class Game {
public:
    using ObjPtr = std::shared_ptr<Obj>;
    using ActionHandler = std::function<void(const GameAction&)>;
    using ShapeFunction = std::function<std::shared_ptr<Shape>(MaterialObj&)>;
    using CursorFunction = std::function<math::Point2F()>;

    Game();
    virtual ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Clears the level state: objects, counters, handlers' subscriptions.
    void reset();

    // ---- objects ----
    void add_obj(ObjPtr obj);
    ObjPtr shared_obj(const Obj& obj) const;
    // Marks the object expired; it leaves the list at the next removal pass.
    void remove_obj(const Obj& obj);
    bool is_removed(const Obj& obj) const;
    const std::vector<ObjPtr>& objs() const { return m_objs; }
    std::shared_ptr<MaterialObj> obj_by_name(StrDup obj_data_id) const;
    std::shared_ptr<DynamicObj> dyn_obj(std::string_view id) const;
    std::vector<std::weak_ptr<MaterialObj>> dyn_obj_children(std::string_view id) const;
    void raise_levels_above(int level);
    // One step while the level runs: play time, bad-click decay, every object's
    // update, then the removal pass. Nothing moves while paused.
    void update(float dt);
    void remove_expired_objs();

    // The object list and the bad-click counter of a saved game; shared objects stay
    // shared. Loading attaches every object read.
    void save_objs(io::OStream& out) const;
    void load_objs(io::IStream& in);

    // ---- separate windows of dynamic objects ----
    bool is_obj_of_dyn_obj_in_separate_window(const MaterialObj& obj) const;
    void set_dyn_obj_in_separate_window(DynamicObj& obj);
    void reset_dyn_obj_in_separate_window(DynamicObj& obj);
    std::shared_ptr<DynamicObj> dyn_obj_in_separate_window() const { return m_separate_window.lock(); }

    // ---- actions and packets ----
    void set_action_handler(ActionHandler handler) { m_action_handler = std::move(handler); }
    void send_action(const GameAction& action) const;
    // Asked once from the in-level screen (action 44); null when it gives none.
    GamePacketSender* packet_sender();
    // The left click: a bad click when no object takes it.
    bool on_click();
    void bad_click();

    // ---- cursor and shapes ----
    void set_cursor(int id);
    void set_cursor(std::string name) { m_cursor = std::move(name); }
    const std::string& cursor() const { return m_cursor; }
    void set_cursor_function(CursorFunction f) { m_cursor_function = std::move(f); }
    math::Point2F cursor_position() const;
    void set_shape_function(ShapeFunction f) { m_shape_function = std::move(f); }
    std::shared_ptr<Shape> create_shape(MaterialObj& obj) const;
    void set_objs_map(std::shared_ptr<ObjsMap> map) { m_objs_map = std::move(map); }
    const ObjsMap& objs_map() const { return *m_objs_map; }
    std::shared_ptr<MaterialObj> obj_at_cursor() const;

    // ---- level data ----
    float play_time() const { return m_play_time; }
    void set_play_time(float t) { m_play_time = t; }
    bool paused() const { return m_paused; }
    void set_paused(bool paused) { m_paused = paused; }
    int editor_mode() const { return m_editor_mode; }
    void set_editor_mode(int mode) { m_editor_mode = mode; }
    std::vector<math::Point2F>& window_origins() { return m_window_origins; }
    math::Point2F window_origin(int window) const;
    Planes& planes() { return m_planes; }
    const Planes& planes() const { return m_planes; }
    const ObjsDataManager& objs_data_manager() const { return m_objs_data_manager; }
    void set_objs_data_manager(ObjsDataManager m) { m_objs_data_manager = std::move(m); }
    TaskList* task_list() const { return m_task_list; }
    void set_task_list(TaskList* list) { m_task_list = list; }
    // The play parameters in force: the game's own copy of the ones the level chose;
    // null before the level chose any.
    const PlayParams* play_params() const { return m_play_params.get(); }
    void set_play_params(std::shared_ptr<const PlayParams> params) { m_play_params = std::move(params); }
    GameSkinSettings& settings() { return m_settings; }
    const GameSkinSettings& settings() const { return m_settings; }
    SoundPlayer& sound() const { return m_sound; }

    // ---- campaign progress and inventory ----
    void set_campaign_data(CampaignProgressData* data) { m_campaign_data = data; }
    CampaignProgressData* campaign_data() const;
    void inventory_add(StrDup name);
    bool inventory_take(StrDup name);
    bool names_contain(StrDup name) const;
    bool inventory_take_by_keys(std::string_view key);
    bool inventory_has_by_keys(std::string_view key) const;

    BadClicks bad_clicks;

private:
    std::vector<ObjPtr> m_objs;
    std::vector<const Obj*> m_removed;
    std::weak_ptr<DynamicObj> m_separate_window;
    ActionHandler m_action_handler;
    GamePacketSender* m_packet_sender = nullptr;
    std::shared_ptr<GamePacketSender> m_packet_sender_owner;
    std::string m_cursor;
    CursorFunction m_cursor_function;
    ShapeFunction m_shape_function;
    std::shared_ptr<ObjsMap> m_objs_map;
    float m_play_time = 0.0f;
    bool m_paused = false;
    int m_editor_mode = 0;
    std::vector<math::Point2F> m_window_origins;
    Planes m_planes;
    ObjsDataManager m_objs_data_manager;
    TaskList* m_task_list = nullptr;
    std::shared_ptr<const PlayParams> m_play_params;
    CampaignProgressData* m_campaign_data = nullptr;
    GameSkinSettings m_settings;
    mutable SoundPlayer m_sound;
};

} // namespace korvo::game::logic
