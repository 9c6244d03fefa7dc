/*
 * Shows the outline of an object at the place where it has to go and plays the end of the placing.
 * update() retries initialize() until the object's picture and outline are ready; from then on the
 * outline is drawn. The expiry of the manager starts the end: outline and picture fade together
 * while the picture slides into the outline, and the renderer expires when both fades are
 * finished. While the manager lives, hit() tests against the outline serve renderer queries, the
 * hint cursor and clicks that spend a tip.
 */
#include "game/level/tasks/place_obj_renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/gui/skin.h"
#include "framework/graphics.h"
#include "game/gui/level_points.h"
#include "game/level/game_desktop.h"
#include "game/level/hud/task_list_interface.h"
#include "game/lib/image_pixels.h"
#include "game/logic/game/game.h"
#include "game/logic/level/contour.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/tasks/obj_moving.h"
#include "game/logic/tasks/task_analysis.h"
#include "game/scene/effects/gui_payloads.h"
#include "game/scene/obj_contours.h"
#include "game/scene/obj_drawer.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/obj_shape.h"
#include "game/scene/scene_desktop.h"
#include "game/scene/stars/tip_stars.h"
#include "game/lib/cursor_type.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

namespace korvo::game::level {

namespace {

// The outline's look: colour and width are what the skin must give.
logic::ContourParams load_contour_params()
{
    const std::string node = std::string(TaskPlaceObjectRenderer::skin_node) + "/contour_params";
    logic::ContourParams params;
    const engine::Skin* common = engine::common_skin();
    if (!common || !common->value_exist(node, "color") || !common->value_exist(node, "width")) {
        soft_check_failed("Not loaded: ", node);
        return params;
    }
    params = read_contour_params(*common, node, params);
    params.smooth = common->boolean(node, "smooth", params.smooth);
    return params;
}

AlphaParams load_fade_params()
{
    const engine::Skin* common = engine::common_skin();
    if (!common)
        return {};
    return load_disappearance_params(
        *common, std::string(TaskPlaceObjectRenderer::skin_node) + "/obj_moving_and_contour_disappearance/params");
}

// How far a fade from full alpha has gone toward its end, 0 to 1.
float fade_progress(const DisappearanceByAlpha& fade, const AlphaParams& params)
{
    // With alpha_dst 55 the span is 200, so an alpha of 155 gives 0.5. An end alpha of 255 leaves
    // no span to divide by and counts as completed.
    const float span = 255.f - params.alpha_dst;
    if (span <= 0.f)
        return 1.f;
    return std::clamp((255.f - fade.alpha()) / span, 0.f, 1.f);
}

} // namespace

// The infinite m_next_time keeps tip stars from coming due before start_tip() sets a real time.
TaskPlaceObjectRenderer::TaskPlaceObjectRenderer(GameDesktop& desktop,
                                                 std::weak_ptr<logic::TaskPlaceObjManager> manager)
    : scene::BasicGameRenderer(desktop.scene(), 0, drawing_level), m_desktop(desktop),
      m_packets(desktop.scene().packet_sender()),
      m_manager(std::move(manager)), m_next_time(std::numeric_limits<float>::infinity())
{
    std::shared_ptr<logic::MaterialObj> moving, appear;
    if (auto place = live_manager()) {
        moving = place->obj_moving();
        appear = place->obj_appear();
    }
    if (soft_check(moving && appear, "!place_obj_manager.lock()->obj_moving().expired() && "
                                     "!place_obj_manager.lock()->obj_appear().expired()")) {
        // The outline lies in the moving object's plane, and the tip stars are later created in
        // the same one.
        plane = moving->position().plane;
        m_appear_renderer = std::dynamic_pointer_cast<scene::ObjRenderer>(desktop.find_renderer(*appear));
        m_moving_renderer = std::dynamic_pointer_cast<scene::ObjRenderer>(desktop.find_renderer(*moving));
        soft_check(!m_appear_renderer.expired() && !m_moving_renderer.expired(),
                   "!obj_appear_renderer.expired() && !obj_moving_renderer.expired()");
    }
    subscribe();
}

TaskPlaceObjectRenderer::~TaskPlaceObjectRenderer() = default;

void TaskPlaceObjectRenderer::subscribe()
{
    if (!m_packets.linked())
        return;
    m_packets.subscribe(logic::game_action_get_task_place_obj_renderer,
                        [this](const logic::GameAction& action) { on_get_renderer(action); });
    m_packets.subscribe(logic::game_action_scene_click, [this](const logic::GameAction&) { on_click(); });
    // The placed object's picture is still on its way to its place: the level waits.
    m_packets.subscribe(logic::game_action_scene_idle_query, [this](const logic::GameAction& action) {
        // The answer is touched only during the fade; an outline still waiting for its object does
        // not hold the level.
        auto* idle = action.data<logic::GameActionData_Bool>();
        if (idle && m_disappearing && !expired())
            idle->value = false;
    });
}

void TaskPlaceObjectRenderer::initialize()
{
    // Every early return from here on leaves m_initialized false, so the next update starts over;
    // the flag is set only when all the rest is in place.
    auto moving_renderer = m_moving_renderer.lock();
    auto appear_renderer = m_appear_renderer.lock();
    if (!moving_renderer || !appear_renderer)
        return;
    auto moving = moving_renderer->material_obj().lock();
    auto appear = appear_renderer->material_obj().lock();
    if (!moving || !appear)
        return;
    const logic::ContourParams contour = load_contour_params();
    m_fade_params = load_fade_params();
    const scene::ObjDrawer& drawer = moving_renderer->drawer();
    std::shared_ptr<fw::MemoryImage> image = snapshot_image(drawer);
    if (!soft_check(image && image->GetWidth() > 0 && image->GetHeight() > 0, "image"))
        return;
    // The outline is made for the full picture, so picture and outline coordinates differ by the
    // border alone.
    const logic::ContourRect frame{0, 0, image->GetWidth(), image->GetHeight()};
    m_contour_image = logic::create_contour(image.get(), frame, moving->position().image_box.alpha_factor, contour);
    if (!soft_check(m_contour_image != nullptr, "contour_image"))
        return;
    // The place is where the object's picture stands once its point lies on the appearing
    // object's point: the drop that hits best.
    logic::Game* game = &game_desktop().game();
    // For example, a picture at (300, 200) with its object's point at (320, 240) has the offset
    // (-20, -40). An appearing point at (500, 400) then puts the picture at (480, 360), and an
    // outline of width 3 starts at (477, 357).
    const math::Point2F picture_offset = scene_pos(drawer) - gui::to_level_point_of(game, moving->position());
    const math::Point2F place = gui::to_level_point_of(game, appear->position()) + picture_offset;
    m_contour_border = {contour.width, contour.width};
    m_contour_pos = {place.x - float(contour.width), place.y - float(contour.width)};
    m_moving_image = image;
    m_contour_fade = std::make_shared<DisappearanceByAlpha>(m_contour_image, 255.f, m_fade_params);
    // Only the change of the drawer's position is used later, added to the scene position taken
    // here, so both must be read at the same moment.
    m_moving_pos_start = m_moving_pos = drawer.position();
    m_moving_scene_pos = scene_pos(drawer);
    m_moving_fade = std::make_shared<DisappearanceByAlpha>(image, 255.f, m_fade_params);
    m_initialized = true;
}

void TaskPlaceObjectRenderer::update(float dt)
{
    if (!m_initialized)
        initialize();
    // If the manager goes before the pictures are ready, the end waits for initialize().
    // m_disappearing makes the sound play once.
    if (m_initialized && m_manager.expired() && !m_disappearing) {
        game_desktop().play_scene_sound(disappearance_sound, true);
        m_disappearing = true;
    }
    if (m_disappearing) {
        if (soft_check(m_contour_fade != nullptr, "m.contour_disappearance"))
            m_contour_fade->update(dt);
        if (soft_check(m_moving_fade != nullptr, "m.obj_moving_disappearance"))
            m_moving_fade->update(dt);
    }
    // Once the object's renderer is gone the last position stays, and the slide starts from there.
    if (auto moving_renderer = m_moving_renderer.lock())
        m_moving_pos = moving_renderer->drawer().position();
    update_tip();
}

// The slide is tied to the fade rather than to a clock of its own. From x 340 toward a place at x
// 480, a fade halfway to its end gives x 410, and the finished fade gives the place itself.
math::Point2F TaskPlaceObjectRenderer::moving_image_position() const
{
    const math::Point2F last_seen = m_moving_scene_pos + (m_moving_pos - m_moving_pos_start);
    if (!m_moving_fade)
        return last_seen;
    // Adds back the border that initialize() took off: 477 + 3 is 480 again.
    const math::Point2F place{m_contour_pos.x + float(m_contour_border.x), m_contour_pos.y + float(m_contour_border.y)};
    const float p = fade_progress(*m_moving_fade, m_fade_params);
    return last_seen + (place - last_seen) * p;
}

void TaskPlaceObjectRenderer::draw(fw::Graphics& g)
{
    // The outline goes first, so the picture is drawn over it. The picture depends on the manager
    // and not on m_disappearing, so it is there even in a draw that comes before the next update.
    if (m_contour_fade)
        m_contour_fade->draw_f(g, m_contour_pos);
    if (m_manager.expired() && m_moving_fade)
        m_moving_fade->draw_f(g, moving_image_position());
}

bool TaskPlaceObjectRenderer::expired() const
{
    // Without this a renderer still waiting for its pictures would be taken as finished.
    if (!m_initialized)
        return false;
    if (!soft_check(m_contour_fade && m_moving_fade, "m.contour_disappearance && m.obj_moving_disappearance"))
        return true;
    return m_contour_fade->finished() && m_moving_fade->finished();
}

// Tests the place, not where the moving object is now: with_moving adds the picture's shape inside
// the outline. Callers check m_contour_image first, since a missing one fails the soft check.
bool TaskPlaceObjectRenderer::hit(const math::Point2F& point, bool with_moving) const
{
    if (!soft_check(m_contour_image != nullptr, "m.contour_image"))
        return false;
    const int qx = int(point.x - m_contour_pos.x), qy = int(point.y - m_contour_pos.y);
    // Signs are checked before the casts, as -1 would become a huge unsigned column. Any alpha
    // above zero counts on the outline, while the picture below must reach the visibility
    // threshold.
    if (qx >= 0 && qy >= 0 && lib::pixel_value(*m_contour_image, unsigned(qx), unsigned(qy), lib::pixel_alpha) != 0)
        return true;
    if (!with_moving)
        return false;
    if (!soft_check(m_moving_image != nullptr, "m.obj_moving_image_for_contour"))
        return false;
    // With a border of 3 the outline's pixel (10, 10) is the picture's pixel (7, 7); inside the
    // left or top border the result is negative and there is no picture.
    const int mx = qx - m_contour_border.x, my = qy - m_contour_border.y;
    if (mx < 0 || my < 0)
        return false;
    return lib::pixel_value(*m_moving_image, unsigned(mx), unsigned(my), lib::pixel_alpha) >=
           int(scene::visible_pixel_threshold());
}

void TaskPlaceObjectRenderer::on_get_renderer(const logic::GameAction& action)
{
    auto* data = action.data<scene::GameAction_GetTaskPlaceObjRenderer>();
    if (!soft_check(data != nullptr, "data"))
        return;
    // After the manager is gone the fading outline no longer answers queries.
    auto place = live_manager();
    if (!place)
        return;
    auto moving = place->obj_moving();
    auto appear = place->obj_appear();
    if (!moving || !appear)
        return;
    // An empty second name makes it a question by point, where an answer given earlier is kept.
    if (data->second_obj_name.empty()) {
        // A question by point: the outline itself, not the picture inside it.
        if (!data->renderer.expired() || !m_contour_image || !hit(data->point, false))
            return;
        data->renderer = shared_from_this();
        soft_check(!data->renderer.expired(), "!data->renderer.expired()");
        return;
    }
    // An empty first name accepts any appearing object; the second name must always be that of the
    // moving one.
    if (!data->first_obj_name.empty() && data->first_obj_name != appear->name())
        return;
    if (data->second_obj_name != moving->name())
        return;
    soft_check(data->renderer.expired(), "data->renderer.expired()");
    data->renderer = shared_from_this();
    soft_check(!data->renderer.expired(), "!data->renderer.expired()");
}

void TaskPlaceObjectRenderer::start_tip()
{
    // The first stars are due at once, and another call starts the count afresh.
    m_times_left = scene::tip_stars_times();
    m_next_time = game_desktop().game_time();
}

void TaskPlaceObjectRenderer::update_tip()
{
    // The next time is counted from the actual launch: with 3 times and a spacing of 2, a start at
    // 10 gives stars at 10, 12 and 14, and a late update shifts those that follow. A failed launch
    // is not counted and is tried again on the next update.
    if (m_times_left > 0 && game_desktop().game_time() >= m_next_time) {
        auto stars = m_contour_image
                         ? create_tip_stars(game_desktop().scene(), m_contour_image, 0, plane, m_contour_pos, 0.f)
                         : nullptr;
        if (!soft_check(stars != nullptr, "effect"))
            return;
        game_desktop().add_renderer(stars);
        --m_times_left;
        m_next_time = game_desktop().game_time() + scene::tip_stars_dtime();
    }
    // The hint cursor waits until no stars are left to launch, and is set anew on each update
    // while the cursor is over the place.
    if (m_times_left == 0 && live_manager() && m_contour_image && hit(game_desktop().cursor_pos_f(), true)) {
        logic::Game& game = game_desktop().game();
        game.set_cursor(game.tip_charged() ? lib::cursor_type_hint : lib::cursor_type_hint_not_avail);
    }
}

void TaskPlaceObjectRenderer::on_click()
{
    auto place = live_manager();
    if (!place || !m_contour_image || !hit(game_desktop().cursor_pos_f(), true))
        return;
    logic::Game& game = game_desktop().game();
    auto moving = place->obj_moving();
    // Leaves before anything is spent: without a charged tip or a moving object the player only
    // gets the message.
    if (!game.tip_charged() || !moving) {
        game_desktop().show_tip_not_available();
        return;
    }
    auto element = place->element();
    if (!soft_check(element != nullptr, "place_obj_manager->task_element().lock()"))
        return;
    // The returned actions serve the check alone; the tip shown is always a click on the moving
    // object.
    const logic::TipActions spent = game.use_tip_for_element(*element);
    soft_check(!spent.empty(), "!random_tip_actions.empty()");
    game_desktop().show_tip_on_objs({{moving, logic::click_obj_action}});
}

} // namespace korvo::game::level
