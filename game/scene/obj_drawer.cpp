/*
 * Keeps one drawer per presentation id, made through a table of makers keyed by out type and mask
 * type, and draws the current one. The cache owns the drawers, while the current one is only a
 * weak pointer into it. Bounds, hit tests and drawing use the position stored by the last
 * set_presentation, so that call has to come first. The shadow has its own path: update_shadow
 * prepares its image and spot, and draw_shadow draws it at the position it is given.
 */
#include "game/scene/obj_drawer.h"

#include <map>
#include <utility>

#include "data_access/config.h"
#include "engine/gui/skin.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/data/presentation_data.h"
#include "game/scene/fire/obj_fire.h"
#include "game/scene/game_interface.h"
#include "game/scene/obj_interface.h"
#include "game/scene/obj_shape.h"
#include "game/scene/perspective_drawer.h"
#include "game/scene/presentation_drawer_image.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

namespace korvo::game::scene {

namespace {

korvo::LogChannel log_obj_drawer("Game.ObjDrawer", korvo::log_kind_info);

using Makers = std::map<std::pair<int, int>, PresentationDrawerMaker>;

Makers built_in_makers()
{
    Makers makers;
    makers[{logic::presentation_data::out_usual, logic::presentation_data::out_mask_default}] =
        [](const logic::PresentationData&) { return std::make_shared<PresentationDrawerImage>(); };
    return makers;
}

Makers& makers()
{
    // Built on the first call, so a registration made during static initialisation finds the table
    // ready whatever the order of the source files.
    static Makers m = built_in_makers();
    return m;
}

// The exact pair is tried first, then the out type with -1. Data of types (5, 2) thus finds a
// maker registered as (5, 2) before one registered as (5, -1). An empty maker means that the kind
// is not registered.
PresentationDrawerMaker find_maker(const logic::PresentationData& data)
{
    auto& m = makers();
    // The mask type is read only for plain out types; other kinds register for any.
    auto it = m.find({data.out_type, data.out_mask_type});
    if (it == m.end())
        it = m.find({data.out_type, -1});
    return it == m.end() ? PresentationDrawerMaker{} : it->second;
}

std::optional<unsigned> g_threshold;
// Wins over the value cached from the skin for as long as it is set.
std::optional<unsigned> g_threshold_override;

bool draw_visible_box()
{
    static engine::ConfigValueReadOnly<bool> value("debug/@draw_image_visible_box", false);
    return value.get();
}

} // namespace

void register_presentation_drawer(int out_type, int out_mask_type, PresentationDrawerMaker maker)
{
    makers()[{out_type, out_mask_type}] = std::move(maker);
}

void reset_presentation_drawers() { makers() = built_in_makers(); }

unsigned visible_pixel_threshold()
{
    if (g_threshold_override)
        return *g_threshold_override;
    if (g_threshold)
        return *g_threshold;
    const engine::Skin* skin = engine::common_skin();
    if (skin && skin->value_exist("menu/game", "visible_pixel_alpha")) {
        g_threshold = unsigned(int(skin->float_value("menu/game", "visible_pixel_alpha", 1.f)));
    } else {
        // A skin without the threshold must not stop hit testing (it used to raise the
        // skin's read error in the middle of a click): logged once, and any pixel that
        // shows at all is a hit.
        soft_check_failed("engine::common_skin().value_exist(\"menu/game\", \"visible_pixel_alpha\")");
        g_threshold = 1u;
    }
    return *g_threshold;
}

void set_visible_pixel_threshold_for_tests(std::optional<unsigned> value)
{
    g_threshold_override = value;
    // Dropping the cached value as well makes the next call without an override read the skin
    // afresh.
    g_threshold.reset();
}

// The desktop is kept by plain pointer, here and in the light-source drawer's constructor
// argument, so it has to outlive this object.
ObjDrawer::ObjDrawer(GameInterface& desktop)
    : m_desktop(&desktop), m_light_source(std::make_unique<ObjLightSourceDrawer>(&desktop))
{
}

// Defined here because the header only declares ObjLightSourceDrawer, and unique_ptr needs the
// complete type to delete it.
ObjDrawer::~ObjDrawer() = default;

// Gives null for null data, for a kind without a maker and for a maker that returns null. The
// result is not cached here; that is left to the caller.
std::shared_ptr<PresentationDrawer>
ObjDrawer::create_presentation_drawer(const std::shared_ptr<logic::PresentationData>& data,
                                      const logic::ObjBox& params, const logic::PresentationStats& stats,
                                      gui::ImagesCache* cache, bool update_now)
{
    if (!soft_check(bool(data), "presentation_data"))
        return {};
    std::shared_ptr<PresentationDrawer> drawer;
    if (PresentationDrawerMaker maker = find_maker(*data))
        drawer = maker(*data);
    if (!soft_check(bool(drawer), "cache"))
        return {};
    drawer->presentation_id = data->id;
    drawer->presentation_data = data;
    // Set before the first update, so a darkening added during that update already has somewhere
    // to go. The lambda holds its own copy of the adder.
    if (GameInterface::DarkeningAdder adder = m_desktop->darkening_adder())
        drawer->set_add_darkening_handler(
            [adder](std::shared_ptr<lighting::Darkening> darkening) { adder(std::move(darkening)); });
    if (update_now)
        drawer->update(*m_desktop, 0.f, params, stats, cache);
    return drawer;
}

void ObjDrawer::cache_presentation(std::shared_ptr<PresentationDrawer> drawer)
{
    if (!drawer)
        return;
    const StrDup id = drawer->presentation_id;
    // A second drawer under a known id is reported but still replaces the first. If the replaced
    // one was current and nobody else holds it, m_presentation_last expires with it.
    soft_check(m_presentations_cache.find(id) == m_presentations_cache.end(),
               "m_presentations_cache.find(presentation_data->presentation_id) == m_presentations_cache.end()");
    m_presentations_cache[id] = std::move(drawer);
}

void ObjDrawer::set_presentation(StrDup presentation_id, const math::Point2F& position, const logic::ObjBox& params,
                                 const logic::PresentationStats& stats, float dt, gui::ImagesCache* cache)
{
    // Before the first presentation this box is the empty default, so the first drawer with a real
    // box raises the revision. A move raises it too, because the box includes the position.
    const math::RectF box_before = bounding_rect();
    set_presentation_unmeasured(presentation_id, position, params, stats, dt, cache);
    // The objects map takes an object's box again only when told: the box follows the
    // drawer (its image may arrive frames after the object, its frames change size).
    if (!(bounding_rect() == box_before))
        ++m_bounds_revision;
}

void ObjDrawer::set_presentation_unmeasured(StrDup presentation_id, const math::Point2F& position,
                                            const logic::ObjBox& params, const logic::PresentationStats& stats,
                                            float dt, gui::ImagesCache* cache)
{
    m_obj_position = position;
    m_obj_position_inited = true;
    std::shared_ptr<PresentationDrawer> drawer;
    auto found = m_presentations_cache.find(presentation_id);
    if (found != m_presentations_cache.end()) {
        drawer = found->second;
        // A known drawer advances by dt, while a new one gets its first update with 0 inside
        // create_presentation_drawer and so starts without a time step.
        drawer->update(*m_desktop, dt, params, stats, cache);
    } else {
        const std::shared_ptr<logic::ObjsDataManager>& manager = m_desktop->objs_data_manager();
        if (soft_check(manager && manager->presentation_exists(presentation_id),
                       "objs_data_manager().presentation_exists(presentation_id)")) {
            drawer = create_presentation_drawer(manager->presentation_data(presentation_id), params, stats, cache, true);
            if (drawer)
                cache_presentation(drawer);
        }
    }
    // The old drawer is told before the new one, and showing the same presentation again tells
    // neither. An unknown id leaves drawer null: the old one is deactivated and nothing is
    // current. After reset_presentation_last, the same drawer is activated again without having
    // been deactivated.
    const std::shared_ptr<PresentationDrawer> last = m_presentation_last.lock();
    if (drawer != last) {
        if (last)
            last->on_deactivated();
        if (drawer)
            drawer->on_activated();
    }
    m_presentation_last = drawer;
}

math::Point2F ObjDrawer::position() const
{
    soft_check(m_obj_position_inited, "m_obj_position_inited");
    return m_obj_position;
}

bool ObjDrawer::shape_is_inited() const
{
    const auto drawer = m_presentation_last.lock();
    return drawer && drawer->presentation_data && m_obj_position_inited;
}

std::shared_ptr<ObjShape> ObjDrawer::create_shape() { return std::make_shared<ObjShape>(*this); }

math::RectF ObjDrawer::bounding_rect() const
{
    const auto drawer = m_presentation_last.lock();
    if (!drawer || !m_obj_position_inited)
        return {};
    return drawer->rect(m_obj_position);
}

bool ObjDrawer::contains(const math::Point2F& scene_point) const
{
    const auto drawer = m_presentation_last.lock();
    if (!soft_check(drawer && m_obj_position_inited, "!m_presentation_last.expired() && obj_position_inited()"))
        return false;
    // The drawer works in coordinates relative to the object: with the object at (100, 50), the
    // scene point (110, 70) is asked as (10, 20).
    const int alpha = drawer->pixel_alpha(scene_point - m_obj_position);
    return unsigned(alpha) >= visible_pixel_threshold();
}

math::Point2F ObjDrawer::texel_pos(const math::Point2F& texel) const
{
    const auto drawer = m_presentation_last.lock();
    if (!soft_check(drawer && m_obj_position_inited, "!m_presentation_last.expired() && obj_position_inited()"))
        return {0, 0};
    return drawer->texel_pos_out(texel) + m_obj_position;
}

// The order of the calls is the stacking: the presentation covers what draw_below drew and is
// covered by draw_above.
void ObjDrawer::draw(fw::Graphics& g, const ObjInterface& obj, bool outline)
{
    m_light_source->draw_below(g, obj);
    draw_presentation(g, outline);
    m_light_source->draw_above(g, obj);
}

void ObjDrawer::draw_presentation(fw::Graphics& g, bool outline)
{
    const auto drawer = m_presentation_last.lock();
    if (!drawer)
        return;
    const math::Point2F at = position();
    drawer->draw(g, at);
    if (outline)
        drawer->draw_contour(g, at);
    if (draw_visible_box()) {
        // The colour belongs to the shared Graphics, so it is put back for whatever is drawn next.
        const fw::Color before = g.color;
        g.SetColor(fw::Color(255, 255, 255, 255));
        const math::RectF r = bounding_rect();
        const int x = int(r.left), y = int(r.top);
        // Both edges are cut to whole pixels before subtracting, so left 10.6 and right 20.4 give
        // x 10 and width 10, not the cut difference 9.
        g.DrawRect(x, y, int(r.right) - x, int(r.bottom) - y);
        g.SetColor(before);
    }
}

void ObjDrawer::update_shadow(StrDup shadow_name, const logic::ObjBox& shadow_params, float dt)
{
    // The image is prepared again only when the name or the parameters change; otherwise the call
    // just passes rotation, scale and time to the spot.
    if (!(shadow_name == m_shadow_name && shadow_params == m_shadow_params)) {
        const std::shared_ptr<logic::ObjsDataManager>& manager = m_desktop->objs_data_manager();
        if (!shadow_name.empty() && manager && manager->shadow_data_exists(shadow_name)) {
            std::shared_ptr<fw::Image> original = m_desktop->shadow_image(shadow_name);
            // Stored before the image is checked, so a missing image is reported once and not
            // asked for again until the name or the parameters change.
            m_shadow_name = shadow_name;
            m_shadow_params = shadow_params;
            if (soft_check(bool(original), "image_orig")) {
                gui::set_image_rows(original, 1);
                std::shared_ptr<fw::Image> adjusted = adjusted_image(original, shadow_params, false);
                fw::MemoryImage* memory = adjusted ? adjusted->as_memory_image() : nullptr;
                // The new pointer shares ownership with adjusted while pointing at its
                // memory-image form, so the image lives as long as m_shadow_image does.
                m_shadow_image = memory ? std::shared_ptr<fw::MemoryImage>(adjusted, memory) : nullptr;
                if (m_shadow_image) {
                    m_shadow_spot.set_animation(m_shadow_image);
                    m_shadow_spot.set_play_time(1.f);
                    m_shadow_spot.set_loop(true);
                    m_shadow_spot.set_hide_when_stopped(false);
                    m_shadow_spot.mirror(shadow_params.mirror_x);
                    m_shadow_spot.play();
                }
            }
        } else {
            if (!shadow_name.empty())
                soft_check_failed("ShadowData with name = \"", shadow_name.c_str(), "\" does not exists");
            // An unknown name is stored as empty, so the next update with that name differs again
            // and repeats the lookup. A truly empty name matches next time and is skipped.
            m_shadow_name = StrDup();
            m_shadow_params = shadow_params;
            m_shadow_image.reset();
            m_shadow_spot.stop();
        }
    }
    m_shadow_spot.set_rotation(m_shadow_params.angle());
    m_shadow_spot.set_scale(m_shadow_params.scale());
    m_shadow_spot.update(dt);
}

void ObjDrawer::draw_shadow(fw::Graphics& g, const math::Point2F& position)
{
    if (!m_shadow_image)
        return;
    m_shadow_spot.set_position_f(position);
    m_shadow_spot.draw(g);
}

void ObjDrawer::update_parts(const ObjInterface& obj, float dt) { m_light_source->update(obj, dt); }

// The position and its flag stay as they were. With the shadow name emptied, the next
// update_shadow with a real name prepares the image again, even for unchanged parameters.
void ObjDrawer::clear()
{
    m_presentations_cache.clear();
    m_presentation_last.reset();
    m_shadow_name = StrDup();
    m_shadow_image.reset();
    m_shadow_spot.set_animation(nullptr);
}

} // namespace korvo::game::scene
