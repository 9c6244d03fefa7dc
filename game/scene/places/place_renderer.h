#pragma once
// A marking place shown by the level editor: the image of the place's object kind in a
// state the developer steps through with right presses, with the kind's shadow and its
// fire and light parts, at the position the place uses now. The selected place is drawn
// with its contour. In play (not the editor) a place renderer expires at once.
#include "game/logic/objects/game_packets.h"
#include "game/scene/obj_drawer.h"
#include "game/scene/obj_interface.h"
#include "game/scene/renderers.h"

#include <memory>

namespace korvo::game::logic {
class Place;
}

namespace korvo::game::scene {

// What the marking editor tells the renderers of its places; the defaults are an editor
// that shows no hidden places and has no selection.
class PlaceEditorView {
public:
    virtual ~PlaceEditorView() = default;
    // The developer asked to see places whose position is switched off.
    virtual bool show_inactive_places() const { return false; }
    virtual const logic::Place* selected_place() const { return nullptr; }
};

class PlaceRenderer : public BasicGameRenderer {
public:
    // The desktop must have its Game; the editor owns the place and outlives the renderer
    // or detaches it first.
    PlaceRenderer(GameInterface& desktop, logic::Place* place, const PlaceEditorView* editor = nullptr);
    ~PlaceRenderer() override;

    bool expired() const override;
    void draw(fw::Graphics& g) override;
    void draw_shadow(fw::Graphics& g) override;
    void update(float dt) override;
    bool visible_while_paused() const override { return true; }

    // Whether the place is drawn; also how the editor picks a place by its image.
    bool visible() const;
    // The editor let go of the place: the renderer expires.
    void reset_editor_state();
    // The right press of the editor: the next state of the kind when the cursor is on
    // the place's visible pixels.
    void on_context_press();

    const ObjDrawer& drawer() const { return m_drawer; }
    unsigned state_index() const { return m_interface.state_index(); }

private:
    const logic::Position& current_position() const;
    void take_plane_and_level();

    logic::GamePacketClient m_packet_client;
    logic::Place* m_place;
    const PlaceEditorView* m_editor;
    ObjInterfaceByPlace m_interface;
    ObjDrawer m_drawer;
};

} // namespace korvo::game::scene
