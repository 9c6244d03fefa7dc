#pragma once
// While a level shows more than one window (the two pictures of the differences mode,
// side by side), what a level object draws stays inside its own window: the scene's
// pieces are wider than a window, and one picture must not spill over the other.
#include "framework/graphics.h"

namespace korvo::game::logic {
class Game;
}

namespace korvo::game::scene {
class BasicGameRenderer;
} // namespace korvo::game::scene

namespace korvo::game::level {

class WindowClip {
public:
    // Narrows the graphics' clip to the box of the window the renderer's object stands in;
    // leaves it as it is for a level of one window and for renderers of no object.
    WindowClip(fw::Graphics& graphics, const logic::Game& game, const scene::BasicGameRenderer& renderer);
    ~WindowClip();
    WindowClip(const WindowClip&) = delete;
    WindowClip& operator=(const WindowClip&) = delete;

private:
    fw::Graphics& m_graphics;
    fw::Rect m_kept;
    bool m_narrowed = false;
};

} // namespace korvo::game::level
