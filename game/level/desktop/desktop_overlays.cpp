/*
 * Draws debug overlays over a level's desktop, each behind its own configuration switch, and plays
 * the opening stars on a click when asked to. The draw method writes the lines that belong to the
 * whole level, then walks the host's renderers for shapes and once more for what belongs to single
 * objects. Renderers are told apart by dynamic casts, and whatever lacks the part an overlay needs
 * is skipped. Scene points pass through to_desktop before they are drawn, so the overlays follow
 * the view. The host may have no game, so overlays that read one test for it first.
 */
#include "game/level/desktop/desktop_overlays.h"

#include "engine/app.h"
#include "data_access/config.h"
#include "engine/gui/skin.h"
#include "engine/properties/property_holders.h"
#include "framework/font.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/level_points.h"
#include "game/gui/pixel_visibility.h"
#include "game/level/tasks/compound_items_renderer.h"
#include "game/level/tasks/group_elements_renderer.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/game/game.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/map/objs_map.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/logic/objects/material_obj.h"
#include "game/scene/fire/obj_fire.h"
#include "game/scene/items/obj_items_drawer.h"
#include "game/scene/lighting/darkening.h"
#include "game/scene/obj_drawer.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/places/place_renderer.h"
#include "game/scene/presentations/presentation_drawer_a3d.h"
#include "game/scene/presentations/presentation_drawer_rain.h"
#include "game/scene/rain/rain_drawer.h"
#include "game/scene/renderers.h"
#include "game/scene/tooltip_renderer.h"
#include "game/shell/screen_factory.h"
#include "engine/a3d/animation_render.h"
#include "engine/gui/animation_spot.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace korvo::game::level {

namespace {

using Switch = engine::ConfigValueReadOnly<bool>;

// Every switch is off by default, so without configuration the overlays draw nothing and a click
// plays nothing.
Switch cfg_draw_fps("debug/@draw_fps", false);
engine::ConfigValueReadOnly<std::string> cfg_fps_out_pos("debug/@fps_out_pos", "0;0");
Switch cfg_draw_stats("debug/@draw_stats", false);
Switch cfg_draw_shapes("debug/@draw_shapes", false);
// This switch and the next dot only objects whose presentation has the matching out_type, while
// draw_shapes dots all of them.
Switch cfg_draw_shapes_compound("debug/@draw_shapes_for_out_compound", false);
Switch cfg_draw_shapes_cyclic("debug/@draw_shapes_for_out_cyclic", false);
Switch cfg_draw_shapes_rects("debug/@draw_shapes_rects", false);
Switch cfg_draw_level_name("debug/@draw_level_name", false);
Switch cfg_debug_out("debug/@debug_out", false);
Switch cfg_draw_objs_map_bounds("debug/@draw_objs_map_bounds", false);
Switch cfg_fire_debug_out("debug/@obj_fire_drawer_debug_out", false);
Switch cfg_items_debug_out("debug/@ObjItemsDrawer_debug_out", false);
Switch cfg_play_open_obj("debug/@play_open_obj", false);

const fw::Color white(255, 255, 255, 255);

// Null when there is no skin or the skin lacks the font; the frame counters are then left out.
std::shared_ptr<fw::Font> debug_font()
{
    const engine::Skin* skin = engine::skin();
    return skin ? skin->font_no_throw("DebugFont") : nullptr;
}

// The fraction is cut towards zero, not rounded: 12.9 becomes 12 and -0.5 becomes 0.
math::Point2<int> whole(const math::Point2F& p) { return {int(p.x), int(p.y)}; }

// "x;y" as the property values write a point; what does not read is the corner.
math::Point2<int> parse_pair(const std::string& text)
{
    math::Point2<int> p{0, 0};
    properties::parse_point(text, p); // leaves the corner when it does not read
    return p;
}

template <class T>
std::wstring wide(const T& value)
{
    std::wostringstream out;
    out << value;
    return out.str();
}

// The corners must come in order around the shape, or the sides cross. The modulo closes it: after
// corner 3 the last side returns to corner 0. The graphics' colour is changed and not put back
// here.
void outline(fw::Graphics& g, const math::Point2F (&corners)[4], const fw::Color& colour)
{
    g.SetColor(colour);
    for (int i = 0; i < 4; ++i) {
        const math::Point2F& a = corners[i];
        const math::Point2F& b = corners[(i + 1) % 4];
        g.DrawLine(a.x, a.y, b.x, b.y);
    }
}

// A label whose number ends where "label 999" would end, so that a changing count does
// not make the line jump.
void draw_right_aligned_count(fw::Graphics& g, const fw::Font& font, const wchar_t* label, int value, int x, int y)
{
    const std::wstring full = std::wstring(label) + L" 999";
    const std::wstring number = std::to_wstring(value);
    gui::draw_debug_text(g, label, x, y);
    // If "Fps: 999" is 80 wide and "60" is 20, the number starts at x + 60 and ends at x + 80; a
    // "7" that is 10 wide starts at x + 70 and ends at the same place. A number beyond three
    // digits grows left towards the label.
    gui::draw_debug_text(g, number, x + font.string_width(full) - font.string_width(number), y);
}

// The pointer belongs to the renderer and lasts no longer than it does. Null means a renderer of
// another kind, which the callers skip.
const scene::ObjDrawer* drawer_of(const scene::BasicGameRenderer& renderer)
{
    if (const auto* obj = dynamic_cast<const scene::ObjRenderer*>(&renderer))
        return &obj->drawer();
    if (const auto* place = dynamic_cast<const scene::PlaceRenderer*>(&renderer))
        return &place->drawer();
    return nullptr;
}

const scene::ObjItemsDrawer* items_of(const scene::BasicGameRenderer& renderer)
{
    if (const auto* compound = dynamic_cast<const CompoundObjItemsRenderer*>(&renderer))
        return &compound->drawer();
    if (const auto* group = dynamic_cast<const TaskElementGroupElementsRenderer*>(&renderer))
        return &group->drawer();
    return nullptr;
}

std::shared_ptr<logic::MaterialObj> material_of(const scene::BasicGameRenderer& renderer)
{
    // Holds the object for as long as the caller keeps the result; null when it has gone or is not
    // a material object.
    return std::dynamic_pointer_cast<logic::MaterialObj>(renderer.obj().lock());
}

} // namespace

