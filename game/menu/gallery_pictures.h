#pragma once
// The pictures of the galleries: the scenes of the levels the player has played again.
// Every completed "game" action of the campaign whose level is one logical screen large
// ("screen/@lx" by "screen/@ly") is a picture, numbered 0, 1, 2 ... in the order of
// completion; a chapter's gallery holds the pictures of its levels, chapter -1 (any
// negative chapter) holds them all.
//
//   if (menu::galleries_have_pictures())
//       std::string level = menu::gallery_picture_level_name(0, 2); // chapter 0's third
//
// A picture's image is the level's scene as a player remembers it: the object on the
// level's lowest place (its background) with every piece of scenery of that window drawn
// over it at its place, each by its first presentation. The objects to find are not in
// it, since every play chooses them afresh.
#include "game/core/campaign/level_action_id.h"

#include <memory>
#include <optional>
#include <string>

namespace fw {
class Image;
}
namespace korvo::game::core {
class CampaignBase;
class CampaignProgressBase;
} // namespace korvo::game::core
namespace korvo::game::logic {
class LevelMarkingData;
}

namespace korvo::game::menu {

// The campaign and the progress the pictures are taken from.
struct GalleryProgress {
    const core::CampaignBase* campaign = nullptr;
    const core::CampaignProgressBase* progress = nullptr;
};
// The session's campaign and its logged-in player's progress (either null when missing).
GalleryProgress current_gallery_progress();

// The action of the chapter's picture of that number; none when there is no such picture.
std::optional<core::LevelActionID> gallery_picture_action(const GalleryProgress& source, int chapter, int index);
// The level name of that picture; empty when there is none.
std::string gallery_picture_level_name(const GalleryProgress& source, int chapter, int index);
bool gallery_chapter_empty(const GalleryProgress& source, int chapter);
bool galleries_have_pictures(const GalleryProgress& source);

// The same over the current player's progress.
std::optional<core::LevelActionID> gallery_picture_action(int chapter, int index);
std::string gallery_picture_level_name(int chapter, int index);
bool gallery_chapter_empty(int chapter);
bool galleries_have_pictures();

// The index of the place lying lowest in the scene: on the furthest plane, at the
// lowest drawing level there (the first such place on ties); none without places.
std::optional<std::size_t> lowest_place_index(const logic::LevelMarkingData& marking);

// The picture of the level of that name: its lowest place's object in its first
// presentation, through the scene's presentation drawer, with the scenery over it; null
// (logged) when the level's files, its places or the background's presentation are
// missing. A piece of scenery that cannot be drawn is left out.
std::shared_ptr<fw::Image> load_level_picture(const std::string& level_name);

} // namespace korvo::game::menu
