// What a spent tip shows on the level's desktop: the loupe over a small target, the
// repeated star bursts round a larger one.
#include "game/level/game_desktop.h"

#include "game/gui/cursor_manager.h"
#include "game/logic/objects/material_obj.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/stars/tip_loupe.h"
#include "game/scene/stars/tip_stars.h"
#include "game/shell/game_screen_system.h"

namespace korvo::game::gui {
namespace {

// The loupe's view of the desktop. The desktop owns it and the loupes hold it weakly, so
// a loupe that outlives the desktop's last members touches nothing of it.
class DesktopLoupeHost : public TipLoupeHost {
public:
    explicit DesktopLoupeHost(GameDesktop& desktop) : m_desktop(desktop) {}

    // The renderers only: the fragment is a piece of the scene in scene coordinates,
    // whatever the view's pan and zoom.
    void draw_scene(fw::Graphics& g) override { m_desktop.draw_renderers(g); }
    bool enable_click_on_objs() const override { return m_desktop.enable_click_on_objs(); }
    void set_enable_click_on_objs(bool enable) override { m_desktop.set_enable_click_on_objs(enable); }
    CursorManager* cursor_manager() const override
    {
        ScreenSystem* system = screen_system();
        return system ? &system->cursor_manager() : nullptr;
    }

private:
    GameDesktop& m_desktop;
};

// One burst of a tip's stars round the object that renderer draws, by the contour
// parameter of its current position.
std::shared_ptr<BasicGameRenderer> tip_stars_burst(GameInterface& desktop, ObjRenderer& target, std::int32_t)
{
    const std::shared_ptr<logic::MaterialObj> obj = target.material_obj().lock();
    if (!obj)
        return nullptr;
    auto shared = std::dynamic_pointer_cast<ObjRenderer>(desktop.find_renderer(*obj));
    if (shared.get() != &target)
        return nullptr; // not (or no longer) in the desktop's list: nothing to follow
    return create_tip_stars_for_obj(desktop, shared, obj->position().image_box.alpha_factor);
}

} // namespace

void install_tip_effects() { ObjRenderer::set_tip_stars_factory(tip_stars_burst); }

void GameDesktop::show_tip_on_obj(const std::shared_ptr<ObjRenderer>& renderer)
{
    if (!renderer)
        return;
    if (!tip_target_box_usable(*renderer)) {
        renderer->start_tip();
        return;
    }
    if (!m_tip_loupe_host)
        m_tip_loupe_host = std::make_shared<DesktopLoupeHost>(*this);
    add_renderer(TipLoupeRenderer::create(*this, m_tip_loupe_host, renderer));
}

} // namespace korvo::game::gui
