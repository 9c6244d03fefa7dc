#pragma once
// Shows one level object in the scene: every update copies the object's plane, level,
// presentation, position, drawing parameters and shadow into its drawing state; draws
// it with its shadow underneath, fades it in when the player has put it in its place,
// runs the tip stars that point at it, and tells the logic when its presentation's
// animation has played.
#include <cstdint>
#include <limits>
#include <functional>
#include <memory>
#include <optional>

#include "game/logic/objects/game_packets.h"
#include "game/scene/obj_drawer.h"
#include "game/scene/obj_interface.h"
#include "game/scene/obj_shape.h"
#include "game/scene/renderers.h"

namespace fw {
class Image;
class MemoryImage;
} // namespace fw
namespace korvo::game::logic {
class Game;
class MaterialObj;
class ObjPlaceData;
class ObjsDataManager;
class Obj;
class Position;
} // namespace korvo::game::logic

namespace korvo::game::scene {

namespace presentation_drawer {
class PrecomputeData;
}

class BasicObjRenderer : public BasicGameRenderer {
public:
    BasicObjRenderer(GameInterface& desktop, const std::shared_ptr<logic::MaterialObj>& obj);

    bool expired() const override { return m_obj.expired(); }
    void draw_shadow(fw::Graphics&) override {}
    // Plane and level from the object's position.
    void update(float dt) override;
    std::weak_ptr<logic::Obj> obj() const override;
    bool visible_while_paused() const override { return true; }
    const std::weak_ptr<logic::MaterialObj>& material_obj() const { return m_obj; }

protected:
    void take_plane_and_level();

    std::weak_ptr<logic::MaterialObj> m_obj;
};

// A fade from alpha 0 to alpha_dst at alpha_speed per second.
struct AppearanceParams {
    float alpha_dst = 255.f;
    float alpha_speed = 255.f;
};

class AppearanceByAlpha {
public:
    AppearanceByAlpha(std::shared_ptr<fw::Image> image, const AppearanceParams& params);
    void update(float dt);
    void draw(fw::Graphics& g, const math::Point2F& at) const;
    bool finished() const { return m_alpha >= m_params.alpha_dst; }
    float alpha() const { return m_alpha; }

private:
    std::shared_ptr<fw::Image> m_image;
    AppearanceParams m_params;
    float m_alpha = 0.f;
};

class ObjRenderer : public BasicObjRenderer {
public:
    enum Mode : int { appearing = 0, normal = 1 };

    ObjRenderer(GameInterface& desktop, const std::shared_ptr<logic::MaterialObj>& obj);
    ~ObjRenderer() override;

    void update(float dt) override;
    void draw(fw::Graphics& g) override;
    void draw_shadow(fw::Graphics& g) override;

    ObjDrawer& drawer() { return m_drawer; }
    const ObjDrawer& drawer() const { return m_drawer; }
    std::shared_ptr<logic::Shape> create_shape() { return m_drawer.create_shape(); }
    // Installs the drawer prepared ahead of play for the object's current presentation.
    void set_presentation_from_precompute(const presentation_drawer::PrecomputeData& record);
    // The fade-in after the player put the object in its place.
    void start_appearance(const AppearanceParams& params);
    // A tip points at the object. The skin's tip data decide what shows: the first tip
    // data for the first tip on this object, the second (when the skin has it) for every
    // later one. Stars run along the target's contour here; for a loupe the answer is the
    // renderer the loupe is to magnify (the caller owns the loupe), else null. An object
    // that is not shown points at its parent.
    std::shared_ptr<ObjRenderer> start_tip();
    Mode mode() const { return m_mode; }
    int tip_stars_remaining() const { return m_tip_stars_remaining; }
    const ObjInterface& obj_interface() const { return m_obj_interface; }

    // Makes the star effect of one tip step at the given drawing level; filled at start-up
    // by the layer that builds the star effects (none: tips show no stars).
    using TipStarsFactory =
        std::function<std::shared_ptr<BasicGameRenderer>(GameInterface&, ObjRenderer& target, std::int32_t level)>;
    static void set_tip_stars_factory(TipStarsFactory factory);

private:
    void check_level() const;
    bool outlined(const logic::MaterialObj& obj) const;
    void on_obj_click(const logic::GameAction& action);
    void step_tip();
    void start_tip_stars();
    // The object itself while it is shown, else its parent's renderer; null when neither.
    std::shared_ptr<ObjRenderer> tip_target() const;
    // Whom the stars run round: this renderer while the object is shown.
    ObjRenderer* stars_target();

    logic::GamePacketClient m_packet_client;
    Mode m_mode = normal;
    ObjInterfaceByObj m_obj_interface;
    ObjDrawer m_drawer;
    int m_tip_stars_remaining = 0;
    float m_tip_next_star_time = std::numeric_limits<float>::infinity();
    bool m_tip_shown = false;
    std::shared_ptr<AppearanceByAlpha> m_appearance;
};


// The logic's hit shape of an object: its renderer's shape. An object the desktop shows
// no renderer for (yet) gets an empty shape that nothing hits, logged, instead of
// stopping the level.
std::shared_ptr<logic::Shape> obj_shape_for(const GameInterface& desktop, const logic::MaterialObj& obj);

// The catalogue shadow an object's position names (empty for none).
StrDup obj_shadow_name(const logic::MaterialObj& obj);
// Where a shadow image's top-left goes: its junction point (mirrored with the shadow's
// box) lands on the position's scene point. The junction point is the place's own when it
// has one (the place data), else the catalogue shadow's.
math::Point2F shadow_draw_point(const logic::Game* game, const logic::Position& position,
                                const logic::ObjsDataManager& catalogue, StrDup shadow, const fw::MemoryImage& image,
                                const logic::ObjPlaceData& place);

} // namespace korvo::game::scene
