#pragma once
// What the player sees of an object taken in the level: its outline sparkles while it
// fades, or an outline fades in and a brush wipes it away, as the common skin switches;
// and the stars that run along the outline of a part put into a compound object.
#include <cstdint>
#include <memory>
#include <string>

#include "game/logic/level/position.h"
#include "k/math/vector2.h"

namespace fw {
class MemoryImage;
}

namespace korvo::game::scene {

class EffectRendererSimple;
class GameInterface;
class ObjDisappearanceByContourAndAlphaRenderer;
class ObjRenderer;
struct ContourScanRect;

inline constexpr const char* take_obj_effects_node = "menu/game/take_obj_effects";
inline constexpr const char* take_obj_contour_and_alpha_node =
    "menu/game/take_obj_effects/ObjDisappearanceByContourAndAlphaRenderer";
inline constexpr const char* take_obj_brush_node = "menu/game/take_obj_effects/TakeObjEffectBrush";

// The configuration of the still stars on a taken object's outline (and a new trophy's).
struct TakeObjStarValues {
    float interval = 1.f;    // the least distance between two stars, pixels
    int num_max = 200;       // about this many stars at most
    float life = 1.f;        // seconds
};
TakeObjStarValues take_obj_star_values();

// The taken object's picture fades while still stars sit on its outline; `image` is its
// snapshot, whose top-left corner is at `origin` in the scene.
std::shared_ptr<ObjDisappearanceByContourAndAlphaRenderer>
create_take_obj_effects(const ObjRenderer& obj_renderer, GameInterface& desktop, const fw::MemoryImage& image,
                        const math::Point2F& origin, const logic::Position& position);

// The outline-then-brush disappearance on the object's plane and level, added to the
// desktop at once.
void create_obj_disappearance_by_brush_with_contour(GameInterface& desktop, const ObjRenderer& obj_renderer,
                                                    const std::string& skin_path,
                                                    std::shared_ptr<fw::MemoryImage> image,
                                                    const math::Point2F& origin);

// Stars along the outline of the image's rectangle, as the skin node describes them;
// without valid values or a star image (logged) a renderer without stars.
std::shared_ptr<EffectRendererSimple> create_contour_stars_effect(GameInterface& desktop, std::int32_t plane,
                                                                  std::int32_t level, const fw::MemoryImage& image,
                                                                  const ContourScanRect& rect,
                                                                  const logic::ObjBox& box,
                                                                  const math::Point2F& position,
                                                                  const std::string& skin_path);

// The disappearances the skin switches on for a taken object that flies nowhere: either,
// both or neither. Nothing without a picture of the object. Returns how many were made.
int show_take_obj_disappearance(GameInterface& desktop, const ObjRenderer& obj_renderer,
                                const logic::Position& position);

} // namespace korvo::game::scene