math::Point2F to_desktop(const ViewRect& view, const math::Point2F& p)
{
    // The view's w and h act as factors on the point, not as a size in pixels. With view.x 100 and
    // view.w 0.5, a scene x of 40 lands at 100 + 20 = 120.
    return {view.x + p.x * view.w, view.y + p.y * view.h};
}

void draw_a3d_time(fw::Graphics& g, const scene::PresentationDrawerA3D& drawer, math::Point2<int> at)
{
    // The drawer may have no animation, and then there is no time to show.
    if (!drawer.animation())
        return;
    gui::draw_debug_text(g, L"animation_3d->time = " + wide(drawer.animation()->time()), at.x, at.y);
}

void draw_light_state(fw::Graphics& g, const scene::ObjLightSourceDrawer& light, math::Point2<int> at)
{
    // The state index is -1 exactly while the light is off or has no data.
    if (light.state_index() < 0)
        return;
    gui::draw_debug_text(g, L"state_index = " + wide(light.state_index()), at.x, at.y);
    gui::draw_debug_text(g, L"intensity = " + wide(light.intensity()), at.x, at.y + 30);
    gui::draw_debug_text(g, L"time = " + wide(light.fire().time_in_cycle()), at.x, at.y + 60);
}

void draw_flame_pixels(fw::Graphics& g, const scene::ObjFireDrawer& fire, const ViewRect& view)
{
    if (!fire.loaded())
        return;
    const math::RectF box = fire.box();
    // The edges are cut to whole scene units, and right and bottom are left out of the loops
    // below: a box from 10.6 to 13.2 is sampled at x 10, 11 and 12.
    const int left = int(box.left), top = int(box.top), right = int(box.right), bottom = int(box.bottom);
    gui::ColorKept kept(g);
    const math::Point2F corners[4] = {to_desktop(view, {float(left), float(top)}),
                                      to_desktop(view, {float(right), float(top)}),
                                      to_desktop(view, {float(right), float(bottom)}),
                                      to_desktop(view, {float(left), float(bottom)})};
    outline(g, corners, fw::Color(0, 0, 0, 255));
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const math::Point2F p{float(x), float(y)};
            // A loaded fire is read through its spot if it has one, otherwise through its render,
            // which is dereferenced without a test. That is why loaded() is asked before anything
            // else.
            const int alpha = fire.spot() ? gui::pixel_visibility(*fire.spot(), p)
                                          : gui::pixel_visibility(*fire.render(), p);
            if (alpha == 0)
                continue;
            // The pixel's visibility becomes the alpha of white, so faint parts of the flame look
            // faint here too, and wholly transparent ones were skipped above.
            g.SetColor(fw::Color(255, 255, 255, alpha));
            const math::Point2F d = to_desktop(view, p);
            // The dash is one desktop pixel long whatever the view's scale, so the dots spread
            // apart when the view is enlarged.
            g.DrawLine(d.x, d.y, d.x + 1.f, d.y);
        }
}

