/*
 * Plays one catalogue presentation at a level position for a given time, and draws the brush
 * picture that travels with a wipe. AnimationRenderer prepares its drawer once in the constructor,
 * ages it in update and, while still young, answers the logic's idle query with false so that the
 * level waits for it. BrushRenderer has no clock of its own: its position and its end both come
 * from the wipe.
 */
#include "game/scene/effects/animation_renderers.h"

#include <ostream>

#include "game/gui/drawing_utils.h"
#include "game/gui/level_points.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/material_obj.h"
#include "game/scene/effects/disappearance_renderers.h"
#include "game/scene/game_interface.h"
#include "game/scene/obj_drawer.h"
#include "game/scene/obj_renderer.h"
#include "k/log.h"

namespace korvo::game::scene {
namespace {

korvo::LogChannel log_animation("Tarrowin.AnimationRenderer", korvo::log_kind_info);
korvo::LogChannel log_brush("Tarrowin.BrushRenderer", korvo::log_kind_info);

} // namespace

AnimationRenderer::AnimationRenderer(GameInterface& desktop, const std::string& presentation_id,
                                     const logic::Position& position, float play_time)
    : BasicGameRenderer(desktop, position.plane, position.level()), m_packets(desktop.packet_sender()),
      m_drawer(std::make_unique<ObjDrawer>(desktop)), m_position(position), m_play_time(play_time)
{
    const auto& catalogue = desktop.objs_data_manager();
    if (catalogue)
        m_presentation = catalogue->presentation_data(StrDup(presentation_id));
    // Either early return leaves m_drawer_made false, so expired() is true from the start and
    // neither update nor draw touches the drawer.
    if (!soft_check(m_presentation != nullptr, "m_presentation_data"))
        return;
    // The drawer is made with the action's play time; the catalogue keeps its own.
    const float catalogue_time = m_presentation->play_time;
    // The presentation object belongs to the catalogue too, so the changed time must last only for
    // the call that makes the drawer.
    m_presentation->play_time = play_time;
    auto drawer = m_drawer->create_presentation_drawer(m_presentation, m_position.image_box, logic::PresentationStats{},
                                                       desktop.images_cache(), false);
    // Put back before the result is checked, so that a failed creation doesn't leave the catalogue
    // altered.
    m_presentation->play_time = catalogue_time;
    if (!soft_check(drawer != nullptr, "presentation"))
        return;
    m_drawer->cache_presentation(std::move(drawer));
    m_drawer_made = true;
    if (m_packets.linked())
        m_packets.subscribe(logic::game_action_scene_idle_query, [this](const logic::GameAction& action) {
            auto* data = action.data<logic::GameActionData_Bool>();
            if (!soft_check(data != nullptr, "data"))
                return;
            // Only ever writes false, never true, so one renderer can't overrule another that is
            // still busy.
            if (young())
                data->value = false;
        });
}

// Defined here because the header only declares ObjDrawer, and unique_ptr needs the complete type
// to delete it.
AnimationRenderer::~AnimationRenderer() = default;

bool AnimationRenderer::expired() const
{
    // It goes once it has played through, not as soon as it is asked.
    return !m_drawer_made || m_age >= m_play_time;
}

void AnimationRenderer::update(float dt)
{
    if (!m_drawer_made)
        return;
    // With a play time of 1 and steps of 0.4 the age runs 0.4, 0.8, 1.2, so the renderer expires
    // after the third step.
    m_age += dt;
    // Worked out anew at each step, so the presentation follows if the position maps to another
    // point.
    const math::Point2F at = gui::to_level_point_of(desktop().game(), m_position);
    m_drawer->set_presentation(m_presentation->id, at, m_position.image_box, logic::PresentationStats{}, dt,
                               desktop().images_cache());
}

void AnimationRenderer::draw(fw::Graphics& g)
{
    if (m_drawer_made && m_drawer->presentation_drawer_curr())
        m_drawer->draw_presentation(g, false);
}

// ---- the brush ----

BrushRenderer::BrushRenderer(GameInterface& desktop, std::int32_t plane,
                             std::weak_ptr<DisappearanceByBrushRenderer> wipe, std::shared_ptr<fw::Image> image,
                             const math::Vector2I& shift)
    : BasicGameRenderer(desktop, plane, levels_drawing::brush), m_wipe(std::move(wipe)), m_image(std::move(image)),
      m_shift(shift)
{
}

bool BrushRenderer::expired() const
{
    // Only a weak reference is held, so the brush never keeps its wipe alive and ends with it.
    const auto wipe = m_wipe.lock();
    return !wipe || wipe->expired();
}

bool BrushRenderer::image_pos(math::Point2F& out) const
{
    const auto wipe = m_wipe.lock();
    if (!wipe)
        return false;
    // The shift leads from the wipe's brush point to the picture's corner: (100, 40) with a shift
    // of (-8, -12) gives (92, 28). When the wipe has gone, out is left unchanged.
    const math::Point2F p = wipe->brush_pos();
    out = {p.x + float(m_shift.x), p.y + float(m_shift.y)};
    return true;
}

void BrushRenderer::draw(fw::Graphics& g)
{
    math::Point2F at;
    // Drawing after the wipe has gone is reported, while a missing image below is accepted and
    // simply draws nothing.
    if (!soft_check(image_pos(at), "!m_disappearance_renderer.expired()"))
        return;
    if (m_image)
        gui::draw_image_at(g, m_image.get(), at, 255);
}

} // namespace korvo::game::scene
