/*
 * Renders screens and the whole window into images through temporary Graphics objects, and
 * projects an image rectangle with a matrix by building its vertices on the CPU. The two capture
 * functions return new images that the caller owns, a single screen always in memory and the
 * window in a render target where a renderer exists. The application is looked up at each call,
 * and the window capture and the mouse query have fallbacks for when there is none.
 */
#include "engine/gui/screen_snapshot.h"

#include "framework/app_base.h"
#include "framework/d3d_image.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "framework/widget_manager.h"
#include "k/math/matrix4.h"
#include "k/math/vector4.h"
#include "k/profiler.h"
#include "engine/gui/basic_screen.h"
#include "engine/gui/screen_control.h"

namespace korvo::engine {

std::unique_ptr<fw::MemoryImage> create_screen_image(BasicScreen& screen)
{
    ProfileScope scope("create_screen_image");
    ScreenControl& root = screen.control();
    const auto size = root.dimensions();
    auto image = std::make_unique<fw::MemoryImage>(size.x, size.y);
    // Pixels the screen does not paint must stay transparent, so the image is zeroed before
    // drawing.
    image->Fill(0);
    fw::Graphics g(image.get());
    g.SetLinearBlend(false);
    // draw_to draws a root that is not drawn now (covered or not yet shown).
    root.draw_to(g, 0, 0);
    // Comes after the drawing, to tell the image that its pixels have changed.
    image->BitsChanged();
    return image;
}

std::shared_ptr<fw::Image> create_window_image()
{
    fw::AppBase* app = fw::AppBase::instance();
    const int w = app ? app->logical_width() : 1024, h = app ? app->logical_height() : 768;
    std::shared_ptr<fw::Image> target;
    if (app && app->renderer()) {
        auto rt = std::make_shared<fw::RTImage>(app->renderer());
        rt->Create(w, h);
        target = rt;
    } else {
        auto memory = std::make_shared<fw::MemoryImage>(w, h);
        memory->Fill(0);
        target = memory;
    }
    if (fw::WidgetManager* manager = app ? app->widget_manager() : nullptr) {
        fw::Graphics g(target.get());
        g.SetLinearBlend(true);
        // The widgets are drawn between begin_draw and end_draw, so that their output goes to this
        // target.
        target->begin_draw();
        manager->DrawWidgets(&g);
        target->end_draw();
    }
    return target;
}

void DrawImageTransform3F(fw::Graphics& graphics, fw::Image* image, const fw::Rect& source,
                          const korvo::math::Matrix4& matrix)
{
    ProfileScope scope("DrawImageTransform3F");
    if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return;
    const float iw = float(image->GetWidth()), ih = float(image->GetHeight());
    // Texture coordinates are fractions of the whole image: x 50 and width 100 in an image 200
    // wide give left 0.25 and right 0.75.
    const float left = float(source.x) / iw, right = left + float(source.width) / iw;
    const float top = float(source.y) / ih, bottom = top + float(source.height) / ih;
    const float w = float(source.width), h = float(source.height);
    const auto vertex = [&](float x, float y, float u, float v) {
        const korvo::math::Vector4F p = korvo::math::transform(korvo::math::Vector4F(x, y, 0.f, 1.f), matrix);
        fw::TriVertex out;
        // The division by p.w makes the projection, so the matrix must give each corner a w other
        // than 0. A corner that comes out as (200, 100) with w 2 lands at (99.5, 49.5).
        out.x = p.x / p.w - 0.5f;
        out.y = p.y / p.w - 0.5f;
        out.z = p.z;
        // The reciprocal of w goes with the vertex so that texturing can be perspective correct.
        out.rhw = 1.f / p.w;
        out.u = u;
        out.v = v;
        // The far edge carries opaque white, the near edge the value 0.
        out.color = x == w ? 0xFFFFFFFFu : 0u;
        return out;
    };
    // The triangles share the diagonal from (w, 0) to (0, h) and are wound the same way, so
    // culling treats both alike.
    const fw::TriVertex triangles[2][3] = {
        {vertex(0, 0, left, top), vertex(w, 0, right, top), vertex(0, h, left, bottom)},
        {vertex(w, h, right, bottom), vertex(0, h, left, bottom), vertex(w, 0, right, top)},
    };
    graphics.DrawTrianglesTex(image, triangles, 2);
}

korvo::math::Point2<int> mouse_position()
{
    const fw::AppBase* app = fw::AppBase::instance();
    if (!app || !app->widget_manager())
        return {0, 0};
    const auto p = app->widget_manager()->last_mouse();
    return {p.x, p.y};
}

} // namespace korvo::engine
