/*
 * Draws a still image through a triangle mesh lit by the torch. draw() records where the object
 * stands; the next on_update() passes the torch image and position to light_from(), which writes
 * brightness into the mesh's vertex alphas and stores the lit rectangle, and the following draw()
 * shows that mesh. Nothing is lit before a first draw, and nothing is drawn before an update has
 * built the mesh. Animated presentations are refused with a log.
 */
#include "game/scene/presentations/presentation_drawer_masked.h"

#include "game/scene/game_interface.h"
#include "game/scene/obj_drawer.h"
#include "game/scene/perspective_drawer.h"
#include "game/lib/value_parse.h"
#include "game/logic/data/presentation_data.h"
#include "engine/gui/skin.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

#include <algorithm>

namespace korvo::game::scene {

math::Point2I masked_mesh_step()
{
    const engine::Skin* skin = engine::common_skin();
    const char* node = "menu/game/PresentationDrawerImageByMask";
    if (!skin || !skin->value_exist(node, "mesh_step"))
        return {10, 10};
    const auto [x, y] = lib::vector2i_from_string(skin->string(node, "mesh_step", ""), true);
    // A step below one pixel would divide by zero.
    return {std::max(1, x), std::max(1, y)};
}

std::shared_ptr<fw::Image> PresentationDrawerImageByMask::mask_image() const
{
    return image_cache() ? image_cache()->image : nullptr;
}

void PresentationDrawerImageByMask::light_from(const fw::Image& torch_image, const math::Point2F& torch_position,
                                               const fw::Image& image)
{
    const math::Point2F q = image_position(m_last_position);
    const int w = image.GetWidth(), h = image.GetHeight();
    // Rebuilt when the image size changes; the initial size of -1 forces the first build. A 95
    // pixel width at step 10 gives 95 / 10 + 1 = 10 points, and the floor of 2 keeps one cell for
    // tiny images.
    if (w != m_mesh_size.x || h != m_mesh_size.y) {
        const auto step = masked_mesh_step();
        m_mesh.init({float(w), float(h)}, unsigned(std::max(2, w / step.x + 1)), unsigned(std::max(2, h / step.y + 1)));
        m_mesh_size = {w, h};
    }
    m_mesh.set_origin(q);
    // All points go back to transparent first; otherwise those the torch has left would stay lit.
    m_mesh.set_color(fw::argb(0, 255, 255, 255));
    const math::RectF torch_rect{torch_position.x, torch_position.y, torch_position.x + float(torch_image.GetWidth()),
                                 torch_position.y + float(torch_image.GetHeight())};
    const auto range = m_mesh.points_in_rect(torch_rect);
    if (range.x_begin < range.x_end && range.y_begin < range.y_end) {
        const fw::MemoryImage* torch = const_cast<fw::Image&>(torch_image).as_memory_image();
        if (!torch)
            soft_check_failed("torch.image->GetBits()");
        const auto cell = m_mesh.cell_size();
        for (int j = range.y_begin; j < range.y_end; ++j)
            for (int i = range.x_begin; i < range.x_end; ++i) {
                // The grid point's scene position minus the torch's corner gives the torch pixel.
                // Points outside the picture, or a torch without a memory image, leave p at 0 and
                // so alpha 0.
                const int tx = int(q.x + float(i) * cell.x - torch_position.x);
                const int ty = int(q.y + float(j) * cell.y - torch_position.y);
                std::uint32_t p = 0;
                if (torch && tx >= 0 && ty >= 0 && tx < torch->GetWidth() && ty < torch->GetHeight())
                    p = torch->GetPixel(tx, ty);
                // Brightness is the mean of the three colour channels, the torch's own alpha being
                // ignored: 200, 100 and 60 give 120.
                const unsigned a = ((p >> 16 & 255) + (p >> 8 & 255) + (p & 255)) / 3;
                m_mesh.set_point_color(unsigned(i), unsigned(j), fw::argb(a, 255, 255, 255));
            }
    }
    const math::RectF image_rect{q.x, q.y, q.x + float(w), q.y + float(h)};
    const math::RectF lit{std::max(image_rect.left, torch_rect.left), std::max(image_rect.top, torch_rect.top),
                          std::min(image_rect.right, torch_rect.right), std::min(image_rect.bottom, torch_rect.bottom)};
    // Rectangles that do not meet give inverted edges, so an empty overlap is stored as zeros. An
    // image spanning 100 to 200 and a torch spanning 150 to 300 give 150 to 200.
    m_lit_rect = lit.empty() ? math::RectF{0, 0, 0, 0} : lit;
}

void PresentationDrawerImageByMask::on_update(GameInterface& game, float dt, gui::ImagesCache* cache)
{
    PresentationDrawerImage::on_update(game, dt, cache);
    // Cleared before the early returns, so an update that cannot light the object leaves rect()
    // empty rather than stale.
    m_lit_rect = {0, 0, 0, 0};
    if (!m_drawn)
        return;
    if (is_animation()) {
        soft_check_failed("!is_animation()");
        return;
    }
    const auto torch = game.light_source_image();
    const auto image = mask_image();
    if (!(torch.image && image)) {
        soft_check_failed("torch.image && image");
        return;
    }
    light_from(*torch.image, torch.position, *image);
}

void PresentationDrawerImageByMask::draw(fw::Graphics& g, const math::Point2F& position)
{
    m_last_position = position;
    m_drawn = true;
    if (is_animation()) {
        soft_check_failed("!is_animation()");
        return;
    }
    const auto image = mask_image();
    if (!image) {
        soft_check_failed("image");
        return;
    }
    if (m_mesh.points_by_x() < 2)
        return;
    const bool additive = presentation_data && presentation_data->additive;
    const int old_mode = g.GetDrawMode();
    if (additive)
        g.SetDrawMode(fw::DRAWMODE_ADDITIVE);
    // The mesh was placed in the scene by light_from(), so the position given to this call does
    // not move it. The flat vertex array is read in groups of three, one per triangle.
    const auto& v = m_mesh.vertices();
    g.DrawTrianglesTex(image.get(), reinterpret_cast<const fw::TriVertex(*)[3]>(v.data()), m_mesh.triangle_count());
    if (additive)
        g.SetDrawMode(old_mode);
}

void PresentationDrawerImageByMask::draw_contour(fw::Graphics& g, const math::Point2F& position)
{
    soft_check_failed("PresentationDrawerImageByMask::draw_contour() - not implemented");
    PresentationDrawerImage::draw_contour(g, position);
}

int PresentationDrawerImageByMask::pixel_alpha(const math::Point2F& relative)
{
    const int a = PresentationDrawerImage::pixel_alpha(relative);
    if (m_mesh.points_by_x() < 2)
        return 0;
    // The mesh is asked in scene coordinates, so the last drawn position is added to the relative
    // point.
    const fw::Color c = m_mesh.color_at({relative.x + m_last_position.x, relative.y + m_last_position.y});
    const bool additive = presentation_data && presentation_data->additive;
    const int factor = additive ? (c.m_red + c.m_green + c.m_blue) / 3 : c.m_alpha;
    // Scales the image's alpha by the light: 200 under a factor of 120 gives 200 * 120 / 255 = 94.
    return a * factor / 255;
}

void register_masked_presentation_drawer()
{
    register_presentation_drawer(logic::presentation_data::out_usual, logic::presentation_data::out_mask_by_torch,
                                 [](const logic::PresentationData&) {
                                     return std::make_shared<PresentationDrawerImageByMask>();
                                 });
}

} // namespace korvo::game::scene
