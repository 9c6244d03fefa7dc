/*
 * Loads a level's pictures and state animations and draws them under a fade that also decides when
 * the button takes input. The constructor loads the art once; set_available picks the direction of
 * the fade, update moves alpha that way and draw applies it to picture and animation alike. Hover
 * and press set their flags only at full alpha, and shown_state turns the flags into the state
 * whose animation is drawn and hit tested. Drawing a picture also sets the control's size, so the
 * clickable rectangle depends on what was last drawn.
 */
#include "game/menu/level_button.h"

#include "data_access/config.h"
#include "engine/a3d/animation_render.h"
#include "engine/gui/skin.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/images_cache.h"
#include "game/gui/pixel_visibility.h"
#include "imaging/images/image.h"
#include "k/log.h"

#include <algorithm>
#include <set>

namespace korvo::game::menu {
namespace {

engine::ConfigValueReadOnly<bool> cfg_debug_out("debug/@debug_out", false);
engine::ConfigValueReadOnly<bool> cfg_draw_control_rect("debug/@draw_control_rect", false);

// The art names already reported missing: a map of many levels sharing one missing
// picture says so once.
std::set<std::string>& reported_normal()
{
    static std::set<std::string> names;
    return names;
}
std::set<std::string>& reported_active()
{
    static std::set<std::string> names;
    return names;
}

void report_missing_once(std::set<std::string>& reported, const std::string& name)
{
    // The second part of insert's result is true only for a name not yet in the set, so a repeated
    // name stays silent.
    if (reported.insert(name).second)
        soft_check_failed("Could find neither image nor animation: ", name);
}

std::shared_ptr<engine::a3d::AnimationRender> load_a3d_render(gui::ImagesCache& images, const std::string& path)
{
    // A null render stands for a state without an animation; load_look tests for it to choose its
    // fallbacks.
    auto animation = images.load_a3d(path, lib::no_check);
    if (!animation)
        return nullptr;
    auto render = std::make_shared<engine::a3d::AnimationRender>();
    render->set_animation(std::move(animation));
    return render;
}

math::Point2F as_float(const math::Point2I& p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

} // namespace

std::string level_button_state_name(int state)
{
    if (state == 4)
        soft_check_failed("false");
    return engine::BasicButton::state_name(state);
}

LevelButton::LevelButton(engine::Control* parent, const std::string& skin_path, std::string button_id,
                         std::uint32_t button_key, gui::ImagesCache* images)
    : engine::BasicButton(parent, skin_path, "lang_property_manager_id"), m_button_id(std::move(button_id)),
      m_button_key(button_key)
{
    // This cache ends with the constructor; the art lives on through the shared pointers that
    // load_look stores in the members.
    gui::ImagesCache own;
    load_look(images ? *images : own);
    set_sound(sound_pattern);
}

LevelButton::~LevelButton() = default;

void LevelButton::forget_reported_for_tests()
{
    reported_normal().clear();
    reported_active().clear();
}

void LevelButton::load_look(gui::ImagesCache& images)
{
    const engine::Skin* skin = engine::skin();
    const std::string& node = skin_path();
    if (!skin || !skin->value_exist(node, "image"))
        soft_check_failed("skin().value_exist(skin_path, \"image\")");
    const std::string name = skin ? skin->string(node, "image", "") : std::string();
    const std::string base = art_folder + name;

    m_normal = images.load_image(base + "-normal", lib::no_check);
    m_hover = images.load_image(base + "-normal-active", lib::no_check);
    // Noted before the fallback, since afterwards a filled m_hover no longer tells whether the
    // level has a hover picture of its own. The report at the end depends on it.
    const bool own_hover_image = m_hover != nullptr;
    if (!m_hover)
        m_hover = m_normal;

    for (int state = 0; state < 4; ++state)
        m_renders[state] = load_a3d_render(images, base + "-" + engine::BasicButton::state_name(state) + ".a3d");

    // Levels without animations of their own share the map's common one, beside the
    // picture's middle.
    const std::string shared = std::string(art_folder) + "additional-animation";
    // Read once at load: the animations are placed from this point, and no other method here moves
    // them afterwards.
    const math::Point2F at = as_float(position());
    // The assignment inside the test keeps the common animation only where it loads. For a picture
    // 80 wide at x 200 it is placed at x 240, level with the picture's top.
    if (!m_renders[state_normal])
        if ((m_renders[state_normal] = load_a3d_render(images, shared + "-normal.a3d")) && m_normal)
            m_renders[state_normal]->set_position(at.x + m_normal->GetWidth() / 2, at.y);
    if (!m_renders[state_active])
        if ((m_renders[state_active] = load_a3d_render(images, shared + "-active.a3d")) && m_hover)
            m_renders[state_active]->set_position(at.x + m_hover->GetWidth() / 2, at.y);
    // The pointer is shared, not the render copied, so a position set below for one of the two
    // states holds for the other too.
    if (m_renders[state_normal] && !m_renders[state_selected])
        m_renders[state_selected] = m_renders[state_active] ? m_renders[state_active] : m_renders[state_normal];

    // Runs after the fallbacks, so a position from the skin replaces the placing by the picture's
    // middle. It counts from the button: 10; -5 for a button at 200; 100 gives 210; 95.
    for (int state = 0; state < 4; ++state) {
        const std::string offset_node = node + "/" + engine::BasicButton::state_name(state) + "/animation_3d";
        if (m_renders[state] && skin && skin->value_exist(offset_node, "position")) {
            const math::Point2I offset = skin->position(offset_node);
            m_renders[state]->set_position(at.x + static_cast<float>(offset.x), at.y + static_cast<float>(offset.y));
        }
    }

    // A look is missing only when neither a picture nor an animation, its own or the common one,
    // was found for it.
    if (!m_normal && !m_renders[state_normal])
        report_missing_once(reported_normal(), base + "-normal");
    if (!own_hover_image && !m_renders[state_active])
        report_missing_once(reported_active(), base + "-normal-active");
}

const std::shared_ptr<engine::a3d::AnimationRender>& LevelButton::state_render(int state) const
{
    // The result is a reference, so the empty pointer for an index out of range has to outlive the
    // call.
    static const std::shared_ptr<engine::a3d::AnimationRender> none;
    return state >= 0 && state < 4 ? m_renders[static_cast<std::size_t>(state)] : none;
}

void LevelButton::set_available(bool available)
{
    if (available == m_available)
        return;
    m_available = available;
    mark_dirty();
}

// The exact comparison works because update clamps the fade to precisely 255.
bool LevelButton::fully_shown() const { return m_available && m_alpha == 255.f; }

void LevelButton::update(float seconds)
{
    // A step of 0.25 seconds adds 63.75, so the fade takes one second either way whatever the
    // step. The clamps end it on exactly 255 or 0, the values that fully_shown and draw compare
    // with.
    m_alpha = m_available ? std::min(255.f, m_alpha + 255.f * seconds) : std::max(0.f, m_alpha - 255.f * seconds);
    // A render that two states share is advanced once.
    std::set<engine::a3d::AnimationRender*> advanced;
    for (const auto& render : m_renders)
        if (render && advanced.insert(render.get()).second)
            render->update(seconds);
}

void LevelButton::draw(fw::Graphics& graphics)
{
    const int alpha = static_cast<int>(m_alpha);
    const math::Point2I at = absolute_position();
    bool image_drawn = false;
    if (m_alpha != 0.f) {
        const std::shared_ptr<fw::Image>& image = m_lit ? m_hover : m_normal;
        if (image) {
            // The control takes the size of the picture being drawn, so the rectangle can change
            // between the normal and the hover picture.
            set_dimensions({image->GetWidth(), image->GetHeight()});
            gui::draw_image_at(graphics, image.get(), at, alpha);
            image_drawn = true;
        }
    }
    const std::shared_ptr<engine::a3d::AnimationRender>& render = state_render(shown_state());
    if (render && m_alpha != 0.f) {
        if (dimensions().x < 1 || dimensions().y < 1)
            soft_check_failed("Для LevelButton с button_id = ", m_button_id, " в state = ",
                              level_button_state_name(shown_state()),
                              " dimensions == 0\nСейчас не поддерживаются состояния только из а3д, возможно в этом "
                              "проблема");
        render->set_color(fw::Color(255, 255, 255, alpha));
        render->render(graphics);
    }
    const gui::ColorKept kept(graphics);
    // An animation for the shown state rules the placeholder out even while alpha is 0. The size
    // is set along with the drawing, so that the square can also be hovered and clicked.
    if (cfg_debug_out.get() && !image_drawn && !render && m_available) {
        // A placeholder where the art is missing, so that the level can still be found.
        set_dimensions({50, 50});
        graphics.SetColor(m_lit ? fw::Color(255, 0, 0) : fw::Color(0, 255, 0));
        graphics.DrawRect(at.x, at.y, 50, 50);
    }
    if (cfg_draw_control_rect.get()) {
        graphics.SetColor(fw::Color(255, 0, 0));
        graphics.DrawRect(at.x, at.y, dimensions().x, dimensions().y);
    }
}

bool LevelButton::is_point_inside(const korvo::math::Point2<int>& p)
{
    // The rectangle comes first, so the pixels are looked up only for points outside it. They are
    // those of the state shown now, so the area may change with hover and press.
    if (engine::BasicButton::is_point_inside(p))
        return true;
    const std::shared_ptr<engine::a3d::AnimationRender>& render = state_render(shown_state());
    return render && gui::pixel_visibility(*render, as_float(p)) != 0;
}

int LevelButton::shown_state() const
{
    // The order of the tests is their priority: disabled hides a press, and a press hides the
    // hover.
    if (!is_enabled())
        return state_disabled;
    if (m_held)
        return state_selected;
    return m_lit ? state_active : state_normal;
}

void LevelButton::on_pressed()
{
    // A press during the fade leaves no trace: m_held stays false, so the click that follows it
    // starts nothing.
    if (!fully_shown())
        return;
    m_held = true;
    engine::BasicButton::on_pressed();
}

void LevelButton::on_unpressed()
{
    // Cleared even when the level is no longer available, or the button would stay in its selected
    // state. on_click needs this flag, so a click has to arrive before the release.
    m_held = false;
    if (m_available)
        engine::BasicButton::on_unpressed();
}

void LevelButton::on_click()
{
    // Only a press the button took starts its level.
    if (m_held)
        engine::BasicButton::on_click();
}

void LevelButton::on_activated()
{
    // A hover that begins during the fade is not remembered; the button lights at the next
    // activation after alpha reaches 255.
    if (fully_shown()) {
        m_lit = true;
        engine::BasicButton::on_activated();
    }
    mark_dirty();
}

void LevelButton::on_deactivated()
{
    // Cleared whatever the availability, so a level withdrawn under the cursor does not stay lit.
    m_lit = false;
    if (m_available)
        engine::BasicButton::on_deactivated();
    mark_dirty();
}

} // namespace korvo::game::menu
