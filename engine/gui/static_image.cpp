// The static image and its image spot.
#include "engine/gui/static_image.h"

#include "imaging/images/image.h"
#include "engine/gui/image_spot.h"
#include "engine/gui/skin.h"

namespace korvo::engine {

struct StaticImage::Impl {
    // The node path last given. set_image_path compares against it, and set_image does not change
    // it.
    std::string path;
    ImageSpot spot;
};

StaticImage::StaticImage() : m(std::make_unique<Impl>()) {}

// The empty path means no skin node, and load is not called: the spot stays without an image until
// one is set.
StaticImage::StaticImage(Control* parent) : BasicStatic(parent, ""), m(std::make_unique<Impl>()) {}

StaticImage::StaticImage(const std::string& skin_path, const std::string& property_manager_id)
    : BasicStatic(skin_path, property_manager_id), m(std::make_unique<Impl>())
{
    m->path = skin_path;
    load(skin_path);
}

StaticImage::StaticImage(Control* parent, const std::string& skin_path, const std::string& property_manager_id)
    : BasicStatic(parent, skin_path, property_manager_id), m(std::make_unique<Impl>())
{
    m->path = skin_path;
    load(skin_path);
}

StaticImage::~StaticImage() = default;

void StaticImage::load(const std::string& path)
{
    const Skin* s = skin();
    // With no node or no skin, the image already in the spot stays.
    if (path.empty() || !s)
        return;
    std::shared_ptr<fw::Image> image = s->image_by_node(path);
    // Reached when the node has no "path" value and also when the file it names gives no image.
    if (!image)
        image = s->image_no_throw(path);
    // Set even when nothing was found, so moving to a node without an image clears the old one.
    // The control keeps its size and the spot is fitted to it, the reverse of set_image.
    m->spot.set_image(image);
    m->spot.set_dimensions(dimensions());
}

void StaticImage::set_image_path(const std::string& path)
{
    // The same path does not load again, even if set_image has put another picture in the spot
    // since.
    if (path == m->path)
        return;
    m->path = path;
    load(path);
}

const std::string& StaticImage::image_path() const { return m->path; }

void StaticImage::set_image(const std::shared_ptr<fw::Image>& image)
{
    m->spot.set_image(image);
    // An empty image clears the picture but leaves the control's size as it was.
    if (image)
        set_dimensions({image->GetWidth(), image->GetHeight()});
}

const std::shared_ptr<fw::Image>& StaticImage::image() const { return m->spot.image(); }
korvo::math::Dimensions2<int> StaticImage::image_dimensions() const { return m->spot.image_dimensions(); }
void StaticImage::set_scale(float scale) { m->spot.set_scale(scale); }
float StaticImage::scale() const { return m->spot.scale(); }
void StaticImage::set_mirror(bool mirror) { m->spot.set_mirror(mirror); }
bool StaticImage::is_mirrored() const { return m->spot.is_mirrored(); }
ImageSpot& StaticImage::spot() { return m->spot; }

void StaticImage::on_draw(fw::Graphics& graphics)
{
    // The base draws first, so the image lies on top of it.
    Control::on_draw(graphics);
    m->spot.draw(graphics);
}

void StaticImage::on_dimensions_changed()
{
    Control::on_dimensions_changed();
    // Keeps the spot as large as the control; without this the image would go on being drawn at
    // the old size.
    m->spot.set_dimensions(dimensions());
}

} // namespace korvo::engine
