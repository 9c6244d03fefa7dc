/*
 * Carries a jigsaw piece from loose, through dragged and flying, to placed, asking the game for
 * the cursor, settings and sounds. grab and release switch the state, update moves the piece or
 * advances its flight, and draw works out the picture's place from the same fields. During the
 * flight m_position stays at the point of release and only m_progress changes.
 */
#include "game/minigames/puzzle/piece.h"

#include "data_access/config.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/minigames/puzzle/puzzle.h"
#include "game/lib/cursor_type.h"
#include "imaging/images/memory_image.h"

#include <algorithm>
#include <cstdint>

namespace korvo::puzzle {

namespace {

// Pieces smaller than this many pixels are outlined by the developer's switch, so that
// crumbs left by a careless mask can be found.
constexpr int small_piece_area = 50;

const engine::ConfigValueReadOnly<bool>& show_small_pieces()
{
    // Created on the first call rather than at program start, and shared by all pieces.
    static engine::ConfigValueReadOnly<bool> value("debug/@puzzle__show_small_pieces", false);
    return value;
}

} // namespace

// The piece keeps only a plain pointer to the game, which must therefore outlive it.
Piece::Piece(Puzzle& game, const math::Vector2I& target_offset, std::shared_ptr<fw::MemoryImage> image,
             std::shared_ptr<fw::MemoryImage> shadow)
    : m_game(&game), m_target_offset(target_offset), m_image(std::move(image)), m_shadow(std::move(shadow))
{
}

void Piece::fix()
{
    // m_position is left alone: with progress 1, draw puts the picture at the target whatever the
    // position is.
    m_attached = true;
    m_placed = true;
    m_progress = 1;
}

math::Vector2I Piece::target() const
{
    // Worked out on each call, so it follows the board's corner in the settings.
    const math::Vector2I& corner = m_game->settings().image_pos;
    return {corner.x + m_target_offset.x, corner.y + m_target_offset.y};
}

bool Piece::contains(const math::Vector2I& point) const
{
    if (!m_image)
        return false;
    const int x = point.x - m_position.x, y = point.y - m_position.y;
    if (x < 0 || y < 0 || x >= m_image->GetWidth() || y >= m_image->GetHeight())
        return false;
    return int(fw::alpha_of(m_image->GetPixel(x, y))) >= opaque_alpha_min;
}

bool Piece::near_target() const
{
    const math::Vector2I to = target();
    // Squares are compared to avoid a root, in 64 bits so that the products do not overflow. With
    // distance 20, an offset of (12, 16) gives 400 <= 400 and is near; (13, 16) gives 425 and is
    // not.
    const std::int64_t dx = to.x - m_position.x, dy = to.y - m_position.y;
    const std::int64_t distance = m_game->settings().piece_attach_distance;
    return dx * dx + dy * dy <= distance * distance;
}

void Piece::grab()
{
    if (m_attached)
        return;
    m_dragging = true;
    const math::Vector2I cursor = m_game->cursor();
    // Keeps the held point under the cursor: position (100, 50) and cursor (110, 65) give (-10,
    // -15), so a cursor at (200, 80) puts the piece at (190, 65).
    m_grab_offset = {m_position.x - cursor.x, m_position.y - cursor.y};
    m_game->play_sound(Puzzle::catch_sound, false);
}

void Piece::update(float dt)
{
    if (m_dragging) {
        const math::Vector2I cursor = m_game->cursor();
        m_position = {cursor.x + m_grab_offset.x, cursor.y + m_grab_offset.y};
    }
    if (m_attached && !m_placed) {
        // Progress is a share of the way, so flights of any length take equally long. From speed 1
        // with acceleration 2 and dt 0.1, speed becomes 1.2 and progress 0.12.
        m_speed += m_game->settings().piece_attach_acceleration * dt;
        m_progress += dt * m_speed;
        if (m_progress >= 1) {
            // Cut to exactly 1, as a larger value would draw the piece beyond its target.
            m_progress = 1;
            m_placed = true;
        }
    }
    // Comes after the move so that near_target judges the new position.
    update_cursor();
}

void Piece::update_cursor() const
{
    if (m_dragging)
        m_game->set_cursor(near_target() ? game::lib::cursor_type_attach : game::lib::cursor_type_dragging);
    // While a piece is carried its own cursor stands, even over the pieces it passes.
    else if (!m_attached && !m_game->dragging_a_piece() && m_game->topmost_loose_piece_under_cursor() == this)
        m_game->set_cursor(game::lib::cursor_type_hand);
}

void Piece::release()
{
    // A piece that is not held returns before any sound is played.
    if (!m_dragging || m_attached)
        return;
    m_dragging = false;
    if (near_target()) {
        m_progress = 0;
        m_attached = true;
        m_speed = m_game->settings().piece_attach_initial_speed;
        // Called once the attached state is complete, so the game already sees this piece as
        // attached.
        m_game->on_piece_attached();
    }
    m_game->play_sound(m_attached ? Puzzle::release_correct_sound : Puzzle::release_wrong_sound, false);
}

void Piece::draw(fw::Graphics& graphics) const
{
    if (!m_image)
        return;
    const math::Vector2I& shift = m_game->settings().piece_shadow_shift;
    if (m_attached) {
        // The piece flies from where it was let go, and its shadow slides in under it.
        const math::Vector2I to = target();
        const float x = float(m_position.x) + m_progress * float(to.x - m_position.x);
        const float y = float(m_position.y) + m_progress * float(to.y - m_position.y);
        // Drawn before the picture so as to lie under it. Halfway from (100, 100) to (200, 100)
        // with shift (6, 8), the picture is at (150, 100) and the shadow at (153, 104).
        if (m_shadow)
            graphics.DrawImage(m_shadow.get(), x + float(shift.x) * (1 - m_progress),
                               y + float(shift.y) * (1 - m_progress));
        graphics.DrawImage(m_image.get(), x, y);
    } else {
        if (m_shadow)
            graphics.DrawImage(m_shadow.get(), float(m_position.x + shift.x), float(m_position.y + shift.y));
        graphics.DrawImage(m_image.get(), float(m_position.x), float(m_position.y));
    }
    // The area is that of the whole rectangle, transparent pixels included: 7 by 7 is outlined, 5
    // by 10 is not.
    if (show_small_pieces().get() && m_image->GetWidth() * m_image->GetHeight() < small_piece_area) {
        game::gui::ColorKept kept(graphics);
        graphics.SetColor(fw::Color(255, 0, 0, 255));
        graphics.DrawRect(m_position.x, m_position.y, m_image->GetWidth(), m_image->GetHeight());
    }
}

} // namespace korvo::puzzle
