#pragma once
// The one way screens, renderers, fouls and mini-games obtain images, scene animations
// and sounds by path, with uniform logging of what is missing: the images of the skin
// (the paths that contain "/coin" share the first coin image that loaded), the a3d
// animations by lower-cased path with or without ".a3d", the catalogue's shadow images
// (loaded once per id, failures remembered) and objects' images, the loaded sound ids
// of every variant of a sound name. The level desktop owns one and hands it to its
// drawers, fouls and shadows.
#include "game/lib/media_paths.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fw {
class Image;
}
namespace korvo::engine::a3d {
class Animation;
}

namespace korvo::game::gui {

class ImagesCache {
public:
    using ImagePtr = std::shared_ptr<fw::Image>;
    using AnimationPtr = std::shared_ptr<engine::a3d::Animation>;
    // Where images and animations come from: the application installs its skins'
    // lookups (engine_skins.h); without them the process's application skin serves,
    // else the common skin. no_cache keeps an image out of the skin's own cache.
    using ImageLoader = std::function<ImagePtr(const std::string& path, bool no_cache)>;
    using AnimationLoader = std::function<AnimationPtr(const std::string& path)>;

    static void set_image_loader(ImageLoader loader);
    static void set_animation_loader(AnimationLoader loader);

    // Checked (check_existance): a missing image is logged with the current folder
    // and whether the pak has the path with ".png".
    ImagePtr load_image(const std::string& path, int check_type);
    AnimationPtr load_a3d(const std::string& path, int check_type);
    // Loads both, checking neither, so that whichever exists sits in the resource cache.
    void preload(const std::string& path);
    // The loaded ids of the name's variants, in order; the no-sound id is left out.
    std::vector<int> sound_sources(const std::string& name, bool create_empty_wav, int check_type);

    // "data/@objects_images_folder" + "/shadows/" + id, loaded on first use; a missing
    // image is logged once and answered empty from then on.
    ImagePtr shadow_image(const std::string& shadow_data_id);
    void clear_shadows() { m_shadows.clear(); }
    // "data/@objects_images_folder" + "/" + the path, not checked.
    ImagePtr object_image(const std::string& relative_path);

private:
    ImagePtr m_coin;
    std::map<std::string, ImagePtr> m_shadows;
};

// The id of the sound resource of the path through the application's resource cache
// (create_empty_wav: a silent sound stands in for a missing file), or the no-sound id,
// logged when checking or when a substitute was asked for.
int load_sound(const std::string& file_path, bool create_empty_wav, int check_type);

// Plays one variant of the name at random, once; with none, name + "_0" (the sound
// layer deals with the missing file).
void play_sound_rand(const std::string& name);

} // namespace korvo::game::gui
