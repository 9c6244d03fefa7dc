#pragma once
// A small stand-in for the in-level screen and the campaign around a Game: it installs
// the level logic for its life, the action handler (packets first, then a record of every action), shapes that
// cover 20 x 20 pixels around an object's point, a cursor, an inventory, a catalogue
// and a sound layer that plays only the files it is told exist.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/game/fixtures/level_logic_scope.h"
#include "game/logic/game/campaign_progress_data.h"
#include "game/logic/game/game.h"
#include "game/logic/objects/shape.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/logic/objects/kinds.h"
#include "game/logic/objects/tooltips.h"

namespace korvo::test {

using namespace korvo::game::logic;

class FakeShape : public Shape {
public:
    explicit FakeShape(const MaterialObj& obj) : m_obj(obj) {}
    math::RectF bounding_rect() const override
    {
        const math::Point2F p = m_obj.position().point;
        return {p.x - 10.0f, p.y - 10.0f, p.x + 10.0f, p.y + 10.0f};
    }
    void reset() override { ++resets; }
    int resets = 0;

private:
    const MaterialObj& m_obj;
};

// The interface's shape of an object in a level with several windows: 20 x 20 around
// its point within its window (the window's corner plus the point).
class WindowShape : public Shape {
public:
    explicit WindowShape(const MaterialObj& obj) : m_obj(obj) {}
    math::RectF bounding_rect() const override
    {
        const math::Point2F p = m_obj.game()->window_origin(m_obj.position().window) + m_obj.position().point;
        return {p.x - 10.0f, p.y - 10.0f, p.x + 10.0f, p.y + 10.0f};
    }

private:
    const MaterialObj& m_obj;
};

class FakeCampaign : public CampaignProgressData {
public:
    Inventory& inventory() override { return items; }
    std::int32_t num_fouls(std::int32_t) const override { return 3; }
    Inventory items;
};

class GameDouble {
public:
    GameDouble();
    ~GameDouble();

    // ---- catalogue ----
    // A presentation (kept in the catalogue) and a kind with one state per presentation.
    std::shared_ptr<PresentationData> add_presentation(const std::string& id);
    std::shared_ptr<ObjData> add_kind(const std::string& name, const std::vector<std::string>& presentations,
                                      int kind = obj_kind_static);
    std::shared_ptr<DynamicObjData> add_dynamic_kind(const std::string& name, bool cyclic);
    static void add_reaction(ObjData& kind, std::size_t state, int event, int action,
                             std::shared_ptr<ObjActionData> action_data, std::shared_ptr<ObjEventData> event_data = {});

    // ---- objects ----
    std::shared_ptr<StaticObj> add_static(const std::string& kind, math::Point2F at, int level = 0);
    std::shared_ptr<DynamicObj> add_dynamic(const std::string& kind, const std::string& id, int states,
                                            bool with_movement = false);
    std::shared_ptr<DynamicObj> add_dynamic(const DynObjInfo& info);
    // The end of a frame as far as lookups go: the objects map takes in what was added,
    // moved or erased (the game itself is never created here, so its update is inert).
    void next_frame();

    // ---- what happened ----
    std::vector<int> action_ids() const;
    int count(int id) const;
    const GameAction* last(int id) const;
    void clear_actions() { actions.clear(); }

    // As a program at start-up: the play modes' generators and search modes registered,
    // and taken back after the Game goes.
    LevelLogicScope level_logic;
    Game game;
    std::shared_ptr<GamePacketSender> sender = std::make_shared<GamePacketSender>();
    std::vector<GameAction> actions;
    FakeCampaign campaign;
    math::Point2F cursor{-1000.0f, -1000.0f};
    ObjsDataManager::DataPtr data = std::make_shared<ObjsDataManager::Data>();

    // The screen's answers.
    bool give_sender = true;
    bool veto_state_changes = false;
    bool finish_unlock_at_once = false;
    std::function<void(bool)> mini_game_callback;
    std::function<void()> unlock_callback;
    std::vector<std::shared_ptr<TooltipInterface>> tooltips;
    std::vector<std::weak_ptr<TooltipManagerInterface>> tooltip_owners;
    int tooltips_hidden = 0;

    // The sound layer.
    std::set<std::string> existing_sounds;
    std::vector<std::string> played_sounds;
};

} // namespace korvo::test
