#pragma once
// The HUD's crowd of small ghosts, one per foul the player has left: they drift inside a
// parallelogram of the panel, hurry while the player's bad-click level is raised, and a
// foul takes one of them out onto the scene as the big ghost.
#include <list>
#include <memory>

#include "game/scene/ghosts/ghost.h"
#include "k/math/rect.h"
#include "k/math/vector2.h"

namespace fw {
class Graphics;
}

namespace korvo::game::scene {

class HudGhosts {
public:
    static constexpr const char* skin_path = "menu/game/interface/fouls";
    static constexpr const char* picture_path = "data/gui/images/ghost";

    // Reads the application skin; without "speed_average" of the ghost the crowd is off.
    explicit HudGhosts(GhostOwner& desktop);

    bool enabled() const { return m_enabled; }
    // Tops the crowd up to ghost_count, moves each ghost (at (k + 1) times its speed while
    // the bad-click level k is not 0) and draws them in order.
    void update_and_draw(fw::Graphics& g, float dt, int ghost_count, float bad_click_level);
    void update(float dt, int ghost_count, float bad_click_level);
    void draw(fw::Graphics& g);
    // The last ghost of the crowd, taken out of it; none (logged) when it is empty.
    std::shared_ptr<Ghost> take_ghost();
    // The panel's region of the ghosts; all zero when the crowd is off.
    math::RectI ghosts_rect() const;
    std::size_t size() const { return m_ghosts.size(); }
    const std::list<std::shared_ptr<Ghost>>& ghosts() const { return m_ghosts; }

private:
    void add_ghost();

    bool m_enabled = false;
    GhostOwner& m_desktop;
    math::Point2I m_position{0, 0};
    math::Dimensions2<int> m_dimensions{0, 0};
    math::Point2F m_p0, m_p1, m_p2;
    std::list<std::shared_ptr<Ghost>> m_ghosts;
    float m_speed_average = 0.f, m_scale_time = 0.f, m_wait_min = 0.f, m_wait_max = 0.f;
};

} // namespace korvo::game::scene
