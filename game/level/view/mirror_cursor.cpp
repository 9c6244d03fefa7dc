/*
 * Finds which of two boxes the cursor is in and carries its offset from that box's corner over to
 * the other box, where a second cursor is drawn. Each call reads the boxes and the cursor afresh
 * from the source, so no result is kept between frames. The control at the end passes its draw
 * call on to a stored function, if one is set.
 */
#include "game/level/view/mirror_cursor.h"

#include "game/logic/game/game.h"

#include <cmath>

namespace korvo::game::level {

std::optional<int> MirrorCursor::box_under_cursor() const
{
    const logic::WindowBoxes& boxes = m_source.picture_boxes();
    if (boxes.size() != 2)
        return std::nullopt;
    const int under = logic::find_box_containing(boxes, m_source.cursor());
    return under < 0 ? std::nullopt : std::optional<int>(under);
}

bool MirrorCursor::is_active() const
{
    return m_source.play_mode() == logic::Game::search_differences && box_under_cursor().has_value();
}

math::Point2<float> MirrorCursor::mirrored_point() const
{
    const std::optional<int> under = box_under_cursor();
    if (!under)
        return {0.0f, 0.0f};
    const logic::WindowBoxes& boxes = m_source.picture_boxes();
    const auto& from = boxes[std::size_t(*under)].position();
    // With two boxes, 1 - index names the partner: 0 gives 1 and 1 gives 0.
    const auto& to = boxes[std::size_t(1 - *under)].position();
    // From a box at (100, 50) to one at (600, 50), a cursor at (130, 90) gives (630, 90).
    return to + (m_source.cursor() - from);
}

void MirrorCursor::draw(fw::Graphics& graphics)
{
    if (m_source.play_mode() != logic::Game::search_differences || m_source.editor() ||
        !m_source.clicks_reach_objs() || !m_source.screen_on_top() || !box_under_cursor())
        return;
    const math::Point2<float> p = mirrored_point();
    m_source.draw_cursor(graphics, {int(std::trunc(p.x)), int(std::trunc(p.y))});
}

UpperControl::UpperControl(engine::Control* parent) : engine::Control(parent, "")
{
    set_position({0, 0});
    set_dimensions({int(logic::logical_screen_width()), int(logic::logical_screen_height())});
}

void UpperControl::on_draw(fw::Graphics& graphics)
{
    if (m_draw)
        m_draw(graphics);
}

} // namespace korvo::game::level
