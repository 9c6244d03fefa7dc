/*
 * Shows a person while it stands in the level and passes the player's answer on to the logic.
 * update() watches the person's state: it opens the tooltip, which pauses the game, when the
 * person stands, and takes it down when the person goes out. The pause is given back by
 * release_pause(), called from the button's answer and from the destructor. The person is held
 * weakly, so draw() and update() ask expired() before they read it.
 */
#include "game/scene/persons/person_renderer.h"

#include "data_access/config.h"
#include "engine/gui/control.h"
#include "engine/gui/skin.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/tooltips.h"
#include "game/logic/game/game.h"
#include "game/logic/persons/person.h"
#include "game/scene/game_interface.h"
#include "k/log.h"

#include <cmath>

namespace korvo::game::scene {

namespace {

engine::ConfigValueReadOnly<int> cfg_dark_alpha("draw/@dyn_obj_in_separate_window__dark_alpha", 150);
const char* const tooltip_skin_path = "menu/game/persons/tooltip";
constexpr int tooltip_offset = 20;

math::Dimensions2<int> window_size(const engine::Control& control)
{
    const engine::Control* top = &control;
    while (top->parent())
        top = top->parent();
    return top->dimensions();
}

} // namespace

int PersonRenderer::dark_alpha() { return cfg_dark_alpha.get(); }

PersonRenderer::PersonRenderer(GameInterface& desktop, engine::Control& control, std::weak_ptr<logic::Person> person)
    : BasicGameRenderer(desktop, -1, levels_drawing::person), m_control(&control), m_person(std::move(person))
{
    const std::shared_ptr<logic::Person> shown = m_person.lock();
    if (!soft_check(bool(shown), "!person.expired()"))
        return;
    // Leaves before the load, so that the lack of a picture is not reported for such a person;
    // expired() is true for it from the start.
    if (!shown->params().dialog_before_task_id.empty())
        return;
    if (const engine::Skin* skin = engine::skin())
        m_image = skin->get_image(shown->params().image_path);
    soft_check(bool(m_image), "m_image");
}

PersonRenderer::~PersonRenderer()
{
    if (m_tooltip)
        m_tooltip->detach();
    release_pause();
}

const logic::Person& PersonRenderer::person() const
{
    // Kept for the rest of the program, never destroyed (as the objects' pools it uses).
    static const logic::Person* const gone = new logic::Person;
    const std::shared_ptr<logic::Person> shown = m_person.lock();
    // draw() and update() ask expired() first; the default person answers a call made without that
    // check, so the reference is always valid.
    if (!soft_check(bool(shown), "!m_person.expired()"))
        return *gone;
    // The level owns the person; it outlives this call.
    return *shown;
}

bool PersonRenderer::expired() const
{
    const std::shared_ptr<logic::Person> shown = m_person.lock();
    if (!shown || shown->state() == logic::Person::away || !shown->params().dialog_before_task_id.empty())
        return true;
    // The level lets go of a removed object only at its next update, which never comes
    // while this renderer's tooltip holds the pause.
    const logic::Game* game = desktop().game();
    return game && game->is_removed(*shown);
}

void PersonRenderer::draw(fw::Graphics& g)
{
    if (!m_image || expired())
        return;
    const logic::Person& shown = person();
    // The dark layer goes down before the picture, so the person itself stays at full brightness.
    if (shown.state() == logic::Person::standing) {
        const math::Dimensions2<int> size = m_control->dimensions();
        gui::darken_rect(g, math::RectI{0, 0, size.x, size.y}, dark_alpha());
    }
    g.DrawImage(m_image.get(), shown.position().x, shown.position().y);
}

void PersonRenderer::update(float /*dt*/)
{
    if (expired())
        return;
    const logic::Person& shown = person();
    // Detached and also reset, so that a person who stands again gets a new tooltip.
    if (shown.state() == logic::Person::going_out && m_tooltip) {
        m_tooltip->detach();
        m_tooltip.reset();
    }
    if (shown.state() == logic::Person::standing && !m_tooltip)
        show_tooltip(shown);
}

void PersonRenderer::show_tooltip(const logic::Person& shown)
{
    m_tooltip = std::make_shared<gui::Tooltip_Text_Button>(tooltip_skin_path);
    m_tooltip->set_notify([this] { on_tooltip_answered(); });
    // The parent is handed a raw pointer while m_tooltip keeps the ownership, so the tooltip is
    // detached before the pointer is let go.
    m_control->add_child(m_tooltip.get());
    std::string key = shown.params().lang_xml_path;
    if (shown.is_task_finished())
        key += "/complete_task";
    if (const engine::Skin* skin = engine::skin())
        m_tooltip->set_text(skin->text(key));
    // The text is set by now, as the height tested below follows from it. In a window of 800 by
    // 600 a tooltip 301 high is laid out again 533 wide, since 602 exceeds 600.
    const math::Dimensions2<int> window = window_size(*m_control);
    // A person's long speech is laid out wider (two thirds of the window) rather than
    // taller before it is placed.
    if (2 * m_tooltip->dimensions().y > window.y)
        m_tooltip->set_text_width(2 * window.x / 3);
    const int x = static_cast<int>(shown.position().x) + shown.params().tooltip_position.x;
    const int y = static_cast<int>(shown.position().y) + shown.params().tooltip_position.y;
    place_in_box(*m_tooltip, x, y, tooltip_offset, math::RectI{0, 0, window.x, window.y});
    if (logic::Game* game = desktop().game()) {
        game->pause();
        // Set only when a pause was really asked for, so release_pause() does not resume a game
        // this renderer never stopped.
        m_holds_pause = true;
    }
}

void PersonRenderer::on_tooltip_answered()
{
    // The pointer is kept after the detach: update() opens a tooltip only when there is none, so
    // the answered one does not come back while the person still stands.
    if (m_tooltip)
        m_tooltip->detach();
    if (const std::shared_ptr<logic::Person> shown = m_person.lock())
        shown->on_click();
    release_pause();
}

void PersonRenderer::release_pause()
{
    if (!m_holds_pause)
        return;
    // Cleared before the game is touched, so the destructor that follows an answer does not resume
    // a second time.
    m_holds_pause = false;
    logic::Game* game = desktop().game();
    // A level reset meanwhile has already let go of every pause.
    if (game && game->paused())
        game->resume();
}

} // namespace korvo::game::scene
