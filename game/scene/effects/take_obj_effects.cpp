/*
 * Builds the star and fade effects shown on an object's outline. Both star effects take the same
 * path: build_contour_paths() traces the image, place_along_contours() picks the spots, and a
 * still star is collected for each spot into the entries handed to a renderer. They differ in
 * where their settings come from, the configuration for a taken object and a skin node for the
 * general contour effect. show_take_obj_disappearance() is the entry for taken objects: it makes
 * one snapshot and starts the effects that are switched on. Some functions here add their renderer
 * to the desktop and others return it for the caller to add.
 */
#include "game/scene/effects/take_obj_effects.h"

#include "data_access/config.h"
#include "engine/gui/animation_data.h"
#include "engine/gui/skin.h"
#include "game/scene/effects/disappearance_renderers.h"
#include "game/scene/game_interface.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/obj_shape.h"
#include "game/scene/stars/contour_paths.h"
#include "game/scene/stars/spot_renderer.h"
#include "game/scene/stars/star_effects.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"
#include "k/random.h"

namespace korvo::game::scene {

namespace {

engine::ConfigValueReadOnly<float> cfg_stars_interval("effect_take_obj/@stars_interval", 1.0f);
engine::ConfigValueReadOnly<unsigned> cfg_stars_num_max("effect_take_obj/@stars_num_max", 200u);
engine::ConfigValueReadOnly<float> cfg_star_life_time("effect_take_obj/@star_life_time", 1.0f);

constexpr float two_pi = 6.2831855f;

float r01() { return static_cast<float>(korvo::rand()) / static_cast<float>(Random::max); }

// A star that sits still where it is put and goes after its life.
std::shared_ptr<SpotRenderer> still_star(const std::shared_ptr<fw::Image>& picture,
                                         const std::shared_ptr<engine::AnimationData>& frames,
                                         const math::Point2F& at, float life)
{
    // Only the place and the angle are set; the other motion values keep their defaults. The
    // random turn keeps neighbouring stars from looking alike: r01() of 0.25 gives about 1.57
    // radians, a quarter turn.
    SpotRenderer::Motion motion;
    motion.position = at;
    motion.rotation = r01() * two_pi;
    return make_star(picture, frames, motion, life, 1.f);
}

// The values of one skin node. The defaults alone are not valid, because the image path is empty,
// so a look read without a common skin is refused by valid().
struct ContourStarsLook {
    std::string star_image_path;
    int star_image_rows_num = 1;
    float stars_interval_desired = 1.f;
    float stars_num_max = 100.f;
    float star_life_time = 1.f;

