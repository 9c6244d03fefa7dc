#pragma once
// The drawing state of one visible level object: one presentation drawer per
// presentation the object has shown (kept, so switching states neither reloads nor
// rebuilds), the current one, the object's scene position and its shadow. The logic
// reaches it only through the object's ObjShape.
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>

#include "engine/gui/animation_spot.h"
#include "game/logic/level/obj_box.h"
#include "game/logic/objects/material_obj.h"
#include "k/math/rect.h"
#include "k/math/vector2.h"
#include "k/str_dup.h"

namespace fw {
class Graphics;
class Image;
class MemoryImage;
} // namespace fw
namespace korvo::game::gui {
class ImagesCache;
}
namespace korvo::game::logic {
class PresentationData;
}

namespace korvo::game::scene {

class GameInterface;
class ObjInterface;
class ObjLightSourceDrawer;
class ObjShape;
class PresentationDrawer;

// Makes the drawer of a presentation kind; the image kind is built in, the others
// (masked, cyclic, rain, a3d, compound) join at start-up.
using PresentationDrawerMaker = std::function<std::shared_ptr<PresentationDrawer>(const logic::PresentationData&)>;
// out_mask_type -1 registers for every mask type of the out type (it is not read).
void register_presentation_drawer(int out_type, int out_mask_type, PresentationDrawerMaker maker);
// Back to the built-in image kind only.
void reset_presentation_drawers();

class ObjDrawer {
public:
    explicit ObjDrawer(GameInterface& desktop);
    ~ObjDrawer();
    ObjDrawer(const ObjDrawer&) = delete;
    ObjDrawer& operator=(const ObjDrawer&) = delete;

    // Makes the presentation current at the scene position, creating its drawer on first use.
    void set_presentation(StrDup presentation_id, const math::Point2F& position, const logic::ObjBox& params,
                          const logic::PresentationStats& stats, float dt, gui::ImagesCache* cache);
    void cache_presentation(std::shared_ptr<PresentationDrawer> drawer);
    // Raised whenever the bounding rectangle changed, so that the objects map takes it again.
    std::uint64_t bounds_revision() const { return m_bounds_revision; }
    math::Point2F position() const;
    bool obj_position_inited() const { return m_obj_position_inited; }
    std::shared_ptr<PresentationDrawer> presentation_drawer_curr() const { return m_presentation_last.lock(); }
    bool shape_is_inited() const;
    void reset_presentation_last() { m_presentation_last.reset(); }
    std::shared_ptr<ObjShape> create_shape();
    math::RectF bounding_rect() const;
    // Whether the scene point lies on a pixel at least as visible as the skin's threshold.
    bool contains(const math::Point2F& scene_point) const;
    math::Point2F texel_pos(const math::Point2F& texel) const;
    void draw(fw::Graphics& g, const ObjInterface& obj, bool outline);
    void draw_presentation(fw::Graphics& g, bool outline);
    void update_shadow(StrDup shadow_name, const logic::ObjBox& shadow_params, float dt);
    void draw_shadow(fw::Graphics& g, const math::Point2F& position);
    const std::shared_ptr<fw::MemoryImage>& shadow_image() const { return m_shadow_image; }
    // The spot the shadow is drawn with; a disappearing object copies its settings.
    const engine::AnimationSpot& shadow_spot() const { return m_shadow_spot; }
    // Advances the flame and the light of a light-source object.
    void update_parts(const ObjInterface& obj, float dt);
    // The flame and its light; the level lighting reads its state and intensity.
    const ObjLightSourceDrawer& light_source() const { return *m_light_source; }
    void clear();

    std::shared_ptr<PresentationDrawer> create_presentation_drawer(const std::shared_ptr<logic::PresentationData>& data,
                                                                   const logic::ObjBox& params,
                                                                   const logic::PresentationStats& stats,
                                                                   gui::ImagesCache* cache, bool update_now);
    std::size_t cached_presentations() const { return m_presentations_cache.size(); }
    GameInterface& desktop() const { return *m_desktop; }

private:
    void set_presentation_unmeasured(StrDup presentation_id, const math::Point2F& position,
                                     const logic::ObjBox& params, const logic::PresentationStats& stats, float dt,
                                     gui::ImagesCache* cache);

    GameInterface* m_desktop;
    std::uint64_t m_bounds_revision = 0;
    std::map<StrDup, std::shared_ptr<PresentationDrawer>> m_presentations_cache;
    std::weak_ptr<PresentationDrawer> m_presentation_last;
    math::Point2F m_obj_position{0, 0};
    bool m_obj_position_inited = false;
    StrDup m_shadow_name;
    logic::ObjBox m_shadow_params;
    std::shared_ptr<fw::MemoryImage> m_shadow_image;
    engine::AnimationSpot m_shadow_spot;
    std::unique_ptr<ObjLightSourceDrawer> m_light_source;
};

// The hit threshold ("menu/game" / "visible_pixel_alpha"), read once. A skin without it
// is logged once and gives 1, so every pixel that shows at all is a hit.
unsigned visible_pixel_threshold();
// Tests change it through a guard; empty reads the skin again.
void set_visible_pixel_threshold_for_tests(std::optional<unsigned> value);

} // namespace korvo::game::scene
