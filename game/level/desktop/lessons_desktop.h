#pragma once
// What the level's lessons read of the desktop they teach on: its game, its HUD and
// lighting, the cursor, where the scene shows on the screen, and the game actions they
// send (tooltips). The level's desktop is one; a test gives its own.
//
//   LessonsDesktop& desktop = game_desktop();   // in a lesson of the level
//   if (desktop.enable_click_on_objs()) ...
#include "game/level/view/pan_zoom.h"
#include "k/math/vector2.h"

#include <memory>

namespace korvo::game::logic {
class Game;
class GameAction;
class Obj;
} // namespace korvo::game::logic

namespace korvo::game::scene {
class BasicGameRenderer;
class Lighting;
} // namespace korvo::game::scene

namespace korvo::game::level {

class Interface;

class LessonsDesktop {
public:
    virtual ~LessonsDesktop() = default;
    virtual logic::Game& game() = 0;
    // The HUD and the level's lighting; none without them.
    virtual Interface* interface() const = 0;
    virtual scene::Lighting* lighting() const = 0;
    // Off while an object is being moved: the lessons wait.
    virtual bool enable_click_on_objs() const = 0;
    // The cursor in scene coordinates, in whole pixels or as floats.
    virtual math::Point2<int> cursor_pos() const = 0;
    virtual math::Point2F cursor_pos_f() const = 0;
    // The view of the scene and where the desktop lies on the screen.
    virtual ViewRect view() const = 0;
    virtual math::Point2<int> view_origin() const = 0;
    virtual void send_packet(const logic::GameAction& action) = 0;
    // The scene renderer that draws the object; none for an object not drawn.
    virtual std::shared_ptr<scene::BasicGameRenderer> find_renderer(const logic::Obj& obj) const = 0;
};

} // namespace korvo::game::level
