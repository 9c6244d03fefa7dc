/*
 * Answers questions about how an object looks on screen: its hit shape, its snapshot for the
 * fade-in, the timing of its animation, and its image's size and pivot. The shape and snapshot
 * functions read an ObjDrawer and its current presentation drawer, so they depend on what the last
 * update put there. The timing functions pick the answer by the concrete type of the presentation
 * drawer. The image functions need no drawer: they work from a catalogue record and load the
 * picture through the images cache.
 */
#include "game/scene/obj_shape.h"

#include <algorithm>
#include <cmath>

#include "data_access/config.h"
#include "engine/gui/animation_data.h"
#include "engine/gui/skin.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/images_cache.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/level/obj_box.h"
#include "game/scene/obj_drawer.h"
#include "game/scene/presentation_drawer.h"
#include "game/scene/presentation_drawer_image.h"
#include "game/scene/presentations/presentation_drawer_a3d.h"
#include "game/scene/presentations/presentation_drawer_compound.h"
#include "engine/a3d/animation_render.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

namespace korvo::game::scene {

// ObjShape stores no geometry of its own. Each call goes to the drawer, so a shape handed out
// earlier follows later changes of presentation or position.
math::RectF ObjShape::bounding_rect() const { return m_drawer->bounding_rect(); }
std::uint64_t ObjShape::bounds_revision() const { return m_drawer->bounds_revision(); }
bool ObjShape::shape_is_inited() const { return m_drawer->shape_is_inited(); }
bool ObjShape::contains(const math::Point2F& scene_point) const { return m_drawer->contains(scene_point); }
math::Point2F ObjShape::texel_pos(const math::Point2F& texel) const { return m_drawer->texel_pos(texel); }
void ObjShape::reset_presentation_last() { m_drawer->reset_presentation_last(); }

// The rectangle is taken for an object standing at the origin and then moved by the drawer's
// position: a left edge of -20 with a position of 300 gives 280. snapshot_image uses the same
// rectangle, so its picture drawn at this point covers the live look.
math::Point2F scene_pos(const ObjDrawer& drawer)
{
    const auto presentation = drawer.presentation_drawer_curr();
    if (!soft_check(presentation && drawer.obj_position_inited(), "presentation && drawer.obj_position_inited()"))
        return {0, 0};
    const math::RectF r = presentation->rect({0, 0});
    return math::Point2F(r.left, r.top) + drawer.position();
}

std::shared_ptr<fw::MemoryImage> snapshot_image(const ObjDrawer& drawer)
{
    const auto presentation = drawer.presentation_drawer_curr();
    if (!soft_check(bool(presentation), "presentation"))
        return {};
    const math::RectF r = presentation->rect({0, 0});
    // Adding one half before the cut rounds to the nearest pixel: a width of 100.4 gives 100 and
    // 100.6 gives 101.
    const int w = int(r.right - r.left + 0.5f), h = int(r.bottom - r.top + 0.5f);
    auto image = std::make_shared<fw::MemoryImage>(std::max(w, 0), std::max(h, 0));
    image->Clear();
    // An empty rectangle yields an empty picture, not null; null is kept for a drawer without a
    // presentation, which is what start_appearance tests.
    if (w <= 0 || h <= 0)
        return image;
    // A still image is copied: drawing it onto the transparent picture would blend each
    // half-transparent pixel with nothing and leave it fainter and darker than shown.
    if (const auto* still = dynamic_cast<const PresentationDrawerImage*>(presentation.get()))
        if (!still->is_animation() && still->image_cache() && !still->presentation_data->additive)
            if (fw::MemoryImage* source = still->image_cache()->image->as_memory_image())
                if (source->GetWidth() == w && source->GetHeight() == h) {
                    // Width and height were found equal above, so the source's pixel count fits
                    // the new picture exactly. Animated, additive and differently sized looks are
                    // drawn instead.
                    std::copy(source->GetBits(), source->GetBits() + source->PixelCount(), image->GetBits());
                    image->BitsChanged();
                    image->CommitBits();
                    return image;
                }
    fw::Graphics g(image.get());
    // The shift puts the rectangle's top-left corner on pixel 0, 0. With a left edge of -50 the
    // look is drawn at x = 50, so the part left of its origin is not cut off.
    presentation->draw(g, {-r.left, -r.top});
    image->CommitBits();
    return image;
}

float presentation_animation_length(const PresentationDrawer& drawer)
{
    if (const auto* image = dynamic_cast<const PresentationDrawerImage*>(&drawer))
        return image->play_time();
    if (const auto* a3d = dynamic_cast<const PresentationDrawerA3D*>(&drawer))
        return a3d->play_time();
    if (const auto* compound = dynamic_cast<const PresentationDrawerCompound*>(&drawer))
        return compound->play_time();
    // Other kinds of drawer report zero, as does the time function below. A new kind with an
    // animation needs a branch in both, or its length and time will not agree.
    return 0.f;
}

float presentation_animation_time(const PresentationDrawer& drawer)
{
    if (const auto* image = dynamic_cast<const PresentationDrawerImage*>(&drawer))
        return image->time();
    if (const auto* a3d = dynamic_cast<const PresentationDrawerA3D*>(&drawer))
        return a3d->current_time();
    if (const auto* compound = dynamic_cast<const PresentationDrawerCompound*>(&drawer))
        return compound->current_time();
    return 0.f;
}

bool presentation_animation_has_played(const PresentationDrawer& drawer)
{
    if (const auto* image = dynamic_cast<const PresentationDrawerImage*>(&drawer))
        return image->animation_has_played();
    // An a3d look without its animation counts as played, so nothing waits for it forever.
    if (const auto* a3d = dynamic_cast<const PresentationDrawerA3D*>(&drawer))
        return a3d->animation() && a3d->animation()->is_finished();
    // Kinds without a branch here never report an end, so ObjRenderer::update sends no
    // animation-played packet for them.
    return false;
}

std::string obj_file_path(const std::string& file_name)
{
    static engine::ConfigValueReadOnly<std::string> folder("data/@objects_images_folder", "data\\Gui\\Objects");
    // The separator is added here, so the folder is given without one at its end: with the default
    // folder, chair.png becomes data\Gui\Objects/chair.png.
    return folder.get() + "/" + file_name;
}

std::string obj_image_path(const logic::PresentationData& presentation) { return obj_file_path(presentation.file_name); }

// The result is written only on success; when this returns false, out still holds what the caller
// put in it.
bool obj_image_rect(const logic::PresentationData& presentation, gui::ImagesCache& cache, ObjImageRect& out)
{
    if (presentation.out_type != logic::presentation_data::out_usual &&
        presentation.out_type != logic::presentation_data::out_compound)
        return false;
    std::shared_ptr<fw::Image> image = cache.load_image(obj_image_path(presentation), lib::no_check);
    if (!image)
        return false;
    // The row count goes onto the image before its frames are asked for, because the size wanted
    // below is that of one frame, not of the whole sheet.
    gui::set_image_rows(image, presentation.num_rows);
    const engine::Skin* skin = engine::skin();
    std::shared_ptr<engine::AnimationData> frames =
        skin ? skin->frame_animation(image) : std::make_shared<engine::AnimationRegularData>(*image);
    if (!frames)
        return false;
    const float w = float(frames->frame_size().width), h = float(frames->frame_size().height);
    out.width = w;
    out.height = h;
    // The pivot is the junction point as a fraction of the frame: x = 50 in a frame 200 wide gives
    // 0.25. A frame without width or height gets the middle, which avoids dividing by zero.
    out.pivot_x = w > 0 ? presentation.junction_point.x / w : 0.5f;
    out.pivot_y = h > 0 ? presentation.junction_point.y / h : 0.5f;
    return true;
}

logic::ImageParams obj_image_params(const logic::ObjsDataManager* catalogue, const std::string& presentation,
                                    gui::ImagesCache& cache)
{
    // A null catalogue and an unknown name both end as a null record, and the caller gets default
    // parameters.
    const std::shared_ptr<logic::PresentationData> look =
        catalogue ? catalogue->presentation_data(logic::Name(presentation)) : nullptr;
    if (!soft_check(bool(look), "presentation_data"))
        return {};
    if (look->out_type != logic::presentation_data::out_usual &&
        look->out_type != logic::presentation_data::out_compound)
        return {};
    const std::shared_ptr<fw::Image> image = cache.load_image(obj_image_path(*look), lib::no_check);
    // Both sizes must be positive here, since they are divisors below.
    if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return {};
    const float w = float(image->GetWidth()), h = float(image->GetHeight());
    // The whole picture is measured, without a split into frames as in obj_image_rect. A 400 by
    // 200 picture with its junction at 100, 150 gives the size 400, 200 and the pivot 0.25, 0.75.
    return {{w, h}, {look->junction_point.x / w, look->junction_point.y / h}};
}

} // namespace korvo::game::scene
