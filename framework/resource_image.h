#pragma once
// Framework images and fonts as resources of the resource cache: every image the
// program asks for by file goes through fw::image_resource, so each file is decoded
// once and shared. Both kinds watch their source files and reload in place when a
// file's last-write time changes (the cache's check_and_reload).
//
//   fw::ImagePtr image = fw::image_resource("data/gui/button");   // empty when missing
//   fw::FontPtr font = fw::font_resource("data/fonts/main.txt");
//
// An image name may stand for a rectangle of an atlas (fw::ImageLinkCache). Without an
// application cache (tests, tools) the getters load anew on each call.
#include "framework/file_watcher.h"
#include "resources/resource.h"

#include <memory>
#include <string>

namespace fw {

class Font;
class Image;
class ImageFont;
class MemoryImage;

const std::string& image_type(); // "fw::image"
const std::string& font_type();  // "fw::font"

class ResourceImage : public korvo::resources::Resource {
public:
    ResourceImage(const std::string& path, const std::string& options);
    ~ResourceImage() override;

    std::uint32_t memory_size() const override;
    bool is_empty() const override { return !m_image; }
    bool is_data_shared() const override { return !m_image || m_image.use_count() > 1; }
    void check_file() override;
    void reload();

    const std::shared_ptr<Image>& image() const { return m_image; }
    const FileWatcher& image_watcher() const { return m_image_watcher; }
    const FileWatcher& alpha_watcher() const { return m_alpha_watcher; }

private:
    std::shared_ptr<Image> m_image;
    FileWatcher m_image_watcher, m_alpha_watcher;
};

class ResourceFont : public korvo::resources::Resource {
public:
    ResourceFont(const std::string& path, const std::string& options);
    ~ResourceFont() override;

    std::uint32_t memory_size() const override;
    bool is_empty() const override { return !m_font; }
    bool is_data_shared() const override { return m_font.use_count() > 1; }
    void check_file() override { m_watcher.check(); }
    void reload();

    const std::shared_ptr<Font>& font() const { return m_font; }

private:
    std::shared_ptr<Font> m_font;
    FileWatcher m_watcher;
};

class ResourceImageLoader : public korvo::resources::ResourceLoader {
public:
    korvo::resources::ResourcePtr load(const std::string& path, const std::string& options) override;
};

class ResourceFontLoader : public korvo::resources::ResourceLoader {
public:
    korvo::resources::ResourcePtr load(const std::string& path, const std::string& options) override;
};

// Registers the "fw::image" and "fw::font" loaders with a cache.
void register_resource_loaders(korvo::resources::ResourceManager& cache);

// Packs a freshly loaded image's bits: at once without a renderer, otherwise once its
// upload has used them or after a wait in the renderer's list (D3DInterface::defer_purge),
// so that pixels about to be drawn are not packed and unpacked on their way.
void purge_loaded_bits(MemoryImage& image);

// The image (font) of a file from the application's cache; empty when it cannot be had.
std::shared_ptr<Image> image_resource(const std::string& path);
std::shared_ptr<Font> font_resource(const std::string& path);

} // namespace fw
