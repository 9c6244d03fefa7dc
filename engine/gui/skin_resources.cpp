// What a skin hands out besides values: images, fonts and scene animations by resource
// id (the resource list), by file (the resource cache, with a cache of the skin's own in
// front) and by node, resource groups, and frame animations of images.
#include "engine/gui/skin.h"

#include "framework/font.h"
#include "imaging/images/image.h"
#include "framework/resource_image.h"
#include "k/exception.h"
#include "k/io/file.h"
#include "k/log.h"
#include "k/profiler.h"
#include "engine/a3d/animation_render.h"
#include "engine/a3d/loading.h"
#include "engine/a3d/scene.h"
#include "engine/a3d_resource.h"
#include "engine/gui/animation_data.h"
#include "engine/resource_manager.h"
#include "data_access/user_paths.h"
#include "resources/resource.h"

#include <cstdio>
#include <locale>
#include <mutex>

namespace korvo::engine {
namespace {

// Process-wide, shared by both skins.
std::mutex& image_lock()
{
    // Built on the first call, which the language makes thread-safe. It guards m_images of both
    // skins and is held while an image loads, so a slow load in one skin also holds up image
    // lookups in the other.
    static std::mutex lock;
    return lock;
}
// Separate from the image lock, so loading a scene animation does not hold up get_image.
std::mutex& animation_lock()
{
    static std::mutex lock;
    return lock;
}
// Recursive because frame_animation by path calls frame_animation by image while it still holds
// the lock; a plain mutex would hang there. The image lock is taken inside this one, through
// get_image, so code that holds the image lock must not ask for frame data.
std::recursive_mutex& frame_animation_lock()
{
    static std::recursive_mutex lock;
    return lock;
}
// Held for a whole group load or release, so the two cannot overlap on a resource list, even from
// different skins.
std::mutex& group_loading_lock()
{
    static std::mutex lock;
    return lock;
}

// The format must hold exactly one %s, for the id. An id too long for the buffer is cut by
// snprintf, not written past its end.
[[noreturn]] void not_found(const char* format, const std::string& id)
{
    char message[1024];
    std::snprintf(message, sizeof message, format, id.c_str());
    throw_runtime_error(KORVO_HERE, message);
}

// Goes through the process-wide resource cache when there is one, else reads the file directly and
// reports to the log. It neither looks in nor fills the skin's own m_animations; that is left to
// the caller.
std::shared_ptr<a3d::Animation> scene_animation(const std::string& path)
{
    if (korvo::resources::ResourceManager* cache = korvo::resources::application_cache())
        return a3d_resource(*cache, path);
    return a3d::load_animation(path, a3d::report_log);
}

// Spellings of one path must share one cache entry: "Data\Fonts\Main.fnt" and
// "data/fonts/main.fnt" both give the second form.
std::string font_key(const std::string& path)
{
    std::string key = path;
    for (char& c : key) {
        if (c == '\\')
            c = '/';
        // The locale form of tolower takes a char as it is, so bytes above 127 need no cast to
        // unsigned char as they would with the C function.
        c = std::tolower(c, std::locale());
    }
    return key;
}

} // namespace

// ---- by resource id --------------------------------------------------------------------

std::shared_ptr<fw::Image> Skin::image_no_throw(const std::string& id) const
{
    if (!m_manifest)
        return nullptr;
    // The setting is read at each call, so switching it takes effect from the next request on.
    return load_on_demand() ? m_manifest->get_image(id) : m_manifest->image_handle(id);
}

std::shared_ptr<fw::Image> Skin::image(const std::string& id) const
{
    std::shared_ptr<fw::Image> found = image_no_throw(id);
    if (!found)
        not_found("Image resource not found: %s", id);
    return found;
}

std::shared_ptr<fw::Font> Skin::font_no_throw(const std::string& id) const
{
    if (!m_manifest)
        return nullptr;
    return load_on_demand() ? m_manifest->get_font(id) : m_manifest->font_handle(id);
}

std::shared_ptr<fw::Font> Skin::font(const std::string& id) const
{
    std::shared_ptr<fw::Font> found = font_no_throw(id);
    if (!found)
        not_found("Font resource not found: %s", id);
    return found;
}

void Skin::load_resources(const std::string& group) const
{
    std::lock_guard lock(group_loading_lock());
    // With on-demand loading the entries come one at a time through image_no_throw and
    // font_no_throw, so there is no group work to do.
    if (load_on_demand() || !m_manifest)
        return;
    if (!m_manifest->load_resources(group)) {
        const std::string text = m_manifest->error_text();
        // Logged before raising, so the text is on record even when a caller catches the exception
        // and goes on.
        korvo::default_error_channel.entry() << text << std::endl;
        throw_runtime_error(KORVO_HERE, text.c_str());
    }
}

void Skin::release_resources(const std::string& group) const
{
    std::lock_guard lock(group_loading_lock());
    if (load_on_demand() || !m_manifest)
        return;
    // Only the resource list is told; the skin's by-file caches keep their entries.
    m_manifest->delete_resources(group);
}

// ---- by file ---------------------------------------------------------------------------

std::shared_ptr<fw::Image> Skin::get_image(const std::string& path, bool no_cache) const
{
    ProfileScope scope("Skin::get_image");
    // The lock covers the load as well as the lookup, so two threads that ask for the same new
    // path do not both load it: the second waits and finds the cached result.
    std::lock_guard lock(image_lock());
    // The cache is asked even with no_cache, which only stops a new result from being stored. The
    // key has no language in it, so an entry stays the same after set_language until
    // clear_image_cache empties the map.
    if (auto it = m_images.find(path); it != m_images.end()) {
        ProfileScope hit("exists in cache");
        return it->second;
    }
    std::shared_ptr<fw::Image> found;
    {
        ProfileScope local("load by resource_local_path");
        // The language's form of the path comes first, so a translated picture wins over the
        // common one, which is tried only when this gives nothing.
        found = fw::image_resource(resource_local_path(path, language()));
    }
    if (!found) {
        ProfileScope original("load by orig path");
        found = fw::image_resource(path);
    }
    if (!no_cache)
        m_images[path] = found;
    return found;
}

// The same steps as get_image, with a lock and map of its own; clear_image_cache does not empty
// that map.
std::shared_ptr<a3d::Animation> Skin::get_a3d_animation(const std::string& path, bool no_cache) const
{
    ProfileScope scope("Skin::get_a3d_animation");
    std::lock_guard lock(animation_lock());
    if (auto it = m_animations.find(path); it != m_animations.end()) {
        ProfileScope hit("exists in cache");
        return it->second;
    }
    std::shared_ptr<a3d::Animation> found;
    {
        ProfileScope local("load by resource_local_path");
        found = scene_animation(resource_local_path(path, language()));
    }
    if (!found) {
        ProfileScope original("load by orig path");
        found = scene_animation(path);
    }
    if (!no_cache)
        m_animations[path] = found;
    return found;
}

std::shared_ptr<fw::Font> Skin::font_by_path(const std::string& path, bool no_cache) const
{
    const std::string key = font_key(path);
    // An empty path ends here, before the cache or the font loader is asked.
    if (key.empty())
        return nullptr;
    if (auto it = m_fonts.find(resource_local_path(key, language())); it != m_fonts.end())
        return it->second;
    if (auto it = m_fonts.find(key); it != m_fonts.end())
        return it->second;
    std::shared_ptr<fw::Font> found = fw::font_resource(key);
    // A font that was not found leaves no entry, so the next call tries the loader again, unlike
    // get_image, which remembers the miss.
    if (found && !no_cache)
        m_fonts[key] = found;
    return found;
}

// ---- by node ---------------------------------------------------------------------------

std::shared_ptr<fw::Image> Skin::image_by_node(const std::string& node, bool no_cache) const
{
    const std::string value = string(node, "path", "");
    if (value.empty())
        return nullptr;
    // The two strings are simply joined, which relies on the data folder ending in "/": "data/"
    // and "ui/logo.png" give "data/ui/logo.png".
    return get_image(data_path() + value, no_cache);
}

void Skin::prefetch_image_by_node(const std::string& node) const
{
    const std::string value = string(node, "path", "");
    korvo::resources::ResourceManager* cache = korvo::resources::application_cache();
    if (value.empty() || !cache)
        return;
    const std::string path = data_path() + value;
    // The two paths must be built just as image_by_node and get_image build them, or the later
    // request would not match what was loaded ahead. Both are queued because it is not known here
    // which of them exists. The skin's own cache is not touched.
    cache->prefetch({{fw::image_type(), resource_local_path(path, language()), ""}, {fw::image_type(), path, ""}});
}

// Takes the full path, data folder included, and it should be the same string that
// get_a3d_animation is given later. Without a resource cache this does nothing, and the animation
// loads when it is asked for.
void Skin::prefetch_a3d_animation(const std::string& path) const
{
    korvo::resources::ResourceManager* cache = korvo::resources::application_cache();
    if (path.empty() || !cache)
        return;
    cache->prefetch({{a3d_type(), resource_local_path(path, language()), ""}, {a3d_type(), path, ""}});
}

std::shared_ptr<fw::Font> Skin::font_by_node(const std::string& node) const
{
    const std::string id = string(node, "id", "");
    if (id.empty())
        return nullptr;
    // A node without an "id" gives an empty handle, but an "id" that yields no font raises, so
    // callers must be ready for both.
    return font(id);
}

std::shared_ptr<a3d::AnimationRender> Skin::animation_render(const std::string& node) const
{
    const std::string value = string(node, "path", "");
    // Made before the animation is looked for, so the caller gets a render object even when the
    // node has no path or its animation does not load.
    auto render = std::make_shared<a3d::AnimationRender>();
    if (!value.empty())
        if (std::shared_ptr<a3d::Animation> animation = scene_animation(data_path() + value))
            render->set_animation(std::move(animation));
    return render;
}

// Forgets the misses too, so a file that was absent is looked for again. Images already handed out
// live on through their own shared pointers.
void Skin::clear_image_cache() const
{
    std::lock_guard lock(image_lock());
    m_images.clear();
}

// ---- frame animations ------------------------------------------------------------------

std::shared_ptr<AnimationData> Skin::frame_animation(const std::shared_ptr<fw::Image>& image, bool no_cache) const
{
    std::lock_guard lock(frame_animation_lock());
    // No image still gives usable data, so this overload does not return null.
    if (!image)
        return std::make_shared<AnimationRegularData>(FrameSize{}, 1, 1);
    // Without a path there is no key: cached under an empty one, all such images would share the
    // first one's frames.
    if (image->m_file_path.empty())
        return std::make_shared<AnimationRegularData>(*image);
    if (auto it = m_frame_animations.find(image->m_file_path); it != m_frame_animations.end())
        return it->second;
    std::shared_ptr<AnimationData> data;
    auto optimized = std::make_shared<AnimationOptimizedData>();
    // The optimized data is kept only when its file loads; otherwise the object is dropped and the
    // grid is taken from the image.
    if (optimized->load(frame_animation_file(image->m_file_path)))
        data = std::move(optimized);
    else
        data = std::make_shared<AnimationRegularData>(*image);
    if (!no_cache)
        m_frame_animations[image->m_file_path] = data;
    return data;
}

std::shared_ptr<AnimationData> Skin::frame_animation(const std::string& path, bool no_cache) const
{
    std::lock_guard lock(frame_animation_lock());
    if (auto it = m_frame_animations.find(path); it != m_frame_animations.end())
        return it->second;
    auto optimized = std::make_shared<AnimationOptimizedData>();
    // Tried before the image is touched, so a path with a frame file costs no image load.
    if (optimized->load(frame_animation_file(path))) {
        if (!no_cache)
            m_frame_animations[path] = optimized;
        return optimized;
    }
    // Fetched without entering the image cache; the regular data is cached under the
    // image's own file path.
    std::shared_ptr<fw::Image> found = get_image(path, true);
    // The lock is taken a second time here. The other overload repeats the search under the
    // image's own file path, which may differ from the one asked for, since get_image prefers the
    // language's form.
    return found ? frame_animation(found, no_cache) : nullptr;
}

} // namespace korvo::engine
