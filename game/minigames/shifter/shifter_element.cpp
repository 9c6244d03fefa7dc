/*
 * Gives one element of the board its looks: loads a drawer per look from the settings' image
 * directory, moves between looks over time, and draws the element at one or more positions. The
 * state number doubles as the index of the drawer to show, so changing state restarts that drawer.
 * Each update advances the drawers first and then decides on state changes, while drawing reads
 * the state, the hint flag and two skin flags to choose between one look and two layered ones.
 * Where it is drawn comes either from a board place or from a slot of a moving line, which may
 * need cyclic copies.
 */
#include "game/minigames/shifter/shifter_element.h"

#include "data_access/config.h"
#include "engine/gui/skin.h"
#include "framework/graphics.h"
#include "game/minigames/shifter/shifter.h"
#include "k/log.h"
#include "k/random.h"

namespace korvo::shifter {

namespace {

constexpr const char* element_skin_node = "menu/MiniGames/Shifter/Element";
constexpr const char* normal1_sound = "data//sound//game//shifter//normal1";
constexpr const char* active_sound = "data//sound//game//shifter//active";
// The board rectangle grown by this on every side decides which copies are drawn at all.
constexpr float visibility_margin = 5;

const engine::ConfigValueReadOnly<bool>& draw_element_rect()
{
    static engine::ConfigValueReadOnly<bool> value("debug/@draw_shifter_element_rect", false);
    return value;
}

// Read every time, so that a skin changed while the game runs is followed.
bool skin_flag(const char* attribute)
{
    // With no skin loaded or the attribute absent the answer is false, so a look then replaces
    // normal0 instead of being layered on it.
    const engine::Skin* skin = engine::common_skin();
    return skin && skin->value_exist(element_skin_node, attribute) &&
           skin->boolean(element_skin_node, attribute, false);
}
bool normal1_over_normal0() { return skin_flag("draw_state_normal1_as_old"); }
bool hint_over_normal0() { return skin_flag("draw_state_hint_as_old"); }

} // namespace

ShifterElement::ShifterElement(Shifter& game, const math::Vector2I& place, int kind) : m_game(game)
{
    start(kind);
    set_board_place(place);
}

ShifterElement::ShifterElement(Shifter& game, ShifterLine& line, int slot, int kind) : m_game(game)
{
    start(kind);
    set_line_slot(line, slot);
}

void ShifterElement::start(int kind)
{
    // The kind has to be set before load_drawers, which builds the image paths and finds the look
    // settings from it.
    m_kind = kind;
    m_state = state_normal0;
    m_active = m_hinted = false;
    draw_new_idle_wait();
    load_drawers();
}

const ShifterStateSettings& ShifterElement::look_settings(int look) const
{
    // Static because a reference is returned: a kind outside the settings' list gets default
    // settings that outlive the call.
    static const ShifterStateSettings none;
    const auto& kinds = m_game.settings().elements;
    if (m_kind < 0 || std::size_t(m_kind) >= kinds.size())
        return none;
    return kinds[std::size_t(m_kind)].states[std::size_t(look)];
}

void ShifterElement::draw_new_idle_wait()
{
    const math::Vector2F interval = m_game.settings().normal1_time_interval;
    // A uniform pick between the two ends of the interval: with x = 2 and y = 6, a random value at
    // half its range gives a wait of 4.
    m_idle_wait = interval.x + (interval.y - interval.x) * (float(korvo::rand()) / float(Random::max));
}

void ShifterElement::load_drawers()
{
    const ShifterSettings& settings = m_game.settings();
    const std::string id =
        m_kind >= 0 && std::size_t(m_kind) < settings.elements.size() ? settings.elements[std::size_t(m_kind)].id : "";
    for (int look = 0; look < look_count; ++look) {
        game::gui::UniversalDrawer& drawer = m_drawers[std::size_t(look)];
        const std::string path = settings.cells_images_dir + "/" + id + "_" + shifter_look_name(look);
        if (!drawer.load(path, &m_game.images_cache(), false)) {
            // A look that fails to load is reported and skipped, so the element still exists with
            // its remaining looks.
            soft_check_failed("data not loaded by path = ", path);
            continue;
        }
        const ShifterStateSettings& state = look_settings(look);
        // With both values zero the drawer keeps the parameters it was loaded with; one nonzero
        // value is enough to override both.
        if (state.rows_in_animation != 0 || state.animation_time != 0)
            drawer.set_animation_params({state.animation_time, int(state.rows_in_animation), false});
    }
    m_state = state_normal0;
    restart(look_normal0);
}

void ShifterElement::restart(int look)
{
    game::gui::UniversalDrawer& drawer = m_drawers[std::size_t(look)];
    drawer.set_time(0);
    drawer.play();
}

void ShifterElement::set_board_place(const math::Vector2I& place)
{
    // m_line keeps its old address here, so m_in_line must be tested before the pointer is used.
    m_in_line = false;
    m_place = place;
}

void ShifterElement::set_line_slot(ShifterLine& line, int slot)
{
    m_in_line = true;
    // A bare address with no ownership: the line has to live for as long as the element is in it.
    m_line = &line;
    m_slot = slot;
}

void ShifterElement::set_state(int state)
{
    // There is no test for an unchanged state, so setting the same one again rewinds its look and
    // repeats its sound.
    m_state = state;
    restart(state);
    if (state == state_normal1)
        m_game.play_sound(normal1_sound, false);
    else if (state == state_active)
        m_game.play_sound(active_sound, false);
}

bool ShifterElement::disappeared() const
{
    if (m_state != state_disappear)
        return false;
    // A look that cannot come to an end (missing, or a still image) would hold the board
    // for ever; it counts as played at once.
    const game::gui::UniversalDrawer& drawer = m_drawers[look_disappear];
    if (drawer.empty() || (!drawer.spot() && !drawer.animation()))
        return true;
    return !drawer.is_playing();
}

void ShifterElement::update(float dt)
{
    game::gui::UniversalDrawer& current = m_drawers[std::size_t(m_state)];
    current.update(dt);
    game::gui::UniversalDrawer& rest = m_drawers[look_normal0];
    if (m_state == state_normal1 && normal1_over_normal0()) {
        if (!rest.is_playing())
            restart(look_normal0);
        rest.update(dt);
    }
    game::gui::UniversalDrawer& hint = m_drawers[look_hint];
    // The hint runs on its own drawer beside the state, so idle changes between normal0 and
    // normal1 don't rewind it.
    if (m_hinted && (m_state == state_normal0 || m_state == state_normal1)) {
        if (!hint.is_playing())
            restart(look_hint);
        hint.update(dt);
    } else {
        // Stopping makes is_playing false, so the next hint begins from its first frame.
        hint.stop();
    }
    if (!m_drawers[std::size_t(m_state)].is_playing()) {
        // The wait is looked at when normal0 has finished playing, so its animation isn't cut off.
        // With a wait of 1 and steps of 0.5, two updates in normal0 bring it to 0 and the third
        // may switch.
        if (m_state == state_normal0 && m_idle_wait <= 0) {
            set_state(state_normal1);
            if (normal1_over_normal0())
                restart(look_normal0);
        } else if (m_state == state_normal1) {
            set_state(state_normal0);
            draw_new_idle_wait();
        }
    }
    // The disappear look is neither repeated nor left here; restarting it would keep disappeared()
    // from ever seeing its end.
    if (m_state != state_disappear) {
        // Looks repeat by starting again.
        if (!m_drawers[std::size_t(m_state)].is_playing())
            restart(m_state);
        // The active state follows the m_active flag and interrupts an idle look midway; when the
        // flag drops, normal0 resumes with whatever wait was left.
        if (m_active && m_state != state_active)
            set_state(state_active);
        else if (!m_active && m_state == state_active)
            set_state(state_normal0);
    }
    if (m_state == state_normal0)
        m_idle_wait -= dt;
}

std::vector<math::Point2F> ShifterElement::draw_positions() const
{
    if (!m_in_line || !m_line) {
        const math::Vector2I at = m_game.cell_position(m_place);
        return {{float(at.x), float(at.y)}};
    }
    const math::Point2F at = m_line->element_position(m_slot);
    std::vector<math::Point2F> positions{at};
    if (!m_line->wraps())
        return positions;
    const float left = float(m_game.board_left()), top = float(m_game.board_top());
    const float right = float(m_game.board_right()), bottom = float(m_game.board_bottom());
    const float width = right - left, height = bottom - top;
    const float ew = float(m_game.settings().element_size.x), eh = float(m_game.settings().element_size.y);
    // The loops below step by width and height, so a zero step would never end.
    if (!(width > 0) || !(height > 0))
        return positions;
    // Copies one board width apart stand in for the wrapped part. With the board from 100 to 400
    // and an element at 70, the copy goes to 370 and the next, 670, is past the edge.
    if (left > at.x)
        for (float x = at.x + width; x < right; x += width)
            positions.push_back({x, at.y});
    if (top > at.y)
        for (float y = at.y + height; y < bottom; y += height)
            positions.push_back({at.x, y});
    // The same towards the other side: at 350 with an element width of 60 the right end is 410, so
    // a copy at 50 shows its last 10 pixels at the left edge.
    if (right <= at.x + ew)
        for (float x = at.x - width; left <= x + ew; x -= width)
            positions.push_back({x, at.y});
    if (bottom <= at.y + eh)
        for (float y = at.y - height; top <= y + eh; y -= height)
            positions.push_back({at.x, y});
    return positions;
}

void ShifterElement::draw(fw::Graphics& graphics)
{
    m_drawn_looks.clear();
    const std::vector<math::Point2F> positions = draw_positions();
    // Active and disappear take precedence over a hint, which replaces or overlays the idle looks
    // alone.
    if (!m_hinted || m_state == state_active || m_state == state_disappear) {
        if (m_state == state_normal1 && normal1_over_normal0()) {
            draw_state(graphics, look_normal0, false, positions);
            draw_state(graphics, look_normal1, true, positions);
        } else {
            draw_state(graphics, m_state, false, positions);
        }
    } else if (hint_over_normal0()) {
        draw_state(graphics, look_normal0, false, positions);
        draw_state(graphics, look_hint, true, positions);
    } else {
        draw_state(graphics, look_hint, false, positions);
    }
}

void ShifterElement::draw_state(fw::Graphics& graphics, int look, bool overlay,
                                const std::vector<math::Point2F>& positions)
{
    // Recorded even if every copy turns out to lie outside the visible area.
    m_drawn_looks.push_back(look);
    game::gui::UniversalDrawer& drawer = m_drawers[std::size_t(look)];
    const math::RectF visible{
        float(m_game.board_left()) - visibility_margin, float(m_game.board_top()) - visibility_margin,
        float(m_game.board_right()) + visibility_margin, float(m_game.board_bottom()) + visibility_margin};
    const ShifterStateSettings& shift = look_settings(look);
    const math::Vector2I size = m_game.settings().element_size;
    const math::Point2F offset{float(size.x) * 0.5f + shift.pos_out_shift.x,
                               float(size.y) * 0.5f + shift.pos_out_shift.y};
    // Set on every call, since a changed skin flag can turn the same drawer from an overlay into a
    // base look.
    drawer.set_draw_mode(overlay ? fw::DRAWMODE_ADDITIVE : -1);
    // Standing elements are cut to whole pixels, while those in a line keep fractions so that they
    // glide smoothly. At 100 with size 65 and no shift, the first gives 132 and the second 132.5.
    const bool whole_pixels = !m_in_line;
    for (const math::Point2F& at : positions) {
        if (whole_pixels)
            drawer.set_pos(math::Point2I{int(at.x) + int(offset.x), int(at.y) + int(offset.y)});
        else
            drawer.set_pos(math::Point2F{at.x + offset.x, at.y + offset.y});
        // Bounds depend on the position just set, so they are taken anew for each copy. One ending
        // 4 pixels left of the board is still drawn, one ending 5 pixels left is not.
        const math::RectF bounds = drawer.bounds();
        if (visible.left < bounds.right && visible.right > bounds.left && visible.top < bounds.bottom &&
            visible.bottom > bounds.top)
            drawer.draw(graphics);
        if (draw_element_rect().get()) {
            graphics.SetColor(fw::Color(255, 255, 255, 255));
            const int x = int(bounds.left), y = int(bounds.top);
            graphics.DrawRect(x, y, int(bounds.right) - x, int(bounds.bottom) - y);
        }
    }
}

} // namespace korvo::shifter