void draw_tooltip_count(fw::Graphics& g, math::Point2<int> at)
{
    gui::draw_debug_text(g, L"n = " + std::to_wstring(scene::TooltipRenderer::living()), at.x, at.y);
}

void draw_rain_darkening(fw::Graphics& g, const scene::RainDrawer& rain)
{
    static const wchar_t* const state_names[] = {L"darking_not_exists", L"darking_increasing", L"darking_animation",
                                                 L"darking_decreasing"};
    const fw::Color colour(250, 250, 250, 255);
    const auto& darkening = rain.darkening();
    // Written before the null test, so the line also says when there is no darkening. These lines
    // stand at fixed desktop places, not beside the object.
    gui::draw_debug_text(g, std::wstring(L"Darkening exists: ") + (darkening ? L"true" : L"false"), 0, 100, colour);
    if (!darkening)
        return;
    const int state = rain.darkening_state();
    // The names are indexed by the state, so 0 to 3 give a name and any other value is written as
    // its number instead of reading past the array.
    const std::wstring name = state >= 0 && state < 4 ? state_names[state] : std::to_wstring(state);
    gui::draw_debug_text(g, L"Darkening state: " + name, 0, 120, colour);
    gui::draw_debug_text(g, L"Darkening intensity: " + wide(darkening->intensity()), 0, 140, colour);
}

void draw_items_debug(fw::Graphics& g, const scene::ObjItemsDrawer& items, const ViewRect& view)
{
    gui::ColorKept kept(g);
    for (int i = 0; i < items.items_num(); ++i) {
        const math::Point2F p = to_desktop(view, items.item_position(i));
        // Items of the complete group get no cross, only their number.
        if (items.item_group(i) != scene::obj_items::group_complete) {
            g.SetColor(fw::Color(0, 0, 0, 255));
            g.DrawLine(p.x - 5.f, p.y, p.x + 5.f, p.y);
            g.DrawLine(p.x, p.y - 5.f, p.x, p.y + 5.f);
        }
        gui::draw_debug_text(g, std::to_wstring(i), int(p.x), int(p.y));
    }
    const std::vector<math::Point2F> ellipse = items.placement_outline();
    g.SetColor(white);
    // Each segment joins a point to the one before it, hence the start at 1. An outline of no
    // points or one point draws nothing, and n points give n - 1 segments.
    for (std::size_t i = 1; i < ellipse.size(); ++i) {
        const math::Point2F a = to_desktop(view, ellipse[i - 1]), b = to_desktop(view, ellipse[i]);
        g.DrawLine(a.x, a.y, b.x, b.y);
    }
}

