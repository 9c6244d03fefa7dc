#pragma once
// The goal of one level and its outcome: in progress until the task list is done
// and nobody objects (complete), or until the player has no fouls left (failed).
#include <cstdint>
#include <memory>

#include "k/io/object.h"

namespace korvo::game::logic {

class LevelContext;

class Mission : public io::Object {
public:
    enum State : std::int32_t { undefined = 0, in_progress = 1, complete = 2, failed = 3 };

    Mission() = default;
    Mission(const Mission&) = default;
    Mission& operator=(const Mission&) = default;

    // u8 version 0, int32 state. Reading forgets the Game and keeps the hold.
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;

    // Every frame, after the task list's availability update.
    virtual void on_update();

    void set_game(LevelContext* game) { m_game = game; }
    LevelContext* game() const { return m_game; }
    std::int32_t state() const { return m_state; }
    // While held (a person lent the Game its own list) the mission does not complete.
    void set_hold() { m_hold = true; }
    void clear_hold() { m_hold = false; }
    bool hold() const { return m_hold; }
    // Complete once: game_action_mission_complete goes out only on the change.
    void do_complete();
    void set_state_3() { m_state = failed; }

private:
    LevelContext* m_game = nullptr;
    std::int32_t m_state = in_progress;
    bool m_hold = false;
    // The missing campaign data is told once per mission.
    bool m_no_campaign_logged = false;
};

using MissionPtr = std::shared_ptr<Mission>;

} // namespace korvo::game::logic
