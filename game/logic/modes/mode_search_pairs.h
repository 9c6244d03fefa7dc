#pragma once
// The pair search play mode: a first click selects an object, a second click on an
// object that forms a pair with it takes both. The Game hands every scene click here
// first; a click this mode does not use may become a bad click. Each pair taken is
// registered until both takes have been announced (game_action_take_obj), and then the pairs task
// list hears of it once.
#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "game/logic/objects/game_packets.h"
#include "game/logic/objects/object_queries.h"
#include "game/logic/game/search_mode.h"
#include "k/math/vector2.h"

namespace korvo::game::logic {

class Game;
class MaterialObj;
class TasksListPairs;

class ModeSearchPairs : public SearchMode {
public:
    static constexpr std::uint8_t record_version = 1;

    struct PairObj {
        std::weak_ptr<MaterialObj> obj;
        bool taken = false;
    };
    struct PairData {
        std::array<PairObj, 2> objs;
    };

    ModeSearchPairs() = default;
    ModeSearchPairs(const ModeSearchPairs& other);
    ~ModeSearchPairs() override;

    void save(io::OStream& out) const override;
    // Any older version; a version 0 record has no pending pairs.
    void load(io::IStream& in) override;

    // Binds the mode to its level and follows the takes.
    void attach(Game& game) override;
    Game* game() const { return m_game; }
    // True when the click was used: an item taken, a pair taken, the selection changed
    // or the clicked object's own click handling used it.
    bool on_click(const math::Point2F& point) override;

    TasksListPairs* task_list() const;
    bool want_take_pair(const std::shared_ptr<MaterialObj>& obj0, const std::shared_ptr<MaterialObj>& obj1) const;
    // (pair index, side), or (-1, -1).
    std::pair<int, int> find_pair(const MaterialObj* obj) const;

    std::shared_ptr<MaterialObj> selected() const { return m_selected.lock(); }
    const std::vector<PairData>& pairs() const { return m_pairs; }

private:
    void take_pair_objs(const std::weak_ptr<MaterialObj>& obj0, const std::weak_ptr<MaterialObj>& obj1);
    void on_take_obj(const GameAction& action);

    Game* m_game = nullptr;
    GamePacketClient m_packet_client;
    std::weak_ptr<MaterialObj> m_selected;
    std::vector<PairData> m_pairs;
};

} // namespace korvo::game::logic