void DesktopOverlays::draw(fw::Graphics& g)
{
    // May be null; the frame counters, the level name and the screens loader's lines are drawn
    // even then.
    const logic::Game* game = m_host.overlays_game();
    // The font is looked up only when an overlay that measures with it is on: this runs
    // every frame.
    if (const std::shared_ptr<fw::Font> font = cfg_draw_fps.get() ? debug_font() : nullptr) {
        const math::Point2<int> at = parse_pair(cfg_fps_out_pos.get());
        const engine::App* app = engine::app();
        draw_right_aligned_count(g, *font, L"Fps:", app ? int(app->fps()) : 0, at.x, at.y);
        draw_right_aligned_count(g, *font, L"fps_min:", app ? int(app->fps_min()) : 0, at.x, at.y + font->height());
    }
    if (cfg_draw_stats.get() && game) {
        gui::draw_debug_text(g, L"Lifes: " + std::to_wstring(game->lifes()), 30, 100);
        gui::draw_debug_text(g, L"Points: " + std::to_wstring(game->points()), 30, 120);
    }
    if (game && (cfg_draw_shapes.get() || cfg_draw_shapes_compound.get() || cfg_draw_shapes_cyclic.get() ||
                 cfg_draw_shapes_rects.get()))
        draw_shapes(g, *game);
    if (cfg_draw_level_name.get()) {
        const std::string folder = m_host.overlays_level_folder();
        gui::draw_debug_text(g, std::wstring(folder.begin(), folder.end()), 0, 20);
    }
    if (cfg_debug_out.get()) {
        shell::draw_screens_loader_info(g);
        if (game) {
            char text[64];
            // The buffer bounds the line: snprintf writes at most 63 characters and the
            // terminator, so a huge value is cut instead of overrunning it.
            std::snprintf(text, sizeof text, "bad_clicks.error = %0.2f", double(game->bad_clicks.error));
            const std::string line = text;
            gui::draw_debug_text(g, std::wstring(line.begin(), line.end()), 0, 160);
        }
    }
    draw_renderer_overlays(g, game);
}

void DesktopOverlays::draw_shapes(fw::Graphics& g, const logic::Game& game) const
{
    const ViewRect view = m_host.overlays_view();
    gui::ColorKept kept(g);
    for (const auto& renderer : m_host.overlays_renderers()) {
        // A live object's hit shape; a marking place has none of its own and shows what
        // its drawer would hit.
        std::shared_ptr<logic::MaterialObj> obj = material_of(*renderer);
        std::shared_ptr<logic::Shape> shape = obj ? obj->shape() : nullptr;
        // Looked up only when there is no shape. Past the next test exactly one of shape and place
        // is set, and the choices below rely on that to dereference the other when shape is null.
        const scene::PlaceRenderer* place = shape ? nullptr : dynamic_cast<const scene::PlaceRenderer*>(renderer.get());
        if (!shape && !place)
            continue;
        // Stays -1 when the renderer has no material object or the object has no current
        // presentation.
        int out_type = -1;
        if (obj)
            if (const auto presentation = obj->presentation_data_curr())
                out_type = presentation->out_type;
        // Decides the dots alone. With only the compound switch on, an object whose out_type is
        // out_compound is dotted and one with out_cyclic is not.
        const bool points = cfg_draw_shapes.get() ||
                            (out_type == logic::presentation_data::out_compound && cfg_draw_shapes_compound.get()) ||
                            (out_type == logic::presentation_data::out_cyclic && cfg_draw_shapes_cyclic.get());
        const math::RectF box = shape ? shape->bounding_rect() : place->drawer().bounding_rect();
        g.SetColor(fw::Color(0, 0, 0, 255));
        if (points)
            for (int y = int(box.top); y < int(box.bottom); ++y)
                for (int x = int(box.left); x < int(box.right); ++x) {
                    const math::Point2F p{float(x), float(y)};
                    if (shape ? shape->hit_test(p) : place->drawer().contains(p)) {
                        const math::Point2F d = to_desktop(view, p);
                        g.DrawLine(d.x, d.y, d.x + 1.f, d.y);
                    }
                }
        // The frame ignores out_type: with this switch on, each renderer that has a shape or is a
        // place gets one, dotted or not.
        if (cfg_draw_shapes_rects.get()) {
            const math::Point2F corners[4] = {
                to_desktop(view, {box.left, box.top}), to_desktop(view, {box.right, box.top}),
                to_desktop(view, {box.right, box.bottom}), to_desktop(view, {box.left, box.bottom})};
            outline(g, corners, fw::Color(0, 0, 0, 255));
        }
    }
    (void)game;
}

