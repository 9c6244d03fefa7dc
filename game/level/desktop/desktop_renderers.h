#pragma once
// The renderers of a level's scene: one list of everything drawn on it, updated every
// frame the level runs and drawn in the scene's order (game/scene/renderers.h) with the
// lighting between the planes below it and those above. A draw pass leaves two late
// lists of this frame's renderers that lie above the scene: one drawn after the HUD and
// one drawn by whatever lies above the desktop.
//
//   DesktopRenderers renderers(host);     // host: the desktop, or a test's stand-in
//   renderers.add(renderer);              // also from a renderer's own update
//   renderers.update(dt);                 // every frame the level runs
//   renderers.draw(graphics);             // the scene; fills the late lists
//   renderers.draw_over_hud_list(graphics);
#include "k/math/vector2.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace fw {
class Graphics;
}

namespace korvo::game::logic {
class Game;
class Obj;
} // namespace korvo::game::logic

namespace korvo::game::scene {
class BasicGameRenderer;
class GhostRenderer;
} // namespace korvo::game::scene

namespace korvo::game::level {

// What the renderers' list is given by the desktop whose scene it draws.
class DesktopRenderersHost {
public:
    virtual ~DesktopRenderersHost() = default;
    // The level in play: its pause, its windows, the object opened in a window of its own.
    virtual const logic::Game& renderers_game() const = 0;
    // Whether the renderers of that plane are drawn (the marking editor shows only some).
    virtual bool plane_drawn(std::int32_t plane) const = 0;
    virtual void draw_lighting(fw::Graphics& graphics) = 0;
    // The desktop's size, which the veil behind an opened object covers.
    virtual math::Point2<int> desktop_size() const = 0;
};

class DesktopRenderers {
public:
    using List = std::vector<std::shared_ptr<scene::BasicGameRenderer>>;
    using LateList = std::vector<std::weak_ptr<scene::BasicGameRenderer>>;

    explicit DesktopRenderers(DesktopRenderersHost& host) : m_host(host) {}

    const List& list() const { return m_list; }
    // The late lists of the last draw pass: drawn above the HUD (B) and above everything (A).
    const LateList& front_list() const { return m_front; }
    const LateList& over_hud_list() const { return m_over_hud; }

    // The first renderer showing that object, or none.
    std::shared_ptr<scene::BasicGameRenderer> find(const logic::Obj& obj) const;
    // None and an expired one are not kept; one added while the list is being updated
    // joins it after the pass.
    void add(std::shared_ptr<scene::BasicGameRenderer> renderer);
    // Every renderer of that object leaves the list; the object they showed, or none.
    std::shared_ptr<logic::Obj> take_out(const logic::Obj* obj);
    void clear() { m_list.clear(); }

    // One frame of the level: the expired renderers leave, the others step; with an object
    // opened in its own window, the renderers lifted with it come to the foreground.
    void update(float dt);
    // A paused frame's pass: the expired renderers leave without the others stepping.
    void drop_expired();
    // The scene's renderers in their order, the lighting among them; fills the late lists.
    void draw(fw::Graphics& graphics);
    void draw_front_list(fw::Graphics& graphics) const;
    void draw_over_hud_list(fw::Graphics& graphics) const;
    // The big ghosts in the list that are still alive, in list order.
    std::vector<std::shared_ptr<scene::GhostRenderer>> living_ghosts() const;

private:
    DesktopRenderersHost& m_host;
    List m_list;
    // Renderers added while the list is being updated, appended after the pass.
    List m_added_in_update;
    bool m_updating = false;
    LateList m_front, m_over_hud;
};

} // namespace korvo::game::level