    // A limit below 1 is refused because it is cut to an integer later, where 0.5 would become 0
    // stars. The row count is not judged here; create_contour_stars_effect() replaces a bad one
    // with 1.
    bool valid() const
    {
        return !star_image_path.empty() && stars_interval_desired > 0.f && stars_num_max >= 1.f &&
               star_life_time >= 0.f;
    }
};

ContourStarsLook read_contour_stars_look(const std::string& node)
{
    ContourStarsLook look;
    const engine::Skin* skin = engine::common_skin();
    if (!skin)
        return look;
    look.star_image_path = skin->string(node, "star_image_path", "");
    // Read as a float and cut towards zero, so 2.9 means 2 rows.
    look.star_image_rows_num = static_cast<int>(skin->float_value(node, "star_image_rows_num", 1.f));
    look.stars_interval_desired = skin->float_value(node, "stars_interval_desired", 1.f);
    look.stars_num_max = skin->float_value(node, "stars_num_max", 100.f);
    look.star_life_time = skin->float_value(node, "star_life_time", 1.f);
    return look;
}

// A missing skin or a missing "enable" counts as off.
bool switched_on(const char* node)
{
    const engine::Skin* skin = engine::common_skin();
    return skin && skin->boolean(node, "enable", false);
}

} // namespace

TakeObjStarValues take_obj_star_values()
{
    return {cfg_stars_interval.get(), static_cast<int>(cfg_stars_num_max.get()), cfg_star_life_time.get()};
}

// Returns the renderer without adding it to the desktop. It goes on the object's plane but on the
// disappearance level, not on the object's own level, unlike the brush effect below.
std::shared_ptr<ObjDisappearanceByContourAndAlphaRenderer>
create_take_obj_effects(const ObjRenderer& obj_renderer, GameInterface& desktop, const fw::MemoryImage& image,
                        const math::Point2F& origin, const logic::Position& position)
{
    const ContourPaths paths = build_contour_paths(image, position.image_box.alpha_factor);
    const engine::Skin* skin = engine::skin();
    // The star picture comes from the application skin and may be null here; nothing is checked
    // before it is passed on to the stars.
    const std::shared_ptr<fw::Image> picture = skin ? skin->image_no_throw("effect_take_obj") : nullptr;
    const TakeObjStarValues values = take_obj_star_values();
    StarEntries entries;
    // The paths are in the image's own pixels, as no scan rectangle is given, so the scene origin
    // is added to each point: (12, 4) with an origin of (100, 50) puts the star at (112, 54). The
    // callback gets the contour's index and the distance along it.
    place_along_contours(paths, values.num_max, values.interval, [&](std::size_t i, float d) {
        entries.push_back({0.f, still_star(picture, nullptr, paths.point_at(i, d) + origin, values.life)});
                         });
    return std::make_shared<ObjDisappearanceByContourAndAlphaRenderer>(desktop, obj_renderer.plane, obj_renderer.drawer(),
                                                                       entries, position,
                                                                       levels_drawing::disappearance);
}

// Passes on the object's own level, and hands the renderer a share of the snapshot, so the image
// lives as long as the effect holds it.
void create_obj_disappearance_by_brush_with_contour(GameInterface& desktop, const ObjRenderer& obj_renderer,
                                                    const std::string& skin_path,
                                                    std::shared_ptr<fw::MemoryImage> image,
                                                    const math::Point2F& origin)
{
    desktop.add_renderer(std::make_shared<ObjDisappearanceByBrushWithContourRenderer>(
        desktop, obj_renderer.plane, obj_renderer.level, obj_renderer.drawer(), skin_path, std::move(image), origin));
}

// Never returns null: each failure gives a renderer with no entries, so the caller can add the
// result without a check. The renderer is not added to the desktop here.
std::shared_ptr<EffectRendererSimple> create_contour_stars_effect(GameInterface& desktop, std::int32_t plane,
                                                                  std::int32_t level, const fw::MemoryImage& image,
                                                                  const ContourScanRect& rect,
                                                                  const logic::ObjBox& box,
                                                                  const math::Point2F& position,
                                                                  const std::string& skin_path)
{
    const ContourStarsLook look = read_contour_stars_look(skin_path);
    StarEntries entries;
    if (!soft_check(look.valid(), "!star_image_path.empty() && stars_interval_desired > 0 && stars_num_max >= 1 && "
                                  "star_life_time >= 0"))
        return std::make_shared<EffectRendererSimple>(desktop, entries, plane, level);
    // The stars stand where the rectangle's pixels show: at the image's origin `position`.
    ContourScanRect scan = rect;
    // The origin in the caller's rectangle is replaced on this copy. With position (100, 50) and a
    // rectangle starting at (10, 5) the scan starts at (110, 55). The points come out in scene
    // coordinates, so nothing is added to them below.
    scan.origin = {position.x + static_cast<float>(rect.left), position.y + static_cast<float>(rect.top)};
    const ContourPaths paths = build_contour_paths(image, box.alpha_factor, scan);
    // The node was read from the common skin, but the picture it names is looked up in the
    // application skin.
    const engine::Skin* skin = engine::skin();
    const std::shared_ptr<fw::Image> picture = skin ? skin->get_image(look.star_image_path) : nullptr;
    if (!soft_check(picture != nullptr, "Не загрузилась картинка звездочки по пути star_image_path = " +
                                            look.star_image_path))
        return std::make_shared<EffectRendererSimple>(desktop, entries, plane, level);
    // Guards the division below against zero or negative rows.
    const int rows = look.star_image_rows_num > 0 ? look.star_image_rows_num : 1;
    // One set of frames is shared by all the stars of the effect; a 32 by 128 picture with 4 rows
    // gives 32 by 32 frames.
    const auto frames = std::make_shared<engine::AnimationRegularData>(
        engine::FrameSize{picture->GetWidth(), picture->GetHeight() / rows}, 1, rows);
    place_along_contours(paths, static_cast<int>(look.stars_num_max), look.stars_interval_desired,
                         [&](std::size_t i, float d) {
                             entries.push_back(
                                 {0.f, still_star(picture, frames, paths.point_at(i, d), look.star_life_time)});
                         });
    return std::make_shared<EffectRendererSimple>(desktop, entries, plane, level);
}

int show_take_obj_disappearance(GameInterface& desktop, const ObjRenderer& obj_renderer,
                                const logic::Position& position)
{
    // Taken once and used by both effects, so they trace the same pixels. Without it there is no
    // outline, and neither switch is looked at.
    const std::shared_ptr<fw::MemoryImage> image = snapshot_image(obj_renderer.drawer());
    if (!image)
        return 0;
    const math::Point2F origin = scene_pos(obj_renderer.drawer());
    int made = 0;
    if (switched_on(take_obj_contour_and_alpha_node)) {
        desktop.add_renderer(create_take_obj_effects(obj_renderer, desktop, *image, origin, position));
        ++made;
    }
    // Independent of the switch above: with both on, two renderers are added and 2 is returned.
    // The object's own renderer is left as it is.
    if (switched_on(take_obj_brush_node)) {
        create_obj_disappearance_by_brush_with_contour(desktop, obj_renderer, take_obj_brush_node, image, origin);
        ++made;
    }
    return made;
}

} // namespace korvo::game::scene
