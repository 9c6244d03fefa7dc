/*
 * Flies a taken object's picture to its task cell and holds the cell until the picture lands.
 * ObjMovingSpot does the motion: launch() places and starts the spot, then update() turns one
 * progress value from 0 to 1 into position, rotation and scale, and on arrival starts the fade
 * that draw() shows. TaskElementInterface_TakeObjRenderer owns a spot, feeds it the cell's current
 * middle at each update and answers two game queries with "not yet". The cell is held through a
 * weak pointer, so it may vanish in mid-flight.
 */
#include "game/level/tasks/take_flights.h"

#include "data_access/config.h"
#include "engine/gui/skin.h"
#include "engine/sound.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/images_cache.h"
#include "game/level/hud/task_list_interface.h"
#include "game/lib/value_parse.h"
#include "game/logic/objects/game_action.h"
#include "game/scene/game_interface.h"
#include "imaging/images/image.h"
#include "k/log.h"

#include <algorithm>
#include <cmath>

namespace korvo::game::level {

namespace {

constexpr float two_pi = 6.28318530718f;

const engine::ConfigValueReadOnly<bool>& debug_out()
{
    static engine::ConfigValueReadOnly<bool> value("debug/@debug_out", false);
    return value;
}

using CellQuery = logic::GameActionData_Value<std::pair<const TaskElementInterface*, bool>>;

} // namespace

// Works without a skin too: the movement parameters, the turning speed of 10 and the 20 by 20 end
// size then keep the values set beforehand.
void ObjMovingSpot::init(std::shared_ptr<fw::Image> image, const math::Point2<float>& start,
                         const math::Point2<float>& target, const std::string& skin_node)
{
    m_image = std::move(image);
    m_start = m_position = start;
    m_progress = 0.0f;
    float rotation_speed = 10.0f;
    math::Point2<int> fit{20, 20};
    if (const engine::Skin* common = engine::common_skin()) {
        m_params.load(*common, skin_node + "/moving_params");
        rotation_speed = common->float_value(skin_node, "rotation_speed", 10.0f);
        const std::string fit_text = common->string(skin_node, "size_fit_dst", "20;20");
        // A key that is present but blank gives an empty string rather than the default, so the
        // 20;20 is applied here a second time.
        const auto [w, h] = lib::vector2i_from_string(fit_text.empty() ? "20;20" : fit_text, false);
        fit = {w, h};
        m_fade_params = load_disappearance_params(*common, skin_node + "/image_disappearance_params");
    }
    const float dx = target.x - start.x, dy = target.y - start.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    // Distance over top speed approximates the flight time, and truncating to whole turns lands
    // the picture upright. With speed 100 and rotation 10, a distance of 300 gives 30 radians, or
    // 4.77 turns, cut to 4. A distance of 60 gives 6 radians, less than one turn, so it does not
    // turn at all. A top speed of 0 skips the division.
    m_total_turn = m_params.speed_max_abs > 0.0f
                       ? two_pi * std::trunc(distance / m_params.speed_max_abs * rotation_speed / two_pi)
                       : 0.0f;
    // Starting from 1 and taking minimums means that a small picture is never enlarged. A 100 by
    // 40 picture with a fit of 20;20 gets min(0.2, 0.5) = 0.2 and ends as 20 by 8.
    m_scale_end = 1.0f;
    if (m_image && m_image->GetWidth() > 0 && m_image->GetHeight() > 0) {
        // A fit side of 0 does not shrink that axis.
        if (fit.x > 0)
            m_scale_end = std::min(m_scale_end, static_cast<float>(fit.x) / static_cast<float>(m_image->GetWidth()));
        if (fit.y > 0)
            m_scale_end = std::min(m_scale_end, static_cast<float>(fit.y) / static_cast<float>(m_image->GetHeight()));
    }
    // The movement runs over the fraction of the way, not over pixels, so update() can apply it to
    // a target that has moved since the start.
    m_movement.start(0.0f, 1.0f, m_params);
}

void ObjMovingSpot::launch(std::shared_ptr<fw::Image> image, const math::Point2<float>& image_pos,
                           const std::function<math::Point2<float>()>& target, const std::string& skin_node)
{
    if (soft_check(image != nullptr, "image")) {
        const math::Point2<float> start{image_pos.x + static_cast<float>(image->GetWidth()) * 0.5f,
                                        image_pos.y + static_cast<float>(image->GetHeight()) * 0.5f};
        // The first init places the spot, so that the target can be asked where it is.
        init(image, start, start, skin_node);
        // If the cell is already gone, the renderer's target() returns the spot's own position.
        // That is now the picture's middle, so the distance is 0 and no turns are planned.
        init(image, start, target(), skin_node);
    }
    if (const engine::Skin* common = engine::common_skin()) {
        const std::string sound = common->string(skin_node, "sound_moving_start_file_path", "");
        if (!sound.empty())
            engine::play_sound_file(sound, false, false);
    }
}

// Interpolates from the fixed start to the target passed in now. With start x 100, target x 300
// and progress 0.25 the picture is at 150; if the target shifts to 340 it is at 160, and at
// progress 1 it sits exactly on the target, also while fading.
void ObjMovingSpot::update(const math::Point2<float>& target, float dt)
{
    if (!m_image)
        return;
    if (m_progress < 1.0f) {
        m_movement.update(dt);
        // A completed movement sets exactly 1, because arrived() and the start of the fade test
        // for that value. The clamp keeps an intermediate value from carrying the picture outside
        // the way.
        m_progress = m_movement.complete() ? 1.0f : std::clamp(m_movement.value(), 0.0f, 1.0f);
        if (m_progress >= 1.0f)
            m_fade = std::make_shared<DisappearanceByAlpha>(m_image, 255.0f, m_fade_params);
    } else if (m_fade) {
        m_fade->update(dt);
    }
    m_position = {m_start.x + m_progress * (target.x - m_start.x), m_start.y + m_progress * (target.y - m_start.y)};
    m_rotation = m_progress * m_total_turn;
    // Linear from full size to the end scale: with an end scale of 0.2, half way gives 0.6.
    m_scale = 1.0f - m_progress * (1.0f - m_scale_end);
}

void ObjMovingSpot::draw(fw::Graphics& g) const
{
    if (!m_image)
        return;
    const int alpha = m_fade ? static_cast<int>(m_fade->alpha()) : 255;
    if (alpha <= 0)
        return;
    gui::ColorKept kept(g);
    g.SetColor(fw::Color(255, 255, 255, alpha));
    g.SetColorizeImages(true);
    g.DrawImageTransformed(m_image.get(), fw::Rect(0, 0, m_image->GetWidth(), m_image->GetHeight()), m_scale, m_scale,
                           m_rotation, m_position.x, m_position.y);
}

// Reads the same skin key as launch(), so the sound loaded here is the one the flight plays.
void preload_take_sound(const char* skin_node)
{
    const engine::Skin* common = engine::common_skin();
    const std::string sound = common ? common->string(skin_node, "sound_moving_start_file_path", "") : std::string();
    if (!sound.empty())
        gui::load_sound(sound, false, lib::no_check);
}

void preload_task_take_sound() { preload_take_sound(TaskElementInterface_TakeObjRenderer::skin_node); }

bool take_obj_to_task_enabled()
{
    const engine::Skin* common = engine::common_skin();
    return common && common->boolean(TaskElementInterface_TakeObjRenderer::skin_node, "enabled", false);
}

TaskElementInterface_TakeObjRenderer::TaskElementInterface_TakeObjRenderer(scene::GameInterface& desktop,
                                                                           std::shared_ptr<fw::Image> image,
                                                                           const math::Point2<float>& image_pos,
                                                                           std::weak_ptr<TaskElementInterface> cell)
    : scene::BasicGameRenderer(desktop, scene::foreground_plane, drawing_level), m_packets(desktop.packet_sender()),
      m_cell(std::move(cell))
{
    if (m_packets.linked()) {
        // The scene is reported busy until the closing fade is over, which is later than the
        // arrival. The handler only ever writes false, so a refusal already given by another
        // subscriber is kept.
        m_packets.subscribe(logic::game_action_scene_idle_query, [this](const logic::GameAction& action) {
            if (auto* data = action.data<logic::GameActionData_Bool>(); data && !expired())
                data->value = false;
        });
        // Only a query about this flight's own cell is answered, compared by address, and only
        // until arrival. The cell need not wait for the fade.
        m_packets.subscribe(logic::game_action_task_element_interface_query, [this](const logic::GameAction& action) {
            auto* data = action.data<CellQuery>();
            const std::shared_ptr<TaskElementInterface> cell = m_cell.lock();
            if (data && cell && data->value.first == cell.get() && !m_arrived)
                data->value.second = false;
        });
    }
    // The cell is put on hold before the launch, because a launch without a picture calls arrive()
    // at once. In the reverse order the hold would come last and the cell would stay waiting.
    if (const std::shared_ptr<TaskElementInterface> target_cell = m_cell.lock())
        target_cell->set_take_obj_arrived(false);
    else
        soft_check_failed("!task_element_drawer.expired()");
    m_spot.launch(image, image_pos, [this] { return target(); }, skin_node);
    // Without a picture nothing flies: the cell is let go at once rather than wait.
    if (!m_spot.started())
        arrive();
}

TaskElementInterface_TakeObjRenderer::~TaskElementInterface_TakeObjRenderer()
{
    // A flight dropped with the level before it arrived does not hold its cell for ever.
    if (!m_arrived)
        arrive();
}

math::Point2<float> TaskElementInterface_TakeObjRenderer::target() const
{
    const std::shared_ptr<TaskElementInterface> cell = m_cell.lock();
    if (!cell)
        return m_spot.position();
    const math::Dimensions2<int> size = cell->size();
    const math::Point2<float> p = cell->position();
    return {p.x + static_cast<float>(size.x) * 0.5f, p.y + static_cast<float>(size.y) * 0.5f};
}

void TaskElementInterface_TakeObjRenderer::arrive()
{
    if (const std::shared_ptr<TaskElementInterface> cell = m_cell.lock())
        cell->set_take_obj_arrived(true);
    // Set even when the cell is gone, so that neither update() nor the destructor calls arrive()
    // again.
    m_arrived = true;
}

void TaskElementInterface_TakeObjRenderer::update(float dt)
{
    m_spot.update(target(), dt);
    // m_spot.arrived() stays true from the landing on, so m_arrived is what limits the call to
    // one.
    if (m_spot.arrived() && !m_arrived)
        arrive();
}

void TaskElementInterface_TakeObjRenderer::draw(fw::Graphics& g)
{
    m_spot.draw(g);
    draw_flight_debug_lines(g, m_spot, target());
}

void draw_flight_debug_lines(fw::Graphics& g, const ObjMovingSpot& spot, const math::Point2<float>& target)
{
    if (!debug_out().get())
        return;
    gui::ColorKept kept(g);
    const math::Point2<float> s = spot.start(), p = spot.position();
    g.SetColor(fw::Color(255, 0, 0, 255));
    g.DrawLine(s.x, s.y, p.x, p.y);
    // The cross is worked out from progress and the target as it is now, apart from the stored
    // position, so a gap between cross and picture shows that the two disagree.
    if (!spot.arrived()) {
        const math::Point2<float> c{s.x + spot.progress() * (target.x - s.x), s.y + spot.progress() * (target.y - s.y)};
        g.SetColor(fw::Color(0, 255, 0, 255));
        g.DrawLine(c.x - 10.0f, c.y, c.x + 10.0f, c.y);
        g.DrawLine(c.x, c.y - 10.0f, c.x, c.y + 10.0f);
    }
}

} // namespace korvo::game::level
