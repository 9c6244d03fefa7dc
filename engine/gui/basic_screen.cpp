// The basic screen and its root control.
#include "engine/gui/basic_screen.h"

#include "framework/app_base.h"
#include "framework/widget.h"
#include "framework/widget_manager.h"
#include "k/exception.h"
#include "k/profiler.h"
#include "engine/app.h"
#include "engine/gui/engine_screen_system.h"
#include "engine/gui/loading_screen.h"
#include "engine/gui/screen_effect.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/skin.h"
#include "resources/group_resource_manager.h"

#include <utility>

namespace korvo::engine {

// The two effect pointers are non-null from the start of an effect until end_effect clears them,
// and nothing here deletes the effects. effect_control is what they run on in place of the
// control, which is invisible meanwhile. needed_groups is filled again by each init.
struct BasicScreen::Impl {
    std::string skin_path;
    std::string resource_group;
    std::set<std::string> needed_groups;
    std::unique_ptr<ScreenControl> control;
    ScreenEffect* show_effect = nullptr;
    ScreenEffect* hide_effect = nullptr;
    ScreenEffectControl effect_control;
    // The set-up runs with its resources taken as loaded: no loading screen of its own.
    bool init_loaded = false;
};

BasicScreen::BasicScreen(const std::string& skin_path) : m(std::make_unique<Impl>())
{
    m->skin_path = skin_path;
    m->control = std::make_unique<ScreenControl>(skin_path, this);
    m->control->set_position(-screen_view_offset());
    m->effect_control.set_position(-screen_view_offset());
    const auto design = screen_design_size();
    m->effect_control.set_dimensions({design.x, design.y});
    // Nothing of the screen runs, draws or takes input before it is first shown.
    m->control->widget()->set_flags_mod({0, fw::all_widget_flags});
}

BasicScreen::~BasicScreen()
{
    korvo::ProfileScope profile("BasicScreen_Impl_::~BasicScreen_Impl_()");
    // The control goes first, while the rest of the screen it points back to still exists; from
    // here on control() throws.
    m->control.reset();
}

ScreenControl& BasicScreen::control() const
{
    if (!m->control)
        korvo::throw_runtime_error(korvo::SourceLocation{__FILE__, __LINE__, "korvo::engine::BasicScreen::control"},
                                   "There is no control installed.");
    return *m->control;
}

const std::string& BasicScreen::screen_skin_path() const { return m->skin_path; }

korvo::math::Point2<int> BasicScreen::control_size() const
{
    const auto size = control().dimensions();
    return {size.x, size.y};
}

const std::string& BasicScreen::resource_group() const { return m->resource_group; }

void BasicScreen::set_resource_group(const std::string& name)
{
    resources::GroupResourceManager* groups = grm();
    // The group stack must match m->resource_group while the screen is in the system, because
    // on_pop pops once if the name is not empty. So the old group is popped before the name
    // changes: going from "a" to "" pops here, and on_pop then does nothing.
    if (is_in_system() && !m->resource_group.empty() && groups)
        groups->pop_group();
    m->resource_group = name;
    if (is_in_system() && !name.empty() && groups)
        groups->push_group(name);
}

ScreenSystem* BasicScreen::screen_system() const
{
    // Null outside a system and for a system of another type; callers check for it.
    return dynamic_cast<ScreenSystem*>(korvo::screens::Screen::screen_system());
}

void BasicScreen::run_effect(ScreenEffect* effect, bool hide_first)
{
    if (ScreenSystem* system = screen_system())
        system->widget_manager().AddWidget(m->effect_control.widget());
    m->effect_control.set_effect(effect);
    effect->set_control(&m->effect_control);
    // In a hide the control is already invisible when the effect starts; in a show it is still
    // visible during start and is hidden afterwards. Either way it is invisible while the effect
    // runs.
    if (hide_first)
        control().set_visible(false);
    effect->start();
    effect->set_active(true);
    if (!hide_first)
        control().set_visible(false);
}

void BasicScreen::end_effect(ScreenEffect*& effect)
{
    // Cleared before finish is called, so whatever that call leads to finds no running effect here
    // and cannot end it twice. The effect passed in must not be null.
    ScreenEffect* ending = std::exchange(effect, nullptr);
    if (ScreenSystem* system = screen_system())
        system->widget_manager().RemoveWidget(m->effect_control.widget());
    m->effect_control.set_effect(nullptr);
    ending->set_active(false);
    ending->finish();
}

void BasicScreen::start_show()
{
    if (ScreenEffect* effect = create_show_effect()) {
        m->show_effect = effect;
        run_effect(effect, false);
    }
}

void BasicScreen::start_hide(bool pop_without_effect)
{
    // With an effect the pop waits for on_calculate, whatever the flag says; without one the flag
    // alone decides whether the screen closes now.
    if (ScreenEffect* effect = create_hide_effect()) {
        m->hide_effect = effect;
        run_effect(effect, true);
    } else if (pop_without_effect) {
        close();
    }
}

void BasicScreen::on_shown()
{
    control().widget()->set_flags_mod({fw::all_widget_flags, 0});
    if (resources::GroupResourceManager* groups = grm())
        for (const auto& name : m->needed_groups)
            if (auto group = groups->find_group(name))
                group->resume_timer();
}

void BasicScreen::on_hidden()
{
    // A screen hidden while its show effect runs ends the effect without its hook.
    if (m->show_effect) {
        end_effect(m->show_effect);
        control().set_visible(true);
    }
    // A screen under a plain screen neither updates nor draws nor takes input.
    control().widget()->set_flags_mod({0, fw::all_widget_flags});
}

void BasicScreen::on_calculate()
{
    if (m->show_effect && !m->show_effect->is_running()) {
        end_effect(m->show_effect);
        control().set_visible(true);
        on_show_effect_finished();
    }
    if (m->hide_effect && !m->hide_effect->is_running()) {
        end_effect(m->hide_effect);
        on_hide_effect_finished();
        // run_effect has hidden the control already; this covers a hook that showed it again. The
        // pop comes last, and nothing of this screen is used after it.
        control().set_visible(false);
        if (korvo::screens::ScreenSystem* system = korvo::screens::Screen::screen_system())
            system->pop_top();
    }
}

std::shared_ptr<GrmLoadingScreen> BasicScreen::create_loading_screen() { return std::make_shared<GrmLoadingScreen>(); }

void BasicScreen::show_control(bool show) { control().set_visible(show); }

void BasicScreen::block_mouse(bool block)
{
    // Moves the mouse flag from one mask to the other so that it is not in both, and leaves the
    // other flags as they are. on_shown and on_hidden replace both masks, so a block does not
    // outlast them.
    fw::FlagsMod mod = control().widget()->flags_mod();
    if (block) {
        mod.add &= ~fw::widget_flag_mouse;
        mod.remove |= fw::widget_flag_mouse;
    } else {
        mod.add |= fw::widget_flag_mouse;
        mod.remove &= ~fw::widget_flag_mouse;
    }
    control().widget()->set_flags_mod(mod);
    control().mark_dirty();
}

void BasicScreen::place_control()
{
    const auto offset = screen_view_offset();
    if (lets_lower_run()) {
        const auto design = screen_design_size();
        const auto size = control().dimensions();
        // With a design of 1024 × 768, a control of 400 × 300 and no offset, the place is 512 -
        // 200 = 312 and 384 - 150 = 234.
        control().set_position({design.x / 2 - size.x / 2 - offset.x, design.y / 2 - size.y / 2 - offset.y});
    } else {
        control().set_position(-offset);
    }
}

void BasicScreen::on_resources_ready() { control().start(); }

void BasicScreen::resource_groups(std::set<std::string>& groups)
{
    if (!m->resource_group.empty())
        groups.insert(m->resource_group);
}

void BasicScreen::init()
{
    m->needed_groups.clear();
    resource_groups(m->needed_groups);
    // The control starts only after the loading screen reports ready; without needed groups, a
    // loading screen or a system it starts at once. The callback holds a bare this, so the screen
    // has to outlive the loading.
    if (!m->needed_groups.empty() && !m->init_loaded)
        if (auto loading = create_loading_screen(); loading && is_in_system()) {
            loading->set_groups(m->needed_groups);
            loading->set_ready_callback([this] { on_resources_ready(); });
            korvo::screens::Screen::screen_system()->push(loading);
            return;
        }
    on_resources_ready();
}

void BasicScreen::init_once_loaded()
{
    m->init_loaded = true;
    init_once();
    m->init_loaded = false;
}

void BasicScreen::uninit() { control().stop(); }

void BasicScreen::on_push()
{
    if (!m->resource_group.empty())
        if (resources::GroupResourceManager* groups = grm())
            groups->push_group(m->resource_group);
}

void BasicScreen::on_pop()
{
    if (!m->resource_group.empty())
        if (resources::GroupResourceManager* groups = grm())
            groups->pop_group();
}

void BasicScreen::on_activated()
{
    if (ScreenSystem* system = screen_system())
        system->set_cursor_number(0);
    control().set_centered(lets_lower_run());
    // A screen that does not let lower ones run keeps the position it has.
    if (lets_lower_run())
        place_control();
}

} // namespace korvo::engine
