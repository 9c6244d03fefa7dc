// The editor's overlay over the level: the places, the selection, its handles, the mask's
// name, and the painting of the selected place's mask with a round brush.
#include "game/editor/editor_drawing.h"

#include "engine/gui/control.h"

#include "engine/gui/skin.h"
#include "framework/font.h"
#include "framework/graphics.h"
#include "game/core/mask_data.h"
#include "game/core/objs_data_reader.h"
#include "game/editor/editor_levels.h"
#include "game/editor/editor_select.h"
#include "game/editor/moveable_point.h"
#include "game/editor/overlay_label.h"
#include "game/gui/brush_mask.h"
#include "game/lib/movement.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/game/game.h"
#include "game/logic/level/plane.h"
#include "game/scene/obj_shape.h"
#include "game/scene/scene_desktop.h"
#include "game/shell/game_screen_system.h"
#include "k/log.h"

#include <algorithm>
#include <cmath>

namespace korvo::game::editor {

namespace {

// The framework's cursor shown while the mask is painted over the level.
constexpr int painting_cursor_number = 11;
// Where the overlay's texts stand: the count of places, and the mask's name at a text
// position of the editor's skin (below the plane counter when the skin has none).
constexpr math::Point2I places_info_point{600, 500};
constexpr const char* mask_source_node = "menu/editor-interface/mask_source";
constexpr math::Point2I mask_source_fallback{600, 540};
const fw::Color black(0, 0, 0);
const fw::Color white(255, 255, 255);

// The application's own cursor, kept while the painting cursor is shown; -1 when none
// was kept. One for the process, as the cursor is.
int& remembered_cursor_number()
{
    static int number = -1;
    return number;
}

// The skin's debug font, or none (then no text is drawn).
std::shared_ptr<fw::Font> debug_font()
{
    const engine::Skin* skin = engine::skin();
    return skin ? skin->font_no_throw("DebugFont") : nullptr;
}

void draw_text(fw::Graphics& graphics, const std::wstring& text, int x, int y, const fw::Color& color)
{
    const std::shared_ptr<fw::Font> font = debug_font();
    if (!font)
        return;
    graphics.SetFont(font);
    graphics.SetColor(color);
    graphics.DrawString(text, x, y);
}

// A texture-corner handle: a black square with a white middle.
void draw_handle(fw::Graphics& graphics, const math::Point2F& at)
{
    graphics.SetColor(black);
    graphics.FillRect(int(at.x) - 3, int(at.y) - 3, 6, 6);
    graphics.SetColor(white);
    graphics.FillRect(int(at.x) - 1, int(at.y) - 1, 2, 2);
}

// The colours of the box's edges by the corner they start from.
const fw::Color edge_colours[4] = {fw::Color(255, 255, 255), fw::Color(255, 0, 0), fw::Color(0, 255, 0),
                                   fw::Color(0, 0, 255)};

} // namespace

std::shared_ptr<gui::BrushMask> EditorOverlay::editor_brush() const
{
    // The preview and the painting ask for it every frame; it changes only with its size.
    if (m_brush && m_brush_size == m_context.callbacks.brush_size)
        return m_brush;
    lib::SoftEdgeParams brush;
    brush.size = m_context.callbacks.brush_size;
    brush.alpha_max = 255.0f;
    // A soft rim of a quarter of the diameter: the stroke's edge blends into the mask.
    brush.smooth_len = m_context.callbacks.brush_size / 4;
    m_brush = gui::make_brush_mask(brush);
    m_brush_size = m_context.callbacks.brush_size;
    return m_brush;
}

void EditorOverlay::draw_brush_preview(fw::Graphics& graphics)
{
    const math::Point2I c = m_context.host.scene.cursor_pos();
    // The brush is held while its pixels are walked: a range over a member of the
    // returned pointer would outlive the pointer.
    const std::shared_ptr<gui::BrushMask> brush = editor_brush();
    for (const gui::BrushPixel& pixel : brush->pixels) {
        graphics.SetColor(fw::Color(255, 255, 255, pixel.alpha));
        graphics.FillRect(c.x + pixel.x, c.y + pixel.y, 1, 1);
    }
}

std::shared_ptr<core::MaskData> EditorOverlay::selected_mask() const
{
    const logic::Place* place = m_selection.selected_place();
    if (!place)
        return nullptr;
    const std::string name = place->obj_name().str();
    const core::ObjsDataReader* reader = m_context.objs_data_reader();
    return reader && !name.empty() ? reader->mask_data(name) : nullptr;
}

void EditorOverlay::paint_mask_stroke(const math::Point2F& from, const math::Point2F& to, bool raise, bool lower)
{
    const std::shared_ptr<core::MaskData> mask = selected_mask();
    if (!mask || (!raise && !lower))
        return;
    const std::shared_ptr<gui::BrushMask> brush = editor_brush();
    const logic::Game& level = m_context.game();
    const math::Point2F window_origin = level.window_origin(0);
    const logic::PlanePtr plane =
        m_context.current_plane >= 0 ? logic::plane_at(level.planes(), std::size_t(m_context.current_plane)) : nullptr;
    const math::Point2F travel = to - from;
    const float length = math::length(travel);
    const math::Point2F direction = length > 0.f ? travel / length : math::Point2F{0.f, 0.f};
    // One step per unit of travel and one at its end, so that a fast stroke leaves no gap.
    for (float t = 0.f; t < length + 1.f; t += 1.f) {
        const math::Point2F at = from + direction * std::min(t, length);
        const math::Point2F step(std::trunc(at.x), std::trunc(at.y));
        for (const gui::BrushPixel& pixel : brush->pixels) {
            math::Point2F p = step + math::Point2F(float(pixel.x), float(pixel.y)) - window_origin;
            if (plane)
                p = plane->to_plane(p);
            const math::Point2I target(int(std::trunc(p.x)), int(std::trunc(p.y)));
            const std::uint8_t strength = std::uint8_t(std::clamp(pixel.alpha, 0, 255));
            if (raise)
                mask->paint(target, strength, 0);
            if (lower)
                mask->paint(target, std::uint8_t(255 - strength), 1);
        }
    }
}

bool EditorOverlay::cursor_over_panel(const math::Point2I& cursor)
{
    return m_panel.is_visible() && m_panel.is_point_inside(m_context.host.control.absolute_position() + cursor);
}

void EditorOverlay::update_painting_cursor(fw::Graphics& graphics, const math::Point2I& cursor)
{
    shell::ScreenSystem* system = shell::screen_system();
    int& remembered = remembered_cursor_number();
    if (m_context.obj_edit_mode != paint_mask || cursor_over_panel(cursor)) {
        if (remembered >= 0 && system)
            system->set_cursor_number(remembered);
        return;
    }
    if (system) {
        // The painting cursor itself is not the one to give back.
        const int current = system->cursor_number();
        if (current != painting_cursor_number)
            remembered = current;
        system->set_cursor_number(painting_cursor_number);
    }
    draw_brush_preview(graphics);
}

void EditorOverlay::draw_corner_handles(fw::Graphics& graphics, const logic::Place& place,
                                          const logic::Position& position)
{
    const math::Point2F base = position_scene_point(m_context.game(), position) - m_context.image_offset_of(place, position);
    const logic::ObjBox& box = position.image_box;
    constexpr int n = MoveablePoint_TextureCorner::corner_count;
    for (int i = 0; i < n; ++i) {
        const math::Point2F corner = base + box.corner(i);
        const math::Point2F next = base + box.corner((i + 1) % n);
        const math::Point2F before = base + box.corner((i + n - 1) % n);
        draw_handle(graphics, corner);
        draw_text(graphics, std::to_wstring(i), int(corner.x), int(corner.y), white);
        graphics.SetColor(edge_colours[i]);
        graphics.DrawLine(corner.x, corner.y, next.x, next.y);
        draw_handle(graphics, (before + corner) * 0.5f);
    }
}

void EditorOverlay::draw_mask_name(fw::Graphics& graphics)
{
    const std::shared_ptr<core::MaskData> mask = selected_mask();
    const std::string name = mask ? mask->name() : std::string();
    draw_overlay_label(graphics, L"Mask name = " + std::wstring(name.begin(), name.end()),
                       overlay_point(mask_source_node, mask_source_fallback));
}

void EditorOverlay::draw_debug(fw::Graphics& graphics)
{
    const math::Point2I c = m_context.host.scene.cursor_pos();
    const logic::Place* selected = m_selection.selected_place();
    graphics.PushState();
    graphics.SetDrawMode(fw::DRAWMODE_NORMAL);
    graphics.SetColorizeImages(false);
    if (m_context.in_editor_mode()) {
        update_painting_cursor(graphics, c);
        if (m_context.obj_edit_mode == paint_mask && selected && (m_context.select_held || m_context.context_held) && !cursor_over_panel(c))
            paint_mask_stroke(math::Point2F(float(m_previous_cursor.x), float(m_previous_cursor.y)),
                              math::Point2F(float(c.x), float(c.y)), m_context.select_held, m_context.context_held);
        const float r = editor_place_radius();
        const int side = int(2.0f * r);
        const std::shared_ptr<logic::ObjsDataManager>& catalogue = m_context.host.scene.objs_data_manager();
        draw_overlay_label(graphics, L"Places: " + std::to_wstring(m_context.places.places().size()),
                           places_info_point);
        const logic::Game& level = m_context.game();
        for (logic::Place& place : m_context.places.places()) {
            if (place.m_obj_creation_data.positions.empty())
                continue;
            // A parent the level does not have is asked about here, each frame until cleared.
            const logic::Position& position =
                place.position_for([&](const std::string& id) { return level.dyn_obj_state(id); });
            if (position.plane != m_context.current_plane)
                continue;
            const math::Point2F p = position_scene_point(level, position);
            const bool has_kind = catalogue && *catalogue && catalogue->exist(place.obj_name());
            graphics.SetColor(has_kind ? fw::Color(255, 0, 0) : fw::Color(0, 0, 255));
            graphics.FillRect(int(p.x - r), int(p.y - r), side, side);
        }
        const logic::Position* position = selected ? current_position(*selected, level) : nullptr;
        if (position && position->plane == m_context.current_plane) {
            const math::Point2F p = position_scene_point(level, *position);
            graphics.SetColor(black);
            graphics.DrawRect(int(p.x - r - 2.0f), int(p.y - r - 2.0f), int(2.0f * r + 3.0f), int(2.0f * r + 3.0f));
            if (m_context.obj_edit_mode == texture_corners)
                draw_corner_handles(graphics, *selected, *position);
        }
    }
    if (m_panel.is_visible()) {
        m_levels.draw_planes_info(graphics);
        if (selected && (m_context.obj_edit_mode == paint_mask || m_context.obj_edit_mode == mask_from_obj))
            draw_mask_name(graphics);
    }
    graphics.PopState();
    // Also in play mode: the first stroke after entering starts where the cursor was.
    m_previous_cursor = c;
}

} // namespace korvo::game::editor
