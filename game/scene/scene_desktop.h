#pragma once
// What the scene's wandering actors (ghosts, the fairy) ask of the level's desktop
// beyond the drawing services of GameInterface: the level's clock and step, the part of
// the window the scene shows, the cursor, the HUD's tip button, and the switches a big
// ghost throws. The level's desktop implements it.
#include <optional>

#include "game/scene/ghosts/ghost.h"
#include "k/math/rect.h"
#include "k/math/vector2.h"

namespace korvo::game {
class CursorManager;
}

namespace korvo::game::gui {

class SceneDesktop : public GhostOwner {
public:
    // The part of the window the scene shows.
    virtual math::RectI free_rect() const = 0;
    // The cursor in scene coordinates.
    virtual math::Point2I cursor_pos() const = 0;
    // The HUD's tip button, when there is a HUD.
    virtual std::optional<math::RectI> tip_button_rect() const = 0;
    // A big ghost was hit now.
    virtual void note_ghost_hit() = 0;
    // The current player's play time grows by dt.
    virtual void add_player_play_time(float dt) = 0;
    // Clicks on the level's objects are off while any big ghost lives: each ghost blocks
    // once and unblocks once, and the desktop counts them.
    virtual void block_clicks_on_objs() = 0;
    virtual void unblock_clicks_on_objs() = 0;
    // The screen system's cursors, or null.
    virtual CursorManager* cursor_manager() const = 0;
    // Moves the mouse pointer to a scene point.
    virtual void set_mouse_pos(const math::Point2F& scene_point) = 0;
};

} // namespace korvo::game::gui
