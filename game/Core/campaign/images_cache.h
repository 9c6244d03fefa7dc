#pragma once
// The small image store of a screen that draws level objects: the shadow images of
// the catalogue (loaded once per shadow id, failures remembered), the one shared coin
// image and the objects' images from the objects' image folder.
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace fw {
class Image;
}

namespace korvo::game::core {

class ImagesCache {
public:
    using ImagePtr = std::shared_ptr<fw::Image>;
    // Loads an image by path (no_cache: not kept in the skin's own cache); null when
    // it cannot. The application installs the skin's image lookup.
    using ImageLoader = std::function<ImagePtr(const std::string& path, bool no_cache)>;

    ImagesCache() = default;
    ~ImagesCache() = default;

    static void set_image_loader(ImageLoader loader);

    // Paths containing "/coin" share one image; a required image that does not come
    // is logged.
    ImagePtr load_image(const std::string& path, bool required);
    // "data/@objects_images_folder" + "/shadows/" + id, loaded on first use; a missing
    // image is logged once and answered empty from then on.
    ImagePtr shadow_image(const std::string& shadow_data_id);
    void clear_shadows() { m_shadows.clear(); }
    // "data/@objects_images_folder" + "/" + the path, not required.
    ImagePtr object_image(const std::string& relative_path);

private:
    ImagePtr m_coin;
    std::map<std::string, ImagePtr> m_shadows;
};

} // namespace korvo::game::core
