/*
 * Keeps the scene's renderers in one list, steps them and paints them in plane order. A renderer
 * added from another's step waits in a side list until the walk is over, so the walk's iterators
 * stay valid. A draw sorts raw pointers to the listed renderers, paints the scene ones at once and
 * leaves the others as weak pointers in the two late lists, which hold that result until the next
 * draw. Expired renderers have to leave before a draw, which expects none: update sees to that, or
 * drop_expired on a frame that steps nothing.
 */
#include "game/level/desktop/desktop_renderers.h"

#include "data_access/config.h"
#include "framework/graphics.h"
#include "game/level/view/window_clip.h"
#include "game/logic/game/game.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/scene/ghosts/ghost_renderer.h"
#include "game/scene/renderers.h"
#include "k/log.h"

#include <algorithm>

namespace korvo::game::level {

namespace {

void draw_late_list(fw::Graphics& graphics, const DesktopRenderers::LateList& list)
{
    for (const auto& weak : list) {
        std::shared_ptr<scene::BasicGameRenderer> renderer = weak.lock();
        // The weak pointer may have lost its renderer since the draw pass filled the list; such an
        // entry is reported and skipped.
        if (!soft_check(renderer && !renderer->expired(), "!it->expired()"))
            continue;
        renderer->draw_shadow(graphics);
        renderer->draw(graphics);
    }
}

} // namespace

std::shared_ptr<scene::BasicGameRenderer> DesktopRenderers::find(const logic::Obj& obj) const
{
    for (const auto& renderer : m_list)
        if (renderer->obj().lock().get() == &obj)
            return renderer;
    return nullptr;
}

void DesktopRenderers::add(std::shared_ptr<scene::BasicGameRenderer> renderer)
{
    if (!renderer || renderer->expired())
        return;
    // A renderer may add others from its update (a tip's bursts): they join after the
    // pass, which would otherwise lose its place in a list that grew under it.
    if (m_updating) {
        m_added_in_update.push_back(std::move(renderer));
        return;
    }
    m_list.push_back(std::move(renderer));
}

std::shared_ptr<logic::Obj> DesktopRenderers::take_out(const logic::Obj* obj)
{
    // A strong reference, so the object outlives the renderers erased below and can be handed to
    // the caller.
    std::shared_ptr<logic::Obj> kept;
    for (auto it = m_list.begin(); it != m_list.end();) {
        std::shared_ptr<logic::Obj> shown = (*it)->obj().lock();
        // Without the null test a null obj would match the renderers whose own object is gone, as
        // both sides would be null.
        if (obj && shown.get() == obj) {
            kept = shown;
            it = m_list.erase(it);
        } else {
            ++it;
        }
    }
    return kept;
}

void DesktopRenderers::update(float dt)
{
    std::int32_t open_plane = -1, open_level = 0;
    if (std::shared_ptr<logic::DynamicObj> opened = m_host.renderers_game().dyn_obj_in_separate_window())
        if (auto renderer = find(*opened)) {
            // A step of no time, so that the plane and level read next are current before the
            // others are compared with them. No walk is running yet, so a renderer added from this
            // call goes straight into the list.
            renderer->update(0.0f);
            open_plane = renderer->get_plane();
            open_level = renderer->get_level();
        }
    m_updating = true;
    for (auto it = m_list.begin(); it != m_list.end();) {
        scene::BasicGameRenderer& renderer = **it;
        if (renderer.expired()) {
            it = m_list.erase(it);
            continue;
        }
        renderer.update(dt);
        // Tested again because the step itself may end the renderer; it then leaves in this same
        // frame.
        if (renderer.expired()) {
            it = m_list.erase(it);
            continue;
        }
        // The lift follows the step, since a plane set during the step would otherwise replace the
        // foreground one.
        if (open_plane >= 0 && scene::lifted_with_opened_obj(open_plane, open_level, renderer.plane, renderer.level))
            renderer.set_plane(scene::foreground_plane);
        ++it;
    }
    m_updating = false;
    // The newcomers get their first step in the next update: if one of three renderers adds a
    // fourth, this pass steps three and ends with four.
    for (auto& added : m_added_in_update)
        m_list.push_back(std::move(added));
    m_added_in_update.clear();
}

void DesktopRenderers::drop_expired()
{
    // update drops them itself, and a renderer's update may be adding others.
    if (m_updating)
        return;
    // The dropped renderers die only once the list is whole again: a renderer's end may
    // reach back into the desktop (a person's gives the level its pause back).
    List dropped;
    for (auto it = m_list.begin(); it != m_list.end();) {
        if ((*it)->expired()) {
            dropped.push_back(std::move(*it));
            it = m_list.erase(it);
        } else {
            ++it;
        }
    }
    dropped.clear();
}

void DesktopRenderers::draw(fw::Graphics& graphics)
{
    m_front.clear();
    m_over_hud.clear();
    const logic::Game& game = m_host.renderers_game();
    const bool paused = game.paused();
    std::vector<scene::DrawEntry> entries;
    entries.reserve(m_list.size());
    for (const auto& renderer : m_list) {
        if (paused && !renderer->visible_while_paused())
            continue;
        if (!m_host.plane_drawn(renderer->plane))
            continue;
        soft_check(!renderer->expired(), "!renderer->expired()");
        entries.push_back({renderer->plane, renderer->level, renderer.get()});
    }
    order_for_drawing(entries);
    std::shared_ptr<logic::DynamicObj> opened = game.dyn_obj_in_separate_window();
    static engine::ConfigValueReadOnly<int> veil_alpha("draw/@dyn_obj_in_separate_window__dark_alpha", 150);
    // Counted in the sorted entries. With five entries and position 3, the lighting goes between
    // entries 2 and 3; with position 5 no entry matches, and it is drawn after the loop instead.
    const std::size_t lighting_at = lighting_position(entries);
    const scene::DrawEntry* lighting_before = lighting_at < entries.size() ? &entries[lighting_at] : nullptr;
    for (const scene::DrawEntry& entry : entries) {
        auto* renderer = static_cast<scene::BasicGameRenderer*>(entry.renderer);
        if (&entry == lighting_before)
            m_host.draw_lighting(graphics);
        // The veil goes on just before the opened object, darkening what is already painted,
        // lighting included, and leaving the object itself bright.
        if (opened && renderer->obj().lock() == opened) {
            const fw::Color kept = graphics.GetColor();
            const math::Point2<int> size = m_host.desktop_size();
            graphics.SetColor(fw::Color(0, 0, 0, std::clamp(veil_alpha.get(), 0, 255)));
            graphics.FillRect(0, 0, size.x, size.y);
            graphics.SetColor(kept);
        }
        // An entry carries a raw pointer, so for a late one its shared pointer is looked up in the
        // list again to make the weak one.
        const scene::DrawList list = draw_list_of(entry);
        if (list == scene::DrawList::scene) {
            // Lives to the end of this block, so it spans both the shadow and the body.
            const WindowClip in_its_window(graphics, game, *renderer);
            renderer->draw_shadow(graphics);
            renderer->draw(graphics);
            continue;
        }
        // The late lists hold only this frame's renderers, by weak pointer.
        for (const auto& shared : m_list)
            if (shared.get() == renderer) {
                (list == scene::DrawList::late_a ? m_front : m_over_hud).push_back(shared);
                break;
            }
    }
    if (!lighting_before)
        m_host.draw_lighting(graphics);
}

void DesktopRenderers::draw_front_list(fw::Graphics& graphics) const { draw_late_list(graphics, m_front); }
void DesktopRenderers::draw_over_hud_list(fw::Graphics& graphics) const { draw_late_list(graphics, m_over_hud); }

std::vector<std::shared_ptr<scene::GhostRenderer>> DesktopRenderers::living_ghosts() const
{
    std::vector<std::shared_ptr<scene::GhostRenderer>> ghosts;
    for (const auto& renderer : m_list)
        if (auto ghost = std::dynamic_pointer_cast<scene::GhostRenderer>(renderer); ghost && !ghost->expired())
            ghosts.push_back(std::move(ghost));
    return ghosts;
}

} // namespace korvo::game::level
