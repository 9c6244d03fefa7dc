#pragma once
// The player's campaign progress as the level logic sees it: the campaign implements
// it, the Game reads and updates it.
#include <cstdint>
#include <vector>

#include "game/logic/objects/taken_objs.h"

namespace korvo::game::logic {

// The player's campaign progress, as far as the level uses it.
class CampaignProgressData {
public:
    static constexpr std::int32_t location_level = 0;

    virtual ~CampaignProgressData() = default;
    virtual Inventory& inventory() = 0;
    // The fouls the player has left at the location; a progress that keeps no count
    // never runs out.
    virtual std::int32_t num_fouls(std::int32_t location) const { return 1; }
    // The objects taken from the current location, so that a revisited location does
    // not show them again.
    virtual std::vector<TakenObjInfo>& taken_objs_info_curr_location() { return m_taken_here; }
    // The objects the player already took from the level being built.
    virtual std::vector<TakenObjInfo> level_taken_objs() const { return {}; }

private:
    std::vector<TakenObjInfo> m_taken_here;
};

} // namespace korvo::game::logic
