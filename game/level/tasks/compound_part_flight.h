#pragma once
// A part the player installs into a compound object flies there from where it stood, to
// the part's item when the object shows its missing parts, else to the part's place in
// the object, which keeps the part hidden until the image lands and then lets it come in.
// The compound object can be neither taken nor changed, and the level does not end,
// until the part has arrived (and, when the part is to appear in the object, its picture
// has faded).
#include "game/level/tasks/take_flights.h"
#include "game/logic/objects/game_packets.h"
#include "game/scene/renderers.h"

#include <memory>

namespace korvo::game::logic {
class GameActionData_SetCompoundPart;
class MaterialObj;
class ObjActionDataCompoundSetPart;
} // namespace korvo::game::logic

namespace korvo::game::scene {
class CompoundOutPartDrawer;
} // namespace korvo::game::scene

namespace korvo::game::level {

class CompoundObjItemsRenderer;

class SetCompoundPartRenderer : public scene::BasicGameRenderer {
public:
    static constexpr const char* skin_node = "menu/SetCompoundPartRenderer";
    static constexpr std::int32_t flight_level = 505000000;
    // Over the compound object's items when it shows them.
    static constexpr std::int32_t flight_level_over_items = 546250000;

    SetCompoundPartRenderer(scene::GameInterface& desktop, const logic::GameActionData_SetCompoundPart& action);
    ~SetCompoundPartRenderer() override;

    bool expired() const override;
    void draw(fw::Graphics& g) override { m_spot.draw(g); }
    void draw_shadow(fw::Graphics&) override {}
    void update(float dt) override;
    bool visible_while_paused() const override { return true; }

    const ObjMovingSpot& spot() const { return m_spot; }
    bool arrived() const { return m_arrived; }
    // Where the flying image is headed now: the part's item when the compound object
    // shows its missing parts, else the middle of the part's place in the object.
    math::Point2<float> target() const;
    // The drawer of the part in the compound object as it is drawn now; null (logged)
    // when the object shows no compound presentation with that part.
    scene::CompoundOutPartDrawer* part_drawer() const;

private:
    void arrive();
    // The appearing part holds the image over it until the part shows enough.
    bool holds_image() const;

    logic::GamePacketClient m_packets;
    std::shared_ptr<const logic::ObjActionDataCompoundSetPart> m_data;
    std::weak_ptr<logic::MaterialObj> m_compound;
    std::weak_ptr<scene::BasicGameRenderer> m_compound_renderer;
    std::weak_ptr<scene::BasicGameRenderer> m_items_renderer;
    bool m_has_items_renderer = false;
    int m_item_index = -1;
    ObjMovingSpot m_spot;
    bool m_arrived = false;
    // How visible the appearing part must be before the image over it fades (skin, read once).
    float m_part_alpha_for_image_fade;
};

} // namespace korvo::game::level
