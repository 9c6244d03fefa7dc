#pragma once
// The developer's overlays over a level: what the scene's parts are doing, written or
// outlined over the drawn frame, each under its own read-only switch (all off by
// default). They are drawn after the scene, the HUD and the mirror cursor, in the
// desktop's coordinates: what belongs to a scene point is placed through the view.
//
//   "debug/@draw_fps"            frame rate and lowest frame rate at "debug/@fps_out_pos"
//   "debug/@draw_stats"          the level's lives and points
//   "debug/@draw_shapes", "debug/@draw_shapes_for_out_compound",
//   "debug/@draw_shapes_for_out_cyclic", "debug/@draw_shapes_rects"
//                                the hit shapes of the objects and their boxes
//   "debug/@draw_level_name"     the level's folder
//   "debug/@draw_objs_map_bounds" each object's box in the level's object map
//   "debug/@obj_fire_drawer_debug_out" each flame's box and visible pixels
//   "debug/@ObjItemsDrawer_debug_out"  the items' indices, centres and settling ellipse
//   "debug/@debug_out"           the prepared screens and the bad-click error; an a3d
//                                look's time, a lit light's state, the living tooltips'
//                                count, a rain's darkening
//
// "debug/@play_open_obj" is a switch of the same family that acts on clicks instead: with
// it every click on the scene plays the open-object stars on every dynamic object shown.
//
//   DesktopOverlays overlays(host);      // host: the desktop, or a test's stand-in
//   overlays.draw(graphics);             // at the end of the desktop's draw
#include "game/level/view/pan_zoom.h"
#include "k/math/vector2.h"

#include <memory>
#include <string>
#include <vector>

namespace fw {
class Graphics;
}

namespace korvo::game::logic {
class Game;
class Obj;
} // namespace korvo::game::logic

namespace korvo::game::scene {
class BasicGameRenderer;
class ObjDrawer;
class ObjFireDrawer;
class ObjItemsDrawer;
class ObjLightSourceDrawer;
class PresentationDrawerA3D;
class RainDrawer;
class TooltipRenderer;
} // namespace korvo::game::scene

namespace korvo::game::level {

// What the overlays are given by the desktop.
class DesktopOverlaysHost {
public:
    // The level in play; none before it is made.
    virtual const logic::Game* overlays_game() const = 0;
    virtual const std::vector<std::shared_ptr<scene::BasicGameRenderer>>& overlays_renderers() const = 0;
    virtual std::string overlays_level_folder() const = 0;
    // How the scene lies on the desktop (pan and zoom).
    virtual ViewRect overlays_view() const = 0;
    // The open-object stars over that object's renderer, as when it opens; nothing for an
    // object that nothing draws.
    virtual void play_open_obj_stars(const std::shared_ptr<logic::Obj>& obj) = 0;

protected:
    ~DesktopOverlaysHost() = default;
};

class DesktopOverlays {
public:
    explicit DesktopOverlays(DesktopOverlaysHost& host) : m_host(host) {}

    // Every overlay whose switch is on, in a fixed order.
    void draw(fw::Graphics& g);
    // A click on the scene reached its end ("debug/@play_open_obj").
    void on_scene_click();

private:
    void draw_shapes(fw::Graphics& g, const logic::Game& game) const;
    void draw_renderer_overlays(fw::Graphics& g, const logic::Game* game) const;

    DesktopOverlaysHost& m_host;
};

// ---- single overlays, at desktop points (the desktop's walk places them) ----

// "animation_3d->time = " and the look's time; nothing without its animation.
void draw_a3d_time(fw::Graphics& g, const scene::PresentationDrawerA3D& drawer, math::Point2<int> at);
// A lit light's state index, intensity and its flame's time, one under the other;
// nothing for a light that is off.
void draw_light_state(fw::Graphics& g, const scene::ObjLightSourceDrawer& light, math::Point2<int> at);
// The flame's box in black and each of its visible pixels as a white dot of that alpha;
// the mapping takes a flame point to the desktop.
void draw_flame_pixels(fw::Graphics& g, const scene::ObjFireDrawer& fire, const ViewRect& view);
// "n = " and the count of living tooltips.
void draw_tooltip_count(fw::Graphics& g, math::Point2<int> at);
// Whether a darkening exists, its state and intensity, at the left edge.
void draw_rain_darkening(fw::Graphics& g, const scene::RainDrawer& rain);
// Each item's index at its place, a black cross on it, and the right half of the
// ellipse the items settle on.
void draw_items_debug(fw::Graphics& g, const scene::ObjItemsDrawer& items, const ViewRect& view);

// A scene point on the desktop through the view.
math::Point2F to_desktop(const ViewRect& view, const math::Point2F& scene_point);

} // namespace korvo::game::level
