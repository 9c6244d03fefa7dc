#pragma once
// A static image: a control that shows one image through an image spot of its size.
// From a skin node p the image is the file named by p's "path" value, or else the
// image registered under p itself; a node with neither shows nothing.
//
//   StaticImage logo(&screen, "menu/logo", "lang_property_manager_id");
//   logo.set_image(other);   // the control takes the image's size
#include "engine/gui/static_text.h"

#include <memory>
#include <string>

namespace fw {
class Image;
}

namespace korvo::engine {

class ImageSpot;

class StaticImage : public BasicStatic {
public:
    StaticImage();
    explicit StaticImage(Control* parent);
    StaticImage(const std::string& skin_path, const std::string& property_manager_id);
    StaticImage(Control* parent, const std::string& skin_path, const std::string& property_manager_id);
    ~StaticImage() override;

    // Loads the node's image when the path is a new one.
    void set_image_path(const std::string& path);
    const std::string& image_path() const;
    // The control takes the image's size.
    void set_image(const std::shared_ptr<fw::Image>& image);
    const std::shared_ptr<fw::Image>& image() const;
    korvo::math::Dimensions2<int> image_dimensions() const;
    void set_scale(float scale);
    float scale() const;
    void set_mirror(bool mirror);
    bool is_mirrored() const;
    ImageSpot& spot();

    bool is_editable() override { return true; }
    void on_draw(fw::Graphics& graphics) override;
    void on_dimensions_changed() override;

private:
    struct Impl;
    void load(const std::string& path);
    std::unique_ptr<Impl> m;
};

} // namespace korvo::engine
