#pragma once
// The stars a tip shows where it points: one burst of stars that start on the outline of
// a picture and fly outwards from its middle, three times as far out as they started,
// over their life. A burst is full when it is made and only loses stars; it keeps them
// on the picture's place in the level while the view scrolls, and ends with its last
// star (at once when the tipped object's renderer goes). The object's tip logic and the
// place-object task repeat bursts; the loupe stands in for them over small objects.
//
//   auto burst = create_tip_stars_for_obj(desktop, renderer_weak, k);
//   if (burst) desktop.add_renderer(burst);
#include <cstdint>
#include <memory>

#include "game/scene/stars/star_effects.h"
#include "k/math/vector2.h"

namespace fw {
class Image;
class MemoryImage;
} // namespace fw

namespace korvo::game::gui {
class ImagesCache;
}

namespace korvo::game::scene {

class ObjRenderer;

// Whether the renderer still lives and still has its object: what a tip's effect follows.
bool tip_target_alive(const std::weak_ptr<ObjRenderer>& target);

// The application's configuration values under "effect_tip/@".
struct TipStarsSettings {
    float stars_interval = 1.f;   // the smallest distance along the outline between two stars
    float star_life_time = 1.f;   // seconds each star lives and flies
    unsigned stars_num_max = 200; // about this many stars cover the whole outline
};
TipStarsSettings tip_stars_settings();

// The stars of one burst around a picture of W x H whose top-left corner stands at pos:
// spaced by max(outline length / stars_num_max, stars_interval) along each outline from
// its first point, each flying from its outline point p by 0.75 x (p - (W/2, H/2)) per
// life, turned at random, drawn additively with the star picture.
StarEntries build_tip_stars(const fw::MemoryImage& image, float contour_k, const math::Point2F& pos,
                            const std::shared_ptr<fw::Image>& star_picture, const TipStarsSettings& settings);

class TipStarsByContourRenderer : public EffectRendererSimple {
public:
    // Around the object that renderer draws.
    TipStarsByContourRenderer(GameInterface& desktop, const StarEntries& entries, std::weak_ptr<ObjRenderer> target,
                              std::int32_t plane);
    // Around a picture standing at pos on a plane of a location.
    TipStarsByContourRenderer(GameInterface& desktop, const StarEntries& entries, std::int32_t location,
                              std::int32_t plane, const math::Point2F& pos);
    ~TipStarsByContourRenderer() override;

    bool expired() const override;
    void update(float dt) override;

    bool for_object() const { return m_for_object; }
    // Where the picture stands in the level now; (0, 0), logged, once the object is gone.
    math::Point2F anchor() const;

private:
    std::weak_ptr<ObjRenderer> m_obj_renderer;
    bool m_for_object = false;
    std::int32_t m_location = 0;
    std::int32_t m_point_plane = 0;
    math::Point2F m_pos{0.f, 0.f};
    math::Point2F m_anchor{0.f, 0.f};
};

// A burst around the object: its current presentation's picture at its scene position,
// on the renderer's plane. Empty (logged) when the renderer is gone or has no picture.
std::shared_ptr<TipStarsByContourRenderer>
create_tip_stars_for_obj(GameInterface& desktop, const std::weak_ptr<ObjRenderer>& target, float contour_k);
// A burst around a picture standing at pos on the plane of a location (the place-object
// task's outline). Empty (logged) without a picture.
std::shared_ptr<TipStarsByContourRenderer> create_tip_stars(GameInterface& desktop,
                                                            const std::shared_ptr<fw::MemoryImage>& image,
                                                            std::int32_t location, std::int32_t plane,
                                                            const math::Point2F& pos, float contour_k);

// The bursts' start sound, loaded (not played) while the level loads.
void preload_tip_stars_sounds(gui::ImagesCache& cache);

} // namespace korvo::game::scene
