/*
 * Shows a marking place in the level editor by feeding one object drawer from an interface that
 * reads the place. update() does the gathering: it takes the plane and level from the current
 * position, sizes a box from the kind's first image and hands presentation, shadow and parts to
 * the drawer; the two draw methods then paint what the last update left there. A right press
 * arrives through the packet client and steps the interface to its next state. Once
 * reset_editor_state() has cleared the place, drawing and updating return early and expired()
 * reports true.
 */
#include "game/scene/places/place_renderer.h"

#include "data_access/config.h"
#include "game/gui/level_points.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/game/game.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/level/place.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/material_obj.h"
#include "game/scene/game_interface.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/obj_shape.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

namespace korvo::game::scene {

namespace {

// True suppresses the contour that draw() would request for the selected place.
engine::ConfigValueReadOnly<bool> cfg_no_selected_contour("debug/@disable_draw_selected_obj_contour_in_editor", false);

logic::Game& game_of(GameInterface& desktop)
{
    // A desktop without a level answers with a game that has nothing, so every place
    // renderer of it stays expired.
    // Never destroyed: a game's end at the program's exit would outlive the pools it uses.
    static logic::Game* const none = new logic::Game;
    logic::Game* game = desktop.game();
    return soft_check(game != nullptr, "game") ? *game : *none;
}

// One record for every place: no place has installed parts of a compound kind.
logic::PresentationStats& shared_place_stats()
{
    // Every place renderer writes to this one object, so its contents mean nothing between calls;
    // update() refills the part flags just before passing it on.
    static logic::PresentationStats stats;
    return stats;
}

} // namespace

// The interface is declared before the drawer and so receives the address of an object not yet
// constructed: its constructor may keep the pointer but must not use it. Calls that need both
// members wait for the body.
PlaceRenderer::PlaceRenderer(GameInterface& desktop, logic::Place* place, const PlaceEditorView* editor)
    : BasicGameRenderer(desktop, 0, 0), m_place(place), m_editor(editor),
      m_interface(place, game_of(desktop), &m_drawer), m_drawer(desktop)
{
    // The base was built with zeros because the position can be read only once m_interface exists.
    take_plane_and_level();
    m_interface.set_obj_shape(m_drawer.create_shape());
    // A desktop without a sender still gets a working renderer, but one that ignores right
    // presses. The handler captures this, so the renderer must stay at its address while
    // subscribed.
    if (logic::GamePacketSender* sender = desktop.packet_sender()) {
        m_packet_client.set_sender(sender);
        m_packet_client.subscribe(logic::game_action_editor_context_press,
                                  [this](const logic::GameAction&) { on_context_press(); });
    }
}

PlaceRenderer::~PlaceRenderer() = default;

const logic::Position& PlaceRenderer::current_position() const { return m_interface.position(); }

// With the place gone, the last plane and level stay in force.
void PlaceRenderer::take_plane_and_level()
{
    if (!m_place)
        return;
    const logic::Position& position = current_position();
    plane = position.plane;
    level = position.level();
}

bool PlaceRenderer::expired() const
{
    const logic::Game* game = desktop().game();
    return !m_place || !game || game->mode() != logic::Game::editor;
}

// The interface got the same place pointer in the constructor, so both holders must let go before
// the editor destroys the place.
void PlaceRenderer::reset_editor_state()
{
    m_place = nullptr;
    m_interface.detach();
}

bool PlaceRenderer::visible() const
{
    const logic::Game* game = desktop().game();
    if (!m_place || !game)
        return false;
    // A place that a dynamic object of the marking holds is drawn with that object.
    if (game->level_marking().is_place_in_dyn_obj(m_place->id))
        return false;
    // Without an editor view, inactive positions stay hidden.
    const bool show_inactive = m_editor && m_editor->show_inactive_places();
    if (!show_inactive && !current_position().active)
        return false;
    // A kind the catalogue does not know has nothing to show, so a renamed or removed kind hides
    // its places.
    const std::shared_ptr<logic::ObjsDataManager>& catalogue = desktop().objs_data_manager();
    return catalogue && catalogue->obj_data(m_place->obj_name()) != nullptr;
}

void PlaceRenderer::draw(fw::Graphics& g)
{
    if (!visible())
        return;
    // visible() has already ruled out a null place, so comparing pointers is enough to find the
    // selection.
    const bool outline =
        !cfg_no_selected_contour.get() && m_editor && m_editor->selected_place() && m_editor->selected_place() == m_place;
    m_drawer.draw(g, m_interface, outline);
}

void PlaceRenderer::draw_shadow(fw::Graphics& g)
{
    if (!m_place)
        return;
    // A kind without a shadow, or with one the catalogue lacks, is passed over silently. A known
    // shadow whose image is absent fails the soft check instead; that image is the drawer's, which
    // update() refreshes through update_shadow().
    const StrDup shadow = m_interface.shadow_data_id();
    const std::shared_ptr<logic::ObjsDataManager>& catalogue = desktop().objs_data_manager();
    if (shadow.empty() || !catalogue || !catalogue->shadow_data_exists(shadow))
        return;
    if (!soft_check(bool(m_drawer.shadow_image()), "m_drawer.shadow_image()"))
        return;
    m_drawer.draw_shadow(g, shadow_draw_point(desktop().game(), current_position(), *catalogue, shadow,
                                              *m_drawer.shadow_image(), m_place->m_obj_creation_data));
}

void PlaceRenderer::update(float dt)
{
    if (!m_place)
        return;
    take_plane_and_level();
    const logic::Position& position = current_position();
    // This is a copy, so the new size and pivot below reach the drawer and not the position.
    logic::ObjBox box = position.image_box;
    const std::shared_ptr<logic::ObjsDataManager>& catalogue = desktop().objs_data_manager();
    if (const logic::ObjsDataManager::ObjDataPtr kind = catalogue ? catalogue->obj_data(m_place->obj_name()) : nullptr) {
        // The box takes the size and pivot of the kind's first image; the marking
        // itself is left as the developer placed it.
        const StrDup first = logic::first_presentation_name(*kind);
        const std::shared_ptr<logic::PresentationData> presentation =
            first.empty() ? nullptr : catalogue->presentation_data(first);
        // If the presentation, the cache or the image rectangle is unavailable, the box keeps the
        // size and pivot stored in the marking.
        ObjImageRect rect;
        if (presentation && desktop().images_cache() && obj_image_rect(*presentation, *desktop().images_cache(), rect))
            box.set_size_pivot({rect.width, rect.height}, {rect.pivot_x, rect.pivot_y});
    }
    if (const std::shared_ptr<logic::PresentationData> shown = m_interface.presentation_data()) {
        logic::PresentationStats& stats = shared_place_stats();
        // Marks the parts as not installed. A compound of 3 parts gives three false flags; a plain
        // image shown next keeps the length 3 and just clears them.
        stats.compound_parts_stats.assign(shown->out_type == logic::presentation_data::out_compound
                                              ? shown->compound_out_data.parts.size()
                                              : stats.compound_parts_stats.size(),
                                          false);
        m_drawer.set_presentation(shown->id, gui::to_level_point_of(desktop().game(), position), box, stats, dt, nullptr);
    }
    m_drawer.update_shadow(m_interface.shadow_data_id(), position.shadow_box, dt);
    m_drawer.update_parts(m_interface, dt);
}

void PlaceRenderer::on_context_press()
{
    // Before a presentation has been set there are no pixels to test the cursor against, so the
    // press is ignored.
    if (!m_place || !m_drawer.presentation_drawer_curr())
        return;
    if (m_drawer.contains(desktop().cursor_scene_pos()))
        m_interface.next_state();
}

} // namespace korvo::game::scene
