#pragma once
// The identity of one level action: the level's id and the action's index in the
// level's list of actions. game_action_level_action_loading and game_action_level_action_started
// carry it, the progress keeps a list of the completed ones.
#include "k/str_dup.h"

#include <cstdint>

namespace korvo::game::core {

class LevelActionID {
public:
    LevelActionID() = default;
    LevelActionID(StrDup level_id, std::int32_t action_index) : m_level_id(level_id), m_action_index(action_index) {}

    StrDup level_id() const { return m_level_id; }
    std::int32_t level_action_index() const { return m_action_index; }
    void set(StrDup level_id, std::int32_t action_index)
    {
        m_level_id = level_id;
        m_action_index = action_index;
    }

    friend bool operator==(const LevelActionID& a, const LevelActionID& b)
    {
        return a.m_level_id == b.m_level_id && a.m_action_index == b.m_action_index;
    }
    friend bool operator!=(const LevelActionID& a, const LevelActionID& b) { return !(a == b); }

private:
    StrDup m_level_id;
    std::int32_t m_action_index = 0;
};

} // namespace korvo::game::core
