#pragma once
// Image links: an image name may stand for a rectangle of a shared atlas texture. A
// small text file beside the image's name, with the extension ".ilnk", says which
// texture and which rectangle (docs/formats/ilnk.md):
//
//   texture=..\gui_atlas.png
//   rect=10,20,64,32
//
// The link cache reads every link file once, decodes every atlas once and hands out
// views on it; an atlas is freed once its last view is destroyed. One lock guards the
// cache: images are made on loader threads as well as on the main thread.
#include "imaging/images/image.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace fw {

class MemoryImage;

struct ImageLink {
    Rect rect;           // all 0 until a valid "rect=" line
    std::string texture; // empty until a "texture=" line
};

// The link of a link file's bytes (only the first 1024 are looked at).
ImageLink parse_image_link(std::string_view bytes);
// The link file of an image path: the extension replaced by ".ilnk".
std::string image_link_file(const std::string& path);
// The atlas path of a link's texture, relative to the folder of the image path: each
// "..\" steps out of one folder. Empty when the texture would leave the data root.
std::string image_link_texture_path(const std::string& path, const std::string& texture);

class ImageLinkCache {
public:
    static ImageLinkCache& instance();

    // A new view on the atlas rectangle of the path's link, or null when the path has no
    // link file or its texture cannot be decoded.
    std::shared_ptr<MemoryImage> resolve(const std::string& path, bool commit);
    // One view of the atlas is gone (from the destructor of a link-flagged view).
    void release(const Image* atlas);
    // Forgets every link and atlas (when the application is destroyed).
    void clear();

    std::size_t link_count() const;
    std::size_t atlas_count() const;

private:
    struct User {
        std::string texture;
        std::int32_t count = 0;
    };
    mutable std::recursive_mutex m_mutex;
    std::map<std::string, ImageLink> m_links;
    std::map<std::string, std::shared_ptr<MemoryImage>> m_textures;
    std::map<const Image*, User> m_users;
};

} // namespace fw
