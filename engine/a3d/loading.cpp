// Loading an animation with its textures, videos and sound cues.
#include "engine/a3d/loading.h"

#include <algorithm>

#include "framework/app_base.h"
#include "imaging/images/image.h"
#include "imaging/images/image_loader.h"
#include "imaging/images/memory_image.h"
#include "data_access/pak_interface.h"
#include "k/io/file.h"
#include "k/log.h"
#include "k/profiler.h"
#include "engine/a3d/scene.h"
#include "engine/a3d/texture_controllers.h"
#include "data_access/pak_stream.h"
#include "engine/sound.h"
#include "platform/os/message_box.h"

namespace korvo::engine::a3d {

extern LogChannel log_a3d;

namespace {

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Names from data files stay inside the animation's folder.
bool stays_inside(const std::string& name, const char* what)
{
    // An empty name passes without a log entry, since it names nothing; the code after each call
    // copes with it.
    if (name.empty() || path_stays_in_root(name))
        return true;
    log_a3d.entry() << "a3d: " << what << " name leaves the animation's folder and is ignored: " << name << std::endl;
    return false;
}

void report_missing(const std::string& text, std::int32_t report_mode)
{
    if (report_mode == report_log) {
        default_info_channel.open_entry("animationA3d") << text << std::endl;
    } else if (report_mode == report_message_box) {
        platform::MessageBoxRequest box;
        box.title = "Error";
        box.text = text;
        platform::show_message_box(box);
    }
}

} // namespace

SoundPtr AnimationLoaderBase::load_sound(const std::string& name)
{
    // The full qualification matters: inside this method the bare name load_sound would find the
    // method itself. A failed load shows in the sound's id, never as a null handle.
    return std::make_shared<Sound>(korvo::engine::load_sound(name, true));
}

ImagePtr DefaultAnimationLoader::load_image(const std::string& path)
{
    // An installed source decides alone: its answer is returned even when null, and the
    // application is not asked as well.
    if (std::shared_ptr<ImageSource> source = image_source())
        return source->image(path);
    // The application's shared image of the path: a picture that a group also lists is
    // decoded once for both, and the images cache packs, counts, purges and reloads it
    // with the others. On a loader thread this waits for a load of the same picture in
    // flight elsewhere rather than decoding it a second time; no lock is held meanwhile.
    if (fw::AppBase* app = fw::AppBase::instance())
        return app->get_image(path);
    // Without an application (tools, tests): the image file of that name, decoded here.
    ImageLib::ImagePtr decoded = fw::load_image_file(path, true);
    if (!decoded)
        return nullptr;
    auto image = std::make_shared<fw::MemoryImage>();
    if (!fw::set_image_bits(*image, std::move(*decoded), true))
        return nullptr;
    image->m_file_path = path;
    return image;
}

std::string normalize_path(const std::string& path)
{
    std::string out = path;
    std::replace(out.begin(), out.end(), '\\', '/');
    to_lower(out);
    return out;
}

TextureCache& TextureCache::instance()
{
    static TextureCache cache; // made once, also when loading threads start together
    return cache;
}

// Builds one key from folder and name, so spellings that differ in case, slashes or extension
// share an image. Door.TGA in the folder Data\Anim gives the key data/anim/door, which is also the
// path handed to the loader. A door.png in that folder has the same key, so it gets the image
// already loaded while that lives.
ImagePtr TextureCache::get(const std::string& name, const std::string& folder, AnimationLoaderBase& loader,
                           std::int32_t report_mode)
{
    const std::string n = normalize_path(name);
    std::string f = normalize_path(folder);
    // A folder gives the same key with or without its last slash. An empty folder stays empty,
    // since a slash alone would turn the bare name door into the absolute path /door.
    if (!f.empty() && f.back() != '/')
        f += '/';
    if (n.empty())
        return nullptr;
    const std::size_t dot = n.rfind('.');
    const std::string stem = dot == std::string::npos ? n : n.substr(0, dot);
    const std::string key = f + stem;
    {
        std::lock_guard lock(m_lock);
        auto it = m_entries.find(key);
        if (it != m_entries.end())
            if (ImagePtr alive = it->second.lock())
                return alive;
    }
    // Loaded without the lock: a slow image does not hold up loads that hit the cache.
    ImagePtr image = loader.load_image(key);
    // A failure leaves no entry behind, so the next request for this key asks the loader again and
    // reports again.
    if (!image) {
        report_missing("File :" + key + " not found!", report_mode);
        return nullptr;
    }
    // Two threads that missed the same key together both get here. The later one's image stays in
    // the map, and the earlier one lives on with its holders.
    std::lock_guard lock(m_lock);
    m_entries[key] = image;
    return image;
}

void TextureCache::clear()
{
    std::lock_guard lock(m_lock);
    m_entries.clear();
}

std::size_t TextureCache::size() const
{
    std::lock_guard lock(m_lock);
    // Entries whose images have died are counted too, since only clear() removes them.
    return m_entries.size();
}

void clear_texture_cache() { TextureCache::instance().clear(); }

// ---- maps ----------------------------------------------------------------------------------

void Map::load_texture(AnimationLoaderBase& loader, const std::string& folder, std::int32_t report_mode)
{
    m_folder = folder;
    // The extension has to go first: water.tga must become water before water.ogv or water.ivf can
    // be found beside it.
    const std::size_t dot = m_name.rfind('.');
    if (dot != std::string::npos)
        m_name.erase(dot);
    if (!stays_inside(m_name, "texture"))
        m_name.clear();
    if (!m_name.empty()) {
        if (paklib::p_FileExists(folder + m_name + ".ogv"))
            m_video_name = m_name + ".ogv";
        else if (paklib::p_FileExists(folder + m_name + ".ivf"))
            m_video_name = m_name + ".ivf";
    }
    // Frames come before a clip, and a clip before the still picture. The image list has one slot
    // for each frame, null where the name is refused or the image is missing, so one number
    // indexes both lists.
    if (!m_frames.empty()) {
        m_frame_images.assign(m_frames.size(), nullptr);
        for (std::size_t i = 0; i < m_frames.size(); ++i)
            if (stays_inside(m_frames[i].name, "texture frame"))
                m_frame_images[i] = TextureCache::instance().get(m_frames[i].name, folder, loader, report_mode);
        m_image = m_frame_images[0];
        return;
    }
    // Clips are opened directly, not through the texture cache. A name such as Water_Loop.ogv
    // loops. If opening gives null the map has no image, as the still picture is not tried
    // afterwards.
    if (!m_video_name.empty() && stays_inside(m_video_name, "video")) {
        std::shared_ptr<VideoSupport> videos = video_support();
        const bool looping = contains(to_lower_copy(m_video_name), "_loop");
        const auto kind = contains(m_video_name, ".ogv") ? VideoSupport::Kind::theora : VideoSupport::Kind::vp8;
        m_image = videos->open(kind, folder + m_video_name, looping, alpha_mode());
        attach_video_controller(looping);
        return;
    }
    if (!m_name.empty())
        m_image = TextureCache::instance().get(m_name, folder, loader, report_mode);
}

bool Map::set_texture(const std::string& name, MapImagePtr image)
{
    if (!m_frames.empty())
        return false;
    const std::string wanted = to_lower_copy(name);
    const std::string own = to_lower_copy(m_name);
    const std::size_t dot = own.rfind('.');
    // For a map named Door.tga both DOOR.TGA and door match; a map without an extension needs the
    // whole name.
    if (wanted == own || (dot != std::string::npos && wanted == own.substr(0, dot))) {
        m_image = std::move(image);
        return true;
    }
    return false;
}

void Map::attach_video_controller(bool loop)
{
    if (!m_image)
        return;
    std::shared_ptr<VideoSupport> videos = video_support();
    if (!videos->is_video(*m_image))
        return;
    for (const g::ControllerPtr& c : controllers())
        if (dynamic_cast<MapVideoTextureController*>(c.get())) {
            // A controller from an earlier load carries that clip's range and would work beside
            // the new one. The loop stops at once because the removal changes the list it walks.
            remove_controller(c.get());
            break;
        }
    auto controller = std::make_shared<MapVideoTextureController>();
    controller->set_begin(0.f);
    controller->set_end(videos->duration(*m_image));
    controller->set_loop_mode(loop ? 1 : 0);
    add_controller(controller);
}

void Material::load_textures(AnimationLoaderBase& loader, const std::string& folder, std::int32_t report_mode)
{
    m_diffuse_map.load_texture(loader, folder, report_mode);
    m_alpha_map.load_texture(loader, folder, report_mode);
}

// Only the diffuse map shows a picture of its own; the alpha map stays the file's.
bool Material::set_texture(const std::string& name, MapImagePtr image)
{
    return m_diffuse_map.set_texture(name, std::move(image));
}

// ---- the animation -------------------------------------------------------------------------

void Animation::load_textures(AnimationLoaderBase& loader, const std::string& folder, std::int32_t report_mode)
{
    ProfileScope scope("Animation::load_textures");
    for (const ObjectPtr& object : m_objects)
        if (object)
            object->material().load_textures(loader, folder, report_mode);
}

bool Animation::set_texture(const std::string& name, const MapImagePtr& image)
{
    ProfileScope scope("Animation::set_texture()");
    bool taken = false;
    // The walk goes on after a match, because several objects may use the same texture name and
    // each must get the image.
    for (const ObjectPtr& object : m_objects)
        if (object && object->material().set_texture(name, image))
            taken = true;
    return taken;
}

// Returns false before touching the animation when the file is missing or cannot be opened. After
// that the body alone decides the result; textures and cues that fail to load do not change it.
bool Animation::load(const std::string& path, std::int32_t report_mode, AnimationLoaderBase& loader)
{
    if (!paklib::p_FileExists(path))
        return false;
    PakIFStream in(path);
    if (!in.is_open())
        return false;
    const SplitPath parts = split_path(path);
    const std::string folder(parts.folder);
    const std::string stem(parts.name);
    // The body comes first because it brings the map names that load_textures looks up. A damaged
    // body does not end the load: textures and cues for what was read are still fetched.
    const bool body_ok = read(in);
    if (!body_ok)
        log_a3d.entry() << "a3d: damaged animation file: " << path << std::endl;
    // Names beside the animation: "folder/" + name, or the bare name for a file without a folder.
    const std::string beside = folder.empty() ? std::string() : folder + "/";
    load_textures(loader, beside, report_mode);
    in.close();

    // For data/anim/door.a3d this is data/anim/door.snd. The cue file is optional, so its absence
    // just returns the body's result.
    const std::string cue_path = beside + stem + ".snd";
    if (!paklib::p_FileExists(cue_path))
        return body_ok;
    PakIFStream cues(cue_path);
    if (!cues.is_open())
        return body_ok;
    read_sound_cues(cues);
    if (cues.fail())
        log_a3d.entry() << "a3d: damaged sound cue file, the cues read so far are kept: " << cue_path << std::endl;
    cues.close();
    static const char* const extensions[] = {".wav", ".ogg", ".mp3", ".au"};
    for (const std::shared_ptr<SoundInfo>& cue : m_sound_cues) {
        if (to_lower_copy(cue->name).find("loop") != std::string::npos) {
            cue->fade_in = 1;
            cue->loop = 1;
        }
        if (cue->name.empty() || !stays_inside(cue->name, "sound cue"))
            continue;
        // Adds a sound to the cue only if it could be had; a null handle or the id -1 never enters
        // the list.
        auto take = [&](const std::string& base) {
            SoundPtr sound = loader.load_sound(base);
            if (sound && sound->id() != -1)
                cue->sounds.push_back(std::move(sound));
        };
        // Variants count from 0 up to the first gap: with step_0.wav, step_1.ogg and step_3.wav
        // the cue step gets two sounds, and step_3 is never reached.
        for (int n = 0;; ++n) {
            const std::string base = beside + cue->name + "_" + std::to_string(n);
            const bool found = std::any_of(std::begin(extensions), std::end(extensions),
                                           [&](const char* ext) { return paklib::p_FileExists(base + ext); });
            if (!found)
                break;
            take(base);
        }
        // No variant gave a sound, so the plain name is tried, without asking first whether a file
        // exists.
        if (cue->sounds.empty())
            take(beside + cue->name);
    }
    return body_ok;
}

std::shared_ptr<Animation> load_animation(const std::string& path, std::int32_t report_mode)
{
    auto animation = std::make_shared<Animation>();
    DefaultAnimationLoader loader;
    if (!animation->load(path, report_mode, loader))
        return nullptr;
    return animation;
}

} // namespace korvo::engine::a3d
