#pragma once
// Loading an ".a3d" file with what lies beside it: textures (shared through one
// process-wide texture cache), videos named after a map, and the ".snd" cue file with
// the sound files of each cue.
//
//   auto animation = korvo::engine::a3d::load_animation("data/anim/door.a3d", 2);
//   if (animation) ... render it through an AnimationRender ...
//
// Names from the files (textures, frames, videos, cues) are looked up only inside the
// animation's folder; a name that is absolute or climbs out is dropped and logged.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/a3d/media.h"

namespace korvo::engine::a3d {

class Animation;

// How loading gets images and cue sounds; the code that owns them decides how a path
// without extension becomes one.
class AnimationLoaderBase {
public:
    virtual ~AnimationLoaderBase() = default;
    // The image of the path (no extension), null when there is none.
    virtual ImagePtr load_image(const std::string& path) = 0;
    // The sound of the name (no extension), its missing file replaced by the sound layer's
    // silent placeholder; an id of -1 when it cannot be had.
    virtual SoundPtr load_sound(const std::string& name);
};

// Images from the installed image source when there is one (tests), else the
// application's shared image of the path (its resource cache's "fw::image"), else, with
// no application (tools), decoded from the image file of the path (any known extension).
class DefaultAnimationLoader : public AnimationLoaderBase {
public:
    ImagePtr load_image(const std::string& path) override;
};

// Report modes of a load: how a missing texture is told.
enum ReportMode : std::int32_t { report_log = 0, report_message_box = 1, report_nothing = 2 };

// The path with every '\\' turned into '/', lower-cased.
std::string normalize_path(const std::string& path);

// Images by folder and stem, held weakly: an entry gives its image only while some map or
// other holder keeps it alive.
class TextureCache {
public:
    static TextureCache& instance();
    ImagePtr get(const std::string& name, const std::string& folder, AnimationLoaderBase& loader,
                 std::int32_t report_mode);
    void clear();
    std::size_t size() const;

private:
    mutable std::mutex m_lock;
    std::map<std::string, std::weak_ptr<fw::Image>> m_entries;
};

void clear_texture_cache();

// A new animation loaded with the default loader; null when the file is missing or damaged.
std::shared_ptr<Animation> load_animation(const std::string& path, std::int32_t report_mode = report_message_box);

} // namespace korvo::engine::a3d
