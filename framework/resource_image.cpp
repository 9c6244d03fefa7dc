// Framework images and fonts as cached resources.
#include "framework/resource_image.h"

#include "framework/app_base.h"
#include "framework/d3d_interface.h"
#include "framework/image_font.h"
#include "imaging/images/image_link.h"
#include "imaging/images/image_loader.h"
#include "imaging/images/memory_image.h"
#include "data_access/pak_interface.h"

namespace fw {
namespace {

bool purge_after_load()
{
    const AppBase* app = AppBase::instance();
    // With no application to ask, the answer is to purge.
    return app ? app->purge_after_load() : true;
}

// Purges when the application asks for it (at once, or once uploaded when loaded
// where the frame is drawn), otherwise keeps the bits for good.
void settle_bits(MemoryImage& image)
{
    if (!purge_after_load()) {
        image.m_purge_bits = false;
        return;
    }
    purge_loaded_bits(image);
}

// Goes through the application's cache when there is one. Otherwise each call loads a new resource
// that nothing shares, and every type other than the image type is taken as a font.
korvo::resources::ResourcePtr cached(const std::string& type, const std::string& path)
{
    if (korvo::resources::ResourceManager* cache = korvo::resources::application_cache())
        return cache->get(type, path, "");
    if (type == image_type())
        return std::make_shared<ResourceImage>(path, "");
    return std::make_shared<ResourceFont>(path, "");
}

} // namespace

const std::string& image_type()
{
    static const std::string name = "fw::image";
    return name;
}

const std::string& font_type()
{
    static const std::string name = "fw::font";
    return name;
}

// ---- images ---------------------------------------------------------------------------

ResourceImage::ResourceImage(const std::string& path, const std::string& options) : Resource(path, options)
{
    // A path that the link cache resolves uses that view as it is: nothing is decoded here and no
    // files are watched.
    if (std::shared_ptr<MemoryImage> view = ImageLinkCache::instance().resolve(path, true)) {
        m_image = std::move(view);
        return;
    }
    // The files are looked for once: the same look-up decodes them and names the files
    // to watch.
    LoadedImageFiles loaded = load_image_files(path, true);
    // On failure the resource still exists, with a null image and a memory size of 0.
    if (!loaded.image)
        return;
    auto image = std::make_shared<MemoryImage>();
    image->m_file_path = path;
    if (!set_image_bits(*image, std::move(*loaded.image), true))
        return;
    settle_bits(*image);
    m_image = std::move(image);
    m_image_watcher.set_path(loaded.image_file);
    m_alpha_watcher.set_path(loaded.alpha_file);
    // Both files lead to the same reload, since the picture is made from the two together. The
    // callbacks hold this object's address, so the object must not be moved or copied while they
    // are set.
    m_image_watcher.set_callback([this] { reload(); });
    m_alpha_watcher.set_callback([this] { reload(); });
}

ResourceImage::~ResourceImage() = default;

std::uint32_t ResourceImage::memory_size() const { return m_image ? std::uint32_t(m_image->memory_size()) : 0; }

void ResourceImage::check_file()
{
    m_image_watcher.check();
    m_alpha_watcher.check();
}

// Decodes into the existing image object, so everyone who already holds the pointer gets the new
// pixels. When the file no longer reads, the image is cleared instead of keeping its old picture,
// and the change is announced either way.
void ResourceImage::reload()
{
    auto* image = dynamic_cast<MemoryImage*>(m_image.get());
    // Leaves alone a resource without a memory image, and an image that belongs to an atlas.
    if (!image || image->atlas())
        return;
    ImageLib::ImagePtr bits = load_image_file(path(), true);
    if (bits && set_image_bits(*image, std::move(*bits), true))
        settle_bits(*image);
    else
        image->Clear();
    notify_changed();
}

// ---- fonts ----------------------------------------------------------------------------

ResourceFont::ResourceFont(const std::string& path, const std::string& options) : Resource(path, options)
{
    if (!paklib::p_FileExists(path))
        return;
    auto data = std::make_shared<FontData>();
    // The font's pictures are fetched as image resources themselves, so with a cache, fonts that
    // name the same picture go through the same entry. The watcher below follows the descriptor
    // only.
    data->set_image_loader([](const std::string& image_path) { return image_resource(image_path); });
    if (!data->load(path))
        return;
    m_font = std::make_shared<ImageFont>(std::move(data));
    m_watcher.set_path(path);
    m_watcher.set_callback([this] { reload(); });
}

ResourceFont::~ResourceFont() = default;

std::uint32_t ResourceFont::memory_size() const { return m_font ? std::uint32_t(m_font->memory_size()) : 0; }

void ResourceFont::reload()
{
    auto* font = dynamic_cast<ImageFont*>(m_font.get());
    if (!font)
        return;
    // The result is not needed: a descriptor that fails to read leaves the old font in place, and
    // the notice goes out in both cases.
    font->reload();
    notify_changed();
}

// ---- loaders and getters --------------------------------------------------------------

korvo::resources::ResourcePtr ResourceImageLoader::load(const std::string& path, const std::string& options)
{
    // The loader hands back a resource even when the file could not be read; callers find that out
    // from its null image.
    return std::make_shared<ResourceImage>(path, options);
}

korvo::resources::ResourcePtr ResourceFontLoader::load(const std::string& path, const std::string& options)
{
    return std::make_shared<ResourceFont>(path, options);
}

void register_resource_loaders(korvo::resources::ResourceManager& cache)
{
    // The names must be the ones cached() asks for, or the look-ups would not reach these loaders.
    cache.register_loader(image_type(), std::make_shared<ResourceImageLoader>());
    cache.register_loader(font_type(), std::make_shared<ResourceFontLoader>());
}

std::shared_ptr<Image> image_resource(const std::string& path)
{
    // The cast gives null both for a missing resource and for one of another type. The image is
    // shared, so it outlives the resource when no cache keeps that.
    auto resource = std::dynamic_pointer_cast<ResourceImage>(cached(image_type(), path));
    return resource ? resource->image() : nullptr;
}

std::shared_ptr<Font> font_resource(const std::string& path)
{
    auto resource = std::dynamic_pointer_cast<ResourceFont>(cached(font_type(), path));
    return resource ? resource->font() : nullptr;
}

void purge_loaded_bits(MemoryImage& image)
{
    AppBase* app = AppBase::instance();
    if (!app) {
        image.PurgeBits();
        return;
    }
    // A group's loader reads the renderer under the lock that guards its replacement.
    std::lock_guard lock(app->renderer_lock());
    // When defer_purge answers true, the renderer has taken the purge over and the bits stay for
    // now. With no renderer, or one that declines, they are dropped here, still under the lock.
    if (!app->renderer() || !app->renderer()->defer_purge(image, true))
        image.PurgeBits();
}

} // namespace fw
