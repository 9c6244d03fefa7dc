#pragma once
// One trophy for sale in the trophy room, copied by value: what the shop item shows
// (its pictures' file name, price, place and drawing depth in the room, its group of
// places) and where it is sold (the chapter, -1 for the shop without chapter, the
// slot and its index in the slot). The three numbers are the key the player keeps for
// a trophy bought.
#include "game/core/campaign/campaign_player.h"
#include "game/lib/value_readers.h"

#include <cstdint>

namespace korvo::game::core {

struct Trophy : lib::ShopItem {
    std::int32_t chapter = -1;
    std::int32_t slot = 0;
    std::int32_t index = 0;

    TrophyId key() const { return {chapter, slot, index}; }
};

} // namespace korvo::game::core
