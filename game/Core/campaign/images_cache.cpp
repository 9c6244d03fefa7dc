/*
 * Loads images through one loader shared by all caches and keeps shadows and the coin per cache
 * object. Until a loader is installed, each load answers null. Object images take the same route
 * as other paths, so one with "/coin" in it also gets the shared coin.
 */
#include "game/Core/campaign/images_cache.h"

#include "k/io/file.h"
#include "k/log.h"
#include "data_access/config.h"

namespace korvo::game::core {

namespace {
ImagesCache::ImageLoader& loader()
{
    static ImagesCache::ImageLoader l;
    return l;
}

const std::string& objects_images_folder()
{
    static engine::ConfigValueReadOnly<std::string> folder("data/@objects_images_folder", "data\\Gui\\Objects");
    return folder.get();
}

ImagesCache::ImagePtr load(const std::string& path, bool no_cache)
{
    return loader() ? loader()(path, no_cache) : nullptr;
}
} // namespace

void ImagesCache::set_image_loader(ImageLoader l) { loader() = std::move(l); }

ImagesCache::ImagePtr ImagesCache::load_image(const std::string& path, bool required)
{
    const bool coin = path.find("/coin") != std::string::npos;
    // The first coin loaded serves later coin paths, even different ones; a null coin is not a
    // hit, so a failed load is tried again.
    if (coin && m_coin)
        return m_coin;
    ImagePtr image = load(path, true);
    if (!image && required)
        soft_check_failed("cannot load image '", path, "' (current folder '", current_directory(), "')");
    if (coin)
        m_coin = image;
    return image;
}

ImagesCache::ImagePtr ImagesCache::shadow_image(const std::string& id)
{
    auto it = m_shadows.find(id);
    if (it != m_shadows.end())
        return it->second;
    ImagePtr image = load(objects_images_folder() + "/shadows/" + id, true);
    if (!image)
        soft_check_failed("Не получилось загрузить картинку тени для shadow_data_id = ", id);
    // Null is stored too, which stops a missing shadow from being loaded and logged again until
    // clear_shadows.
    m_shadows.emplace(id, image);
    return image;
}

ImagesCache::ImagePtr ImagesCache::object_image(const std::string& relative_path)
{
    return load_image(objects_images_folder() + "/" + relative_path, false);
}

} // namespace korvo::game::core