void DesktopOverlays::draw_renderer_overlays(fw::Graphics& g, const logic::Game* game) const
{
    const bool debug_out = cfg_debug_out.get();
    // The game is folded into the flag, so the code under map_bounds can dereference it without
    // another test.
    const bool map_bounds = cfg_draw_objs_map_bounds.get() && game;
    const bool flames = cfg_fire_debug_out.get();
    const bool items = cfg_items_debug_out.get();
    // Leaves before the walk over the renderers and its casts, since this runs every frame with
    // the switches usually off.
    if (!debug_out && !map_bounds && !flames && !items)
        return;
    const ViewRect view = m_host.overlays_view();
    bool tooltip_counted = false;
    for (const auto& renderer : m_host.overlays_renderers()) {
        if (renderer->expired())
            continue;
        if (items)
            if (const scene::ObjItemsDrawer* drawer = items_of(*renderer))
                draw_items_debug(g, *drawer, view);
        if (debug_out)
            if (const auto* tooltip = dynamic_cast<const scene::TooltipRenderer*>(renderer.get())) {
                // One count is enough: every tooltip would write the same number.
                if (!tooltip_counted && tooltip->picture().image) {
                    const math::Point2I at = tooltip->picture().position;
                    draw_tooltip_count(g, whole(to_desktop(view, {float(at.x), float(at.y)})));
                    tooltip_counted = true;
                }
                // A tooltip has no object drawer, so nothing further down applies to it, whether
                // or not it was the one counted.
                continue;
            }
        const scene::ObjDrawer* drawer = drawer_of(*renderer);
        if (!drawer)
            continue;
        const std::shared_ptr<logic::MaterialObj> obj = material_of(*renderer);
        if (map_bounds && obj) {
            const logic::LevelObjsMap::Box b = game->objs_map().obj_box(*obj);
            // A box with no extent either way has nothing to outline. One that is flat in a single
            // direction is still drawn, as a line.
            if (b.width() > 0 || b.height() > 0) {
                // The map keeps boxes in the object's plane; the outline is drawn where
                // that plane and the object's window put them.
                logic::Position at = obj->position();
                // Only the point of the copied position changes from corner to corner; the rest
                // stays the object's, so all four corners are mapped through the same plane. The
                // object's real position is not touched.
                const auto corner = [&](float x, float y) {
                    at.point = {x, y};
                    return to_desktop(view, gui::to_level_point_of(game, at));
                };
                gui::ColorKept kept(g);
                const math::Point2F corners[4] = {corner(b.x0, b.y0), corner(b.x1, b.y0), corner(b.x1, b.y1),
                                                  corner(b.x0, b.y1)};
                outline(g, corners, fw::Color(0, 0, 255, 255));
            }
        }
        if (flames)
            draw_flame_pixels(g, drawer->light_source().fire(), view);
        if (!debug_out)
            continue;
        // The shared pointer keeps the drawer alive while a3d and rain, which only borrow from it,
        // are in use.
        const std::shared_ptr<scene::PresentationDrawer> look = drawer->presentation_drawer_curr();
        if (const auto* a3d = dynamic_cast<const scene::PresentationDrawerA3D*>(look.get()))
            draw_a3d_time(g, *a3d, whole(to_desktop(view, drawer->position())));
        if (const auto* rain = dynamic_cast<const scene::PresentationDrawerRain*>(look.get());
            rain && rain->rain_drawer())
            draw_rain_darkening(g, *rain->rain_drawer());
        // The light's text stands at the object's own point mapped into the level; a renderer
        // without a live material object falls back to its drawer's position.
        const math::Point2F light_at = obj ? gui::to_level_point_of(game, obj->position()) : drawer->position();
        draw_light_state(g, drawer->light_source(), whole(to_desktop(view, light_at)));
    }
}

// A click anywhere plays the stars for all the dynamic objects that exist, not just for one under
// the pointer.
void DesktopOverlays::on_scene_click()
{
    if (!cfg_play_open_obj.get())
        return;
    const logic::Game* game = m_host.overlays_game();
    if (!game)
        return;
    // The marking gives the number of dynamic objects and its indices serve as their ids. An id
    // the game has no object for comes back null and is skipped.
    const std::size_t count = game->level_marking().dyn_objs().size();
    for (std::size_t i = 0; i < count; ++i)
        if (std::shared_ptr<logic::DynamicObj> obj = game->dyn_obj(std::uint32_t(i)))
            m_host.play_open_obj_stars(obj);
}

} // namespace korvo::game::level
