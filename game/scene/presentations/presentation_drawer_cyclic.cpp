/*
 * Scrolls one still image to the right inside a fixed window and derives drawing and hit tests
 * from a single number, the phase. Each update prepares the image when needed and advances the
 * phase; shift() turns it into pixels, and drawing, pixel_alpha() and texel_pos_out() all read
 * that shift. The window size comes from the presentation's cyclic data, the wrap from the image's
 * own width. Until an image is prepared, drawing and hit tests log and give nothing.
 */
#include "game/scene/presentations/presentation_drawer_cyclic.h"

#include "game/scene/obj_drawer.h"
#include "game/scene/obj_shape.h"
#include "game/scene/perspective_drawer.h"
#include "game/lib/image_pixels.h"
#include "game/logic/data/presentation_data.h"
#include "framework/graphics.h"
#include "k/log.h"

#include <cmath>

namespace korvo::game::scene {

math::Point2I PresentationDrawerCyclic::output_size() const
{
    if (!presentation_data || !presentation_data->cyclic_out_data)
        return {0, 0};
    return presentation_data->cyclic_out_data->output_size;
}

// The phase is a fraction of the window width, not of the image width: phase 0.25 in a 200 pixel
// window gives 50.
float PresentationDrawerCyclic::shift() const { return m_phase * float(output_size().x); }

void PresentationDrawerCyclic::on_update(GameInterface&, float dt, gui::ImagesCache* cache)
{
    // Rebuilt on the first update and whenever the drawing parameters differ from the previous
    // ones. A failed reload keeps the earlier picture.
    if (!m_image_prepared || !(params_curr() == params_prev())) {
        const std::string path = presentation_data ? obj_image_path(*presentation_data) : std::string();
        gui::ImagesCache own;
        if (auto image = (cache ? cache : &own)->load_image(path, lib::no_check))
            // The cache's image is shared: adjustments go into a copy of it.
            m_image_prepared = adjustments_identity(params_curr(), true) ? std::move(image)
                                                                          : adjusted_image(image, params_curr(), true);
        else if (!m_image_prepared)
            soft_check_failed("Could not load image: ", path);
        if (!m_image_prepared)
            soft_check_failed("image_prepared");
    }
    const float cycle = presentation_data && presentation_data->cyclic_out_data
                            ? presentation_data->cyclic_out_data->cycle_time
                            : 0.0f;
    // The negated comparison also catches NaN, along with zero and negative times, before the
    // division below.
    if (!(cycle > 0)) {
        soft_check_failed("presentation_data->cyclic_out_data.cycle_time > 0");
        return;
    }
    // Keeps the fraction of a pass: phase 0.9 with dt 0.5 and a cycle of 2 gives 1.15, so 0.15. A
    // negative or NaN result then restarts at 0.
    m_phase = std::fmod(m_phase + dt / cycle, 1.0f);
    if (!(m_phase >= 0 && m_phase < 1))
        m_phase = 0;
}

void PresentationDrawerCyclic::draw(fw::Graphics& g, const math::Point2F& position)
{
    if (!(m_image_prepared && presentation_data)) {
        soft_check_failed("image_prepared && presentation_data");
        return;
    }
    const auto size = output_size();
    const float s = shift();
    g.PushState();
    g.SetClipRect(int(position.x), int(position.y), size.x, size.y);
    // Two copies side by side cover the window: with shift 50 and a 200 pixel image they span -150
    // to 50 and 50 to 250. The clip cuts off the rest until PopState() lifts it.
    g.DrawImage(m_image_prepared.get(), position.x + s - float(m_image_prepared->GetWidth()), position.y);
    g.DrawImage(m_image_prepared.get(), position.x + s, position.y);
    g.PopState();
}

void PresentationDrawerCyclic::draw_contour(fw::Graphics&, const math::Point2F&)
{
    static bool logged = false;
    if (!logged) {
        logged = true;
        soft_check_failed("PresentationDrawerCyclic::draw_contour() not implemented");
    }
}

math::RectF PresentationDrawerCyclic::rect(const math::Point2F& position)
{
    if (!presentation_data)
        return {0, 0, 0, 0};
    const auto size = output_size();
    return {position.x, position.y, position.x + float(size.x), position.y + float(size.y)};
}

int PresentationDrawerCyclic::pixel_alpha(const math::Point2F& relative)
{
    if (!(m_image_prepared && presentation_data)) {
        soft_check_failed("image_prepared && presentation_data");
        return 0;
    }
    const auto size = output_size();
    if (!(0 <= relative.x && relative.x < float(size.x) && 0 <= relative.y && relative.y < float(size.y)))
        return 0;
    const int w = m_image_prepared->GetWidth(), h = m_image_prepared->GetHeight();
    if (!(w >= size.x && h >= size.y)) {
        soft_check_failed("image_prepared->GetWidth() >= cyclic_output_size.x() && image_prepared->GetHeight() >= "
                          "cyclic_output_size.y()");
        return 0;
    }
    const float s = shift();
    // Undoes the scroll: points left of the shift belong to the first copy. With shift 50 and
    // width 200, x 60 reads column 10 and x 20 reads column 170.
    const int tx = int(s <= relative.x ? relative.x - s : relative.x - s + float(w));
    const int ty = int(relative.y);
    if (tx < 0 || ty < 0 || tx >= w || ty >= h) {
        soft_check_failed("pixel_in_image(pos_on_texture_i, *image_prepared)");
        return 0;
    }
    return lib::pixel_value(*m_image_prepared, unsigned(tx), unsigned(ty), lib::pixel_alpha);
}

math::Point2F PresentationDrawerCyclic::texel_pos_out(const math::Point2F& texel)
{
    if (!(presentation_data && m_image_prepared)) {
        soft_check_failed("presentation_data && image_prepared");
        return {0, 0};
    }
    const float s = shift();
    // The reverse of the mapping in pixel_alpha(). With window and image 200 wide and shift 50,
    // texel 170 goes to 220, outside the window, and so to 20 in the other copy.
    const float e = texel.x + s;
    if (e < float(output_size().x))
        return {e, texel.y};
    if (e - float(m_image_prepared->GetWidth()) >= 0)
        return {e - float(m_image_prepared->GetWidth()), texel.y};
    soft_check_failed("PresentationDrawerCyclic::texel_pos_out() for invisible texel");
    return {0, 0};
}

void register_cyclic_presentation_drawer()
{
    register_presentation_drawer(logic::presentation_data::out_cyclic, -1, [](const logic::PresentationData&) {
        return std::make_shared<PresentationDrawerCyclic>();
    });
}

} // namespace korvo::game::scene
