#pragma once
// The difference search play mode: the level shows the same picture in two windows
// and the player looks for the objects that stand in one window and not in the other.
// A click is tested at nine points around the cursor; at each point inside a window
// the object there is compared with the object at the same place of the other window,
// and the one without a twin is taken. When the take is announced (game_action_take_obj) the
// differences task list hears that one more difference was found.
#include <cstdint>
#include <memory>
#include <vector>

#include "game/logic/objects/game_packets.h"
#include "game/logic/game/search_mode.h"
#include "k/math/vector2.h"

namespace korvo::game::logic {

class Game;
class MaterialObj;
class TasksListDifferences;

class ModeSearchDifferences : public SearchMode {
public:
    static constexpr std::uint8_t record_version = 1;

    ModeSearchDifferences() = default;
    ModeSearchDifferences(const ModeSearchDifferences& other);
    ~ModeSearchDifferences() override;

    void save(io::OStream& out) const override;
    // Any older version; a version 0 record has no pending differences.
    void load(io::IStream& in) override;

    void attach(Game& game) override;
    Game* game() const { return m_game; }
    // True when a difference was taken, an object's own click handling used the
    // click, or the click fell outside both windows (which is never a bad click). A
    // level without its second window takes nothing and answers true.
    bool on_click(const math::Point2F& point) override;

    TasksListDifferences* task_list() const;
    // The index in the pending differences, or -1.
    int find_difference(const MaterialObj* obj) const;
    const std::vector<std::weak_ptr<MaterialObj>>& differences_objs() const { return m_differences_objs; }

private:
    void take_different_obj(const std::weak_ptr<MaterialObj>& obj);
    void on_take_obj(const GameAction& action);

    Game* m_game = nullptr;
    GamePacketClient m_packet_client;
    std::vector<std::weak_ptr<MaterialObj>> m_differences_objs;
};

} // namespace korvo::game::logic
