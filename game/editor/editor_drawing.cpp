// The editor's overlay over the level: the places, the selection, its handles.
#include "game/editor/editor_interface.h"

#include "engine/gui/skin.h"
#include "framework/font.h"
#include "framework/graphics.h"
#include "game/editor/moveable_point.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/scene/scene_desktop.h"

namespace korvo::game::gui {

namespace {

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
    graphics.SetColor(fw::Color(0, 0, 0));
    graphics.FillRect(int(at.x) - 3, int(at.y) - 3, 6, 6);
    graphics.SetColor(fw::Color(255, 255, 255));
    graphics.FillRect(int(at.x) - 1, int(at.y) - 1, 2, 2);
}

// The colours of the box's edges by the corner they start from.
const fw::Color edge_colours[4] = {fw::Color(255, 255, 255), fw::Color(255, 0, 0), fw::Color(0, 255, 0),
                                   fw::Color(0, 0, 255)};

} // namespace

void EditorInterface::draw_debug(fw::Graphics& graphics)
{
    if (!in_editor_mode())
        return;
    const float r = place_radius();
    const int side = int(2.0f * r);
    const std::shared_ptr<logic::ObjsDataManager>& catalogue = m_host.scene.objs_data_manager();
    graphics.PushState();
    graphics.SetDrawMode(fw::DRAWMODE_NORMAL);
    graphics.SetColorizeImages(false);
    draw_text(graphics, L"Places: " + std::to_wstring(m_places.places().size()), 600, 500, fw::Color(0, 0, 0));
    for (const logic::Place& place : m_places.places()) {
        const logic::Position* position = current_position(place, game());
        if (!position || position->plane != m_current_plane)
            continue;
        const math::Point2F p = position_scene_point(game(), *position);
        const bool has_kind = catalogue && *catalogue && catalogue->exist(place.obj_name());
        graphics.SetColor(has_kind ? fw::Color(255, 0, 0) : fw::Color(0, 0, 255));
        graphics.FillRect(int(p.x - r), int(p.y - r), side, side);
    }
    const logic::Position* selected =
        m_it_sel_place == m_places.places().end() ? nullptr : current_position(*m_it_sel_place, game());
    if (selected && selected->plane == m_current_plane) {
        const math::Point2F p = position_scene_point(game(), *selected);
        const int frame = int(2.0f * r + 3.0f);
        graphics.SetColor(fw::Color(0, 0, 0));
        graphics.DrawRect(int(p.x - r - 2.0f), int(p.y - r - 2.0f), frame, frame);
        if (m_obj_edit_mode == texture_corners) {
            const logic::ObjBox& box = selected->image_box;
            for (int i = 0; i < MoveablePoint_TextureCorner::corner_count; ++i) {
                const math::Point2F corner = p + box.corner(i);
                const math::Point2F next = p + box.corner((i + 1) % MoveablePoint_TextureCorner::corner_count);
                graphics.SetColor(edge_colours[i]);
                graphics.DrawLine(corner.x, corner.y, next.x, next.y);
                draw_handle(graphics, corner);
                draw_handle(graphics, p + MoveablePoint_TextureCorner::handle_offset(*selected, i + 4));
                draw_text(graphics, std::to_wstring(i), int(corner.x), int(corner.y), fw::Color(255, 255, 255));
            }
        }
    }
    graphics.PopState();
}

} // namespace korvo::game::gui
