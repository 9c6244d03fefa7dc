/*
 * Saves the clip, then narrows it once a window is found for the renderer's object. The destructor
 * puts the saved clip back only if it was narrowed, so each early return leaves the clip
 * untouched.
 */
#include "game/level/view/window_clip.h"

#include "game/logic/game/game.h"
#include "game/logic/objects/material_obj.h"
#include "game/scene/renderers.h"

#include <cmath>

namespace korvo::game::level {

WindowClip::WindowClip(fw::Graphics& graphics, const logic::Game& game, const scene::BasicGameRenderer& renderer)
    : m_graphics(graphics), m_kept(graphics.clip)
{
    const logic::WindowBoxes& windows = game.windows();
    if (windows.size() < 2)
        return;
    const std::shared_ptr<logic::Obj> obj = renderer.obj().lock();
    const auto* material = dynamic_cast<const logic::MaterialObj*>(obj.get());
    if (!material)
        return;
    const int index = material->position().window;
    if (index < 0 || static_cast<std::size_t>(index) >= windows.size())
        return;
    const logic::WindowBox& box = windows[static_cast<std::size_t>(index)];
    const int left = static_cast<int>(std::lround(box.position().x));
    const int top = static_cast<int>(std::lround(box.position().y));
    // The far edge is rounded as a sum, so boxes that meet share a pixel edge: position 10.4 and
    // width 100.4 run from 10 to 111, a width of 101.
    const int right = static_cast<int>(std::lround(box.position().x + box.dimensions().x));
    const int bottom = static_cast<int>(std::lround(box.position().y + box.dimensions().y));
    m_graphics.SetClipRect(left, top, right - left, bottom - top);
    // Keeps the drawing inside the clip that was already in force.
    m_graphics.clip = m_graphics.clip.intersection(m_kept);
    m_narrowed = true;
}

WindowClip::~WindowClip()
{
    if (m_narrowed)
        m_graphics.clip = m_kept;
}

} // namespace korvo::game::level
