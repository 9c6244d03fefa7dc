/*
 * Flies a picture of the installed part from its object to its place on the compound object, or to
 * its item when items are shown. The constructor finds the renderers, takes the picture and hides
 * the real part; update moves the picture, and arrive starts the part's appearance beneath it.
 * m_arrived divides the two phases: before it the part counts as flying, after it the picture may
 * be held until the part is visible enough, then fades. Packet vetoes on the compound object last
 * through both phases.
 */
#include "game/level/tasks/compound_part_flight.h"

#include "engine/gui/skin.h"
#include "engine/sound.h"
#include "game/gui/level_points.h"
#include "game/level/tasks/compound_items_renderer.h"
#include "game/logic/data/obj_reaction.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/material_obj.h"
#include "game/scene/effects/gui_payloads.h"
#include "game/scene/game_interface.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/obj_shape.h"
#include "game/scene/presentations/compound_out_part_drawer.h"
#include "game/scene/presentations/presentation_drawer_compound.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

namespace korvo::game::level {

namespace {

void play_object_sound(const std::string& relative)
{
    if (!relative.empty())
        engine::play_sound_file(logic::object_sound_path(relative), false, false);
}

// How visible an appearing part must be before the image over it starts to fade.
float part_alpha_for_image_fade()
{
    // Read once, in the constructor, so a flight keeps one threshold from start to end.
    const engine::Skin* skin = engine::common_skin();
    return skin ? skin->float_value(std::string(SetCompoundPartRenderer::skin_node) + "/image_disappearance_params",
                                    "compound_obj_part_alpha_for_start_disappearance", 150.f)
                : 150.f;
}

} // namespace

// The items renderer is asked for first because target depends on it, and the picture is taken
// before the part on the compound object is set waiting.
SetCompoundPartRenderer::SetCompoundPartRenderer(scene::GameInterface& desktop,
                                                 const logic::GameActionData_SetCompoundPart& action)
    : scene::BasicGameRenderer(desktop, 0, flight_level), m_packets(desktop.packet_sender()), m_data(action.data),
      m_compound(action.compound_obj), m_part_alpha_for_image_fade(part_alpha_for_image_fade())
{
    const std::shared_ptr<logic::MaterialObj> compound = m_compound.lock();
    if (compound)
        m_compound_renderer = desktop.find_renderer(*compound);
    // Without data the index is -1, which part_drawer refuses.
    const int part_index = m_data ? m_data->part_index : -1;
    if (compound && m_packets.linked()) {
        auto items = std::make_shared<scene::GameAction_GetCompoundObjItemsRenderer>(compound.get(), part_index);
        m_packets.send_packet(logic::GameAction(logic::game_action_get_compound_obj_items_renderer, items));
        // The answer is read straight after sending, so the handler has to fill it in during the
        // call. If nobody answers, the pointer stays expired and the flight heads for the compound
        // object itself.
        m_items_renderer = items->renderer;
        m_item_index = items->item_index;
        m_has_items_renderer = !m_items_renderer.expired();
        if (m_has_items_renderer)
            set_level(flight_level_over_items);
    }
    const std::shared_ptr<logic::MaterialObj> part = action.part_obj.lock();
    auto part_renderer = part ? std::dynamic_pointer_cast<scene::ObjRenderer>(desktop.find_renderer(*part)) : nullptr;
    if (soft_check(part_renderer != nullptr, "obj_renderer") && part_renderer->drawer().presentation_drawer_curr()) {
        set_plane(part_renderer->get_plane());
        if (std::shared_ptr<fw::MemoryImage> image = snapshot_image(part_renderer->drawer())) {
            const math::Point2<float> at = scene_pos(part_renderer->drawer());
            // The spot is placed by its middle while scene_pos gives the corner: an 80 by 40
            // picture at (100, 50) starts at (140, 70).
            const math::Point2<float> start{at.x + static_cast<float>(image->GetWidth()) * 0.5f,
                                            at.y + static_cast<float>(image->GetHeight()) * 0.5f};
            // The first init places the spot, so that a target that is not yet known
            // answers where the image is.
            m_spot.init(image, start, start, skin_node);
            m_spot.init(image, start, target(), skin_node);
        }
    }
    if (m_spot.started()) {
        // The object leaves the part out until the image lands on it.
        if (scene::CompoundOutPartDrawer* drawer = part_drawer())
            drawer->set_waiting();
        else
            soft_check_failed("part_drawer");
    } else {
        // Nothing flies: the part counts as arrived at once and shows as it is, so that
        // neither the compound object, its item nor the level waits for a flight that
        // cannot come.
        m_arrived = true;
    }
    if (m_data)
        play_object_sound(m_data->sound_moving_start);
    // Without a link the flight still runs, but it cannot hold back the scene or the item.
    if (!m_packets.linked())
        return;
    m_packets.subscribe(logic::game_action_scene_idle_query, [this](const logic::GameAction& a) {
        // The scene counts as busy until the renderer expires, the fade included, not just until
        // the landing.
        if (auto* data = a.data<logic::GameActionData_Bool>(); data && !expired())
            data->value = false;
    });
    auto veto_compound = [this](const logic::GameAction& a) {
        auto* data = a.data<logic::GameActionData_IsObjTakeable>();
        const std::shared_ptr<logic::MaterialObj> compound_obj = m_compound.lock();
        if (data && compound_obj && data->value.first == compound_obj.get() && !expired())
            data->value.second = false;
    };
    m_packets.subscribe(logic::game_action_may_change_obj_state, veto_compound);
    m_packets.subscribe(logic::game_action_is_obj_takeable, veto_compound);
    m_packets.subscribe(logic::game_action_compound_obj_part_query, [this](const logic::GameAction& a) {
        auto* data = a.data<scene::GameAction_CompoundObjPart_Bool>();
        // Unlike the vetoes above, this ends at the landing, so the item may complete while the
        // picture is still fading. Both the object and the part must match, since several flights
        // can be under way.
        if (data && m_data && data->compound_obj == m_compound.lock().get() && data->part_index == m_data->part_index &&
            !m_arrived)
            data->flag = false;
    });
}

SetCompoundPartRenderer::~SetCompoundPartRenderer()
{
    // A spot that never started means the part was never set waiting, so there is nothing to give
    // back.
    if (m_compound_renderer.expired() || !m_spot.started())
        return;
    // A part still waiting for its image shows again; one that is coming in finishes
    // its fade rather than jumping to full view.
    if (scene::CompoundOutPartDrawer* drawer = part_drawer()) {
        if (drawer->state() == scene::CompoundOutPartDrawer::waiting)
            drawer->set_shown();
    } else {
        soft_check_failed("part_drawer");
    }
}

// The pointer leads into the presentation's own list of parts and owns nothing. It is fetched anew
// for each use, because the renderer or its current presentation may have changed since the last
// one.
scene::CompoundOutPartDrawer* SetCompoundPartRenderer::part_drawer() const
{
    auto renderer = std::dynamic_pointer_cast<scene::ObjRenderer>(m_compound_renderer.lock());
    const auto presentation = renderer ? renderer->drawer().presentation_drawer_curr() : nullptr;
    if (!soft_check(presentation != nullptr, "!m_compound_obj_renderer.expired() && "
                                             "m_compound_obj_renderer.lock()->drawer().presentation_drawer_curr()"))
        return nullptr;
    auto* compound = dynamic_cast<scene::PresentationDrawerCompound*>(presentation.get());
    const int index = m_data ? m_data->part_index : -1;
    if (!soft_check(compound && index >= 0 && std::size_t(index) < compound->parts().size(),
                    "drawer && m_data->part_index < drawer->parts.size()"))
        return nullptr;
    return &compound->parts()[std::size_t(index)];
}

// Worked out again on each update, so that the flight follows an item or a compound object that
// moves. An items renderer comes first, then the shift given with the action, then the part's
// picture, then its animation, and last the compound object's position.
math::Point2<float> SetCompoundPartRenderer::target() const
{
    if (m_has_items_renderer) {
        if (auto items = std::dynamic_pointer_cast<CompoundObjItemsRenderer>(m_items_renderer.lock()))
            return items->item_position(m_item_index);
        // The items were there at the start but are gone now: the picture's own position becomes
        // the target, rather than a sudden turn towards the compound object.
        return m_spot.position();
    }
    const std::shared_ptr<logic::MaterialObj> compound = m_compound.lock();
    if (!soft_check(compound != nullptr, "!m_obj_compound.expired()"))
        return m_spot.position();
    const math::Point2<float> p = gui::to_level_point_of(desktop().game(), compound->position());
    if (m_data && m_data->has_pos_shift_dst)
        return p + m_data->pos_shift_dst;
    const scene::CompoundOutPartDrawer* drawer = part_drawer();
    if (drawer && drawer->image()) {
        // The image flies by its middle: it lands on the middle of the part's picture.
        const math::Point2<float> corner = drawer->image_pos(p);
        // With the corner at (200, 100) and a 60 by 40 picture, the landing point is (230, 120).
        return {corner.x + static_cast<float>(drawer->image()->GetWidth()) * 0.5f,
                corner.y + static_cast<float>(drawer->image()->GetHeight()) * 0.5f};
    }
    if (drawer && drawer->has_animation())
        return drawer->animation_pos(p);
    soft_check_failed("part_drawer && part_drawer->image()");
    return p;
}

// Losing the compound object's renderer ends the flight at any time. Otherwise it must land first;
// when no appearance is asked for that is enough, and when one is, the picture must also have
// finished fading.
bool SetCompoundPartRenderer::expired() const
{
    if (m_compound_renderer.expired())
        return true;
    if (!m_arrived)
        return false;
    return !(m_data && m_data->need_appear_compound_part_and_disappear_obj) || m_spot.finished();
}

void SetCompoundPartRenderer::arrive()
{
    // Set before anything can return, so that the item is released and arrive is not run again
    // even when there is no data.
    m_arrived = true;
    if (!m_data)
        return;
    // When no appearance is asked for, the part is left waiting here; the renderer then expires
    // and its destructor shows the part.
    if (m_data->need_appear_compound_part_and_disappear_obj) {
        const std::shared_ptr<logic::MaterialObj> compound = m_compound.lock();
        scene::CompoundOutPartDrawer* drawer = part_drawer();
        if (drawer && compound)
            drawer->start(desktop(), compound->position());
    }
    play_object_sound(m_data->sound_appearance_start);
}

// True while the picture must stay at full strength over a part that is still too faint to take
// its place.
bool SetCompoundPartRenderer::holds_image() const
{
    if (!m_arrived || !m_data || !m_data->need_appear_compound_part_and_disappear_obj)
        return false;
    const scene::CompoundOutPartDrawer* drawer = part_drawer();
    // An animated part comes in by its animation, and a part that has done coming in
    // (or never started) has nothing to wait for: the image goes on to fade, so that
    // the flight always ends.
    if (!drawer || drawer->has_animation() || drawer->state() != scene::CompoundOutPartDrawer::appearing)
        return false;
    const scene::AppearanceByAlpha* appearance = drawer->appearance();
    // With a threshold of 150, an alpha of 150 still holds the picture and 151 lets it go.
    return appearance && appearance->alpha() <= m_part_alpha_for_image_fade;
}

void SetCompoundPartRenderer::update(float dt)
{
    // The landing is noticed on the update after the move that reached the target, and arrive runs
    // once because it sets m_arrived.
    if (m_spot.arrived() && !m_arrived)
        arrive();
    // Skipping the spot's update is what holds the picture: its fade gets no time until the part
    // is visible enough.
    if (holds_image())
        return;
    m_spot.update(target(), dt);
}

} // namespace korvo::game::level
