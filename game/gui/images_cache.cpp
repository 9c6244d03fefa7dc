/*
 * Finds images, animations and sounds by path and reports the missing ones. Images and animations
 * go through a loader shared by the whole process, or through the media skin when none is
 * installed, while sounds come from the application's resource cache. Each ImagesCache object
 * itself keeps just the coin image and the shadows. A failed lookup gives null or is left out of
 * the list, so callers must be ready for both.
 */
#include "game/gui/images_cache.h"
#include "game/gui/media_skin.h"

#include "data_access/config.h"
#include "data_access/pak_interface.h"
#include "engine/a3d/loading.h"
#include "engine/gui/skin.h"
#include "engine/sound.h"
#include "resources/resource.h"
#include "k/io/file.h"
#include "k/log.h"
#include "k/profiler.h"
#include "k/random.h"

#include <exception>

namespace korvo::game::gui {

using lib::check_existance;
using lib::no_check;
using lib::play_sound_rand_files_existent;

namespace {

ImagesCache::ImageLoader& image_loader()
{
    // Built at first use, so a loader can be installed at any point of start-up; all ImagesCache
    // objects share it.
    static ImagesCache::ImageLoader loader;
    return loader;
}

ImagesCache::AnimationLoader& animation_loader()
{
    static ImagesCache::AnimationLoader loader;
    return loader;
}

ImagesCache::ImagePtr image_of(const std::string& path, bool no_cache)
{
    // An installed loader has the last word: its null is not followed by a try with the media
    // skin.
    if (image_loader())
        return image_loader()(path, no_cache);
    const engine::Skin* skin = media_skin();
    return skin ? skin->get_image(path, no_cache) : nullptr;
}

ImagesCache::AnimationPtr animation_of(const std::string& path)
{
    return load_animation_logged(path, [&]() -> ImagesCache::AnimationPtr {
        if (animation_loader())
            return animation_loader()(path);
        const engine::Skin* skin = media_skin();
        return skin ? skin->get_a3d_animation(path) : nullptr;
    });
}

const std::string& objects_images_folder()
{
    // The setting object is made once, and later calls only read it.
    static engine::ConfigValueReadOnly<std::string> folder("data/@objects_images_folder", "data\\Gui\\Objects");
    return folder.get();
}

// The sound layer's id of no loaded sound.
constexpr int no_sound = -1;

// Only a forward slash counts. An object path such as "coin_2" matches because object_image()
// joins it to the folder with "/".
bool is_coin(const std::string& path) { return path.find("/coin") != std::string::npos; }

} // namespace

void ImagesCache::set_image_loader(ImageLoader loader) { image_loader() = std::move(loader); }
void ImagesCache::set_animation_loader(AnimationLoader loader) { animation_loader() = std::move(loader); }

ImagesCache::ImagePtr ImagesCache::load_image(const std::string& path, int check_type)
{
    const bool coin = is_coin(path);
    // Once a coin image is held, other coin paths get it without being looked up.
    if (coin && m_coin)
        return m_coin;
    // Kept out of the skin's own cache: a level's images go with the level.
    ImagePtr image = image_of(path, true);
    if (!image && check_type == check_existance) {
        const LogEntry entry = default_info_channel.entry();
        entry << "current_directory = \"" << current_directory() << "\")" << std::endl;
        entry << "p_FileExists(" << path << ".png) = " << (paklib::p_FileExists(path + ".png") ? 1 : 0) << std::endl;
        soft_check_failed("Could not load image: ", path);
    }
    // A failed load stores null, so the next coin path tries again.
    if (coin)
        m_coin = image;
    return image;
}

ImagesCache::AnimationPtr ImagesCache::load_a3d(const std::string& path, int check_type)
{
    const std::string lower = to_lower_copy(path);
    AnimationPtr animation = animation_of(lower);
    // "Gui/Fly" is tried as "gui/fly" and then as "gui/fly.a3d". A path with ".a3d" anywhere in it
    // gets one try.
    if (!animation && lower.find(".a3d") == std::string::npos)
        animation = animation_of(lower + ".a3d");
    if (!animation && check_type == check_existance)
        soft_check_failed("Could not load a3d: ", lower);
    return animation;
}

void ImagesCache::preload(const std::string& path)
{
    load_image(path, no_check);
    load_a3d(path, no_check);
}

std::vector<int> ImagesCache::sound_sources(const std::string& name, bool create_empty_wav, int check_type)
{
    ProfileScope scope("ImagesCache::sound_sources()");
    const std::vector<std::string> files = play_sound_rand_files_existent(name);
    if (files.empty() && create_empty_wav)
        soft_check_failed("!files.empty() || !create_empty_wav");
    if (files.empty() && check_type == check_existance)
        soft_check_failed("!files.empty() || check_type != check_existance");
    std::vector<int> sound_sources_ids;
    // Each listed file is loaded with checking on, whatever check_type says, so a file that fails
    // is logged by itself. The result can be shorter than the list of files, and its indices need
    // not match the variants' numbers.
    for (const std::string& file : files) {
        const int id = load_sound(file, create_empty_wav, check_existance);
        if (id != no_sound)
            sound_sources_ids.push_back(id);
    }
    // Covers files that were found but gave no id; an empty list was reported above.
    if (sound_sources_ids.empty() && !files.empty() && check_type == check_existance)
        soft_check_failed("!sound_sources_ids.empty() || files.empty() || check_type != check_existance");
    return sound_sources_ids;
}

ImagesCache::ImagePtr ImagesCache::shadow_image(const std::string& id)
{
    auto it = m_shadows.find(id);
    if (it != m_shadows.end())
        return it->second;
    ImagePtr image = image_of(objects_images_folder() + "/shadows/" + id, true);
    if (!image)
        soft_check_failed("Не получилось загрузить картинку тени для shadow_data_id = ", id);
    // Null is stored too, which keeps the failure from being logged again; after clear_shadows()
    // the id is tried anew.
    m_shadows.emplace(id, image);
    return image;
}

ImagesCache::ImagePtr ImagesCache::object_image(const std::string& relative_path)
{
    return load_image(objects_images_folder() + "/" + relative_path, no_check);
}

int load_sound(const std::string& file_path, bool create_empty_wav, int check_type)
{
    // No resource cache and no sound resource end alike, with this id.
    int id = no_sound;
    // The application's resource cache, as the skins' media take theirs.
    if (resources::ResourceManager* cache = resources::application_cache())
        if (auto sound = engine::sound_resource(*cache, file_path, create_empty_wav))
            id = sound->id();
    if (id == no_sound && (check_type == check_existance || create_empty_wav))
        soft_check_failed("Could not load sound: file_path = \"", file_path, "\" create_empty_wav = ",
                          create_empty_wav ? "true" : "false");
    return id;
}

void play_sound_rand(const std::string& name)
{
    ProfileScope scope("play_sound_rand()");
    const std::vector<std::string> files = play_sound_rand_files_existent(name);
    // The cast to unsigned comes before the remainder, so the index stays in range: 7 with 3 files
    // picks index 1. One branch is a temporary, so the choice is a string of its own, which the
    // reference keeps alive to the end of the function.
    const std::string& file = files.empty() ? name + "_0" : files[std::size_t(korvo::rand()) % files.size()];
    engine::play_sound_file(file, false, true);
}

} // namespace korvo::game::gui
