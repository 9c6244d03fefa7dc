#pragma once
// What the scene's wandering actors (ghosts, the fairy) and the fouls ask of the level's
// desktop on top of the drawing services of GameInterface (whose clock, cursor and free
// rectangle they share): the step, the HUD's tip button, and the switches a big ghost
// and a foul throw. The level's desktop implements it.
#include <optional>

#include "game/scene/game_interface.h"
#include "game/scene/ghosts/ghost.h"
#include "k/math/rect.h"
#include "k/math/vector2.h"

namespace korvo::game::gui {
class CursorManager;
}

namespace korvo::game::scene {

class SceneDesktop : public GameInterface, public GhostOwner {
public:
    // The one clock of both: the level's play time in seconds.
    float game_time() const override = 0;
    // The cursor in scene coordinates, in whole pixels as clicks see it.
    math::Point2I cursor_pos() const
    {
        const math::Point2F p = cursor_scene_pos();
        return {static_cast<int>(p.x), static_cast<int>(p.y)};
    }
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
    virtual gui::CursorManager* cursor_manager() const = 0;
    // Moves the mouse pointer to a scene point.
    virtual void set_mouse_pos(const math::Point2F& scene_point) = 0;
};

} // namespace korvo::game::scene
