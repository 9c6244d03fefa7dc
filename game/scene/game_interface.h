#pragma once
// What the drawing of level objects asks of the level's screen without knowing it: the
// level's desktop implements this, and every object drawer, presentation drawer and
// scene renderer reaches the Game, the images cache, the packet sender and the other
// renderers only through it. Code that draws level objects without a desktop (previews,
// tests) uses GameInterfaceDummy.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "k/math/rect.h"
#include "k/math/vector2.h"
#include "k/str_dup.h"

namespace fw {
class Image;
}
namespace korvo::engine {
class Control;
}
namespace korvo::game::gui {
class ImagesCache;
}
namespace korvo::game::logic {
class Game;
class GamePacketSender;
class Obj;
class ObjsDataManager;
} // namespace korvo::game::logic

namespace korvo::game::scene {

class BasicGameRenderer;
class ObjDrawer;
namespace presentation_drawer {
class PrecomputeTable;
}
namespace lighting {
class Darkening;
}

class GameInterface {
public:
    using DarkeningAdder = std::function<void(std::weak_ptr<lighting::Darkening>)>;
    struct LightSourceImage {
        std::shared_ptr<fw::Image> image;
        math::Vector2I size{0, 0};
        // Where the torch image's top-left corner lies in the scene.
        math::Point2F position{0, 0};
    };

    virtual ~GameInterface() = default;

    // True while the level runs in the marking editor.
    virtual bool editor_mode() const = 0;
    virtual const std::shared_ptr<logic::ObjsDataManager>& objs_data_manager() const = 0;
    // The Game's play time in seconds.
    virtual float game_time() const = 0;
    // The drawing state of the level object of that name, or null (no object, no renderer).
    virtual ObjDrawer* obj_drawer(StrDup obj_name) const = 0;
    virtual DarkeningAdder darkening_adder() const = 0;
    virtual LightSourceImage light_source_image() const = 0;
    virtual float cursor_speed() const = 0;
    virtual float level_marking_value() const = 0;

    // ---- what the scene's renderers need beside the drawers' services ----
    // The level's Game, or null before a level is set up.
    virtual logic::Game* game() const = 0;
    // The desktop's images cache, or null.
    virtual gui::ImagesCache* images_cache() const = 0;
    // The sender the renderers' packet clients bind to (the session's), or null.
    virtual logic::GamePacketSender* packet_sender() const = 0;
    // The renderer whose obj() is the object, or none.
    virtual std::shared_ptr<BasicGameRenderer> find_renderer(const logic::Obj& obj) const = 0;
    // Appends a renderer to the scene (an already expired one is dropped at once).
    virtual void add_renderer(std::shared_ptr<BasicGameRenderer> renderer) = 0;
    // The shadow image of a catalogue shadow, loaded once per name; null when missing.
    virtual std::shared_ptr<fw::Image> shadow_image(StrDup shadow_name) = 0;

    // ---- what the purse, the coins and the texts need; the defaults have nothing ----
    // The cursor in scene coordinates.
    virtual math::Point2F cursor_scene_pos() const { return {0.f, 0.f}; }
    // A random point of the HUD's coin area; false when there is no HUD.
    virtual bool coins_target_point(math::Point2F&) const { return false; }
    // Adds a purse's or a coin's score to the current player's campaign score.
    virtual void add_campaign_score(std::int32_t) {}
    // The control tooltips are laid out on, or null; its free rectangle (what the HUD
    // leaves) and its whole rectangle; false while an object is being moved.
    virtual engine::Control* tooltip_parent() const { return nullptr; }
    virtual math::RectI free_rect() const { return {}; }
    virtual math::RectI desktop_rect() const { return {}; }
    virtual bool tooltips_enabled() const { return true; }
    // The looks the level prepared behind its loading screen, which a drawer takes
    // instead of decoding and warping a picture on the frame a look first shows; none
    // without a level.
    virtual const presentation_drawer::PrecomputeTable* prepared_looks() const { return nullptr; }
    // The desktop's single coins drawer, held weakly; the first coin's purse makes it.
    std::weak_ptr<BasicGameRenderer>& coins_drawer_slot() { return m_coins_drawer; }

private:
    std::weak_ptr<BasicGameRenderer> m_coins_drawer;
};

// Answers with nothing: no Game, no editor, time 0, no drawers, no renderers.
class GameInterfaceDummy : public GameInterface {
public:
    bool editor_mode() const override { return false; }
    const std::shared_ptr<logic::ObjsDataManager>& objs_data_manager() const override;
    float game_time() const override { return 0.f; }
    ObjDrawer* obj_drawer(StrDup) const override { return nullptr; }
    DarkeningAdder darkening_adder() const override { return {}; }
    LightSourceImage light_source_image() const override { return {}; }
    float cursor_speed() const override { return 0.f; }
    float level_marking_value() const override { return 0.f; }
    logic::Game* game() const override { return nullptr; }
    gui::ImagesCache* images_cache() const override { return nullptr; }
    logic::GamePacketSender* packet_sender() const override { return nullptr; }
    std::shared_ptr<BasicGameRenderer> find_renderer(const logic::Obj&) const override { return {}; }
    void add_renderer(std::shared_ptr<BasicGameRenderer>) override {}
    std::shared_ptr<fw::Image> shadow_image(StrDup) override { return {}; }
};

} // namespace korvo::game::scene
