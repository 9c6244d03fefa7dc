/*
 * Loads sounds by name through the current manager, counts the references given out and keeps the
 * playing instances in a map. load_sound counts up under the state's lock; release_sound counts
 * down and frees the manager's slot with the last reference. Playing stores the instance under a
 * number that the stop, volume and fade calls look up, and an unknown number is ignored. Finished
 * instances leave the map when another sound is played or reap_sound_instances runs. The lock is
 * not recursive, so sound_manager(), which takes it, is called before a function locks for itself.
 */
#include "engine/sound.h"

#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <system_error>

#include "framework/app_base.h"
#include "data_access/pak_interface.h"
#include "framework/sound_manager.h"
#include "k/io/file.h"
#include "k/log.h"

namespace korvo::engine {

namespace fs = std::filesystem;

namespace {

LogChannel log_sound("korvo.engine.sound", log_kind_warning);

// An empty installed pointer means that the application's manager is used. Counts go by sound id;
// failed holds keys in the form sound_key gives them.
struct SoundState {
    std::mutex lock; // counts and failed names; taken by loader threads too
    std::map<int, int> counts;
    std::set<std::string> failed;
    std::shared_ptr<fw::SoundManager> installed;
    fs::path data_root = ".";
};

SoundState& state()
{
    // A local static is built on first use, so static objects elsewhere may call in during
    // start-up.
    static SoundState s;
    return s;
}

// Main thread only.
struct Instance {
    std::shared_ptr<fw::SoundInstance> sound;
    int file_reference = -1; // the sound id whose reference play_sound_file took
};
std::map<std::uint32_t, Instance>& instances()
{
    static std::map<std::uint32_t, Instance> map;
    return map;
}
std::uint32_t next_instance_id = 1;

// The instance is released before the reference to its sound, so the slot is not given up while
// the instance still uses it. The reference is copied out first because erase destroys the entry.
void forget(std::map<std::uint32_t, Instance>::iterator it)
{
    it->second.sound->release();
    const int reference = it->second.file_reference;
    instances().erase(it);
    if (reference >= 0)
        release_sound(reference);
}

} // namespace

// ---- the manager ---------------------------------------------------------------------------

std::shared_ptr<fw::SoundManager> sound_manager()
{
    {
        // The lock covers the installed pointer and is gone before the application is asked. The
        // result is null when there is neither an installed manager nor an application.
        std::lock_guard lock(state().lock);
        if (state().installed)
            return state().installed;
    }
    fw::AppBase* app = fw::AppBase::instance();
    return app ? app->sound_manager() : nullptr;
}

SoundManagerGuard::SoundManagerGuard(std::shared_ptr<fw::SoundManager> manager)
{
    std::lock_guard lock(state().lock);
    m_previous = std::move(state().installed);
    state().installed = std::move(manager);
    // What the manager before could not load, this one may.
    state().failed.clear();
    m_previous_next_instance = next_instance_id;
    next_instance_id = 1;
}

// The instances go first and without the lock: forget can end in release_sound, which takes the
// lock itself and must still reach the guard's manager. The previous manager comes back after
// that.
SoundManagerGuard::~SoundManagerGuard()
{
    // forget erases the entry, so the iterator has to step on before the call.
    for (auto it = instances().begin(); it != instances().end();)
        forget(it++);
    next_instance_id = m_previous_next_instance;
    std::lock_guard lock(state().lock);
    state().installed = std::move(m_previous);
    state().counts.clear();
    state().failed.clear();
}

void set_sfx_volume(int percent)
{
    // 50 percent becomes 0.5. While muted, the application is still told 0.5 but the manager is
    // set to 0.0.
    const double v = percent / 100.0;
    if (fw::AppBase* app = fw::AppBase::instance())
        app->set_effects_volume(v);
    if (auto m = sound_manager())
        m->set_volume(fw::AppBase::instance() && fw::AppBase::instance()->muted() ? 0.0 : v);
}

void set_music_volume(int percent)
{
    if (fw::AppBase* app = fw::AppBase::instance())
        app->set_music_volume(percent / 100.0);
}

// ---- names and counts ----------------------------------------------------------------------

std::string sound_key(const std::string& name)
{
    // Gives both slash forms one key, so "gui/click" and "gui\click" share one entry among the
    // failed names. Letter case is kept.
    std::string key = name;
    for (char& c : key)
        if (c == '/')
            c = '\\';
    return key;
}

std::string sound_file_name(const std::string& key)
{
    const SplitPath parts = korvo::split_path(key);
    std::string file(parts.name);
    file += parts.extension;
    return parts.folder.empty() ? file : std::string(parts.folder) + "\\" + file;
}

// Returns the id with one more reference, to be given back through release_sound, or -1 with none
// taken. A name that failed before is turned away at once unless create_missing asks for a new
// try.
int load_sound(const std::string& name, bool create_missing)
{
    auto manager = sound_manager();
    std::lock_guard lock(state().lock);
    const std::string key = sound_key(name);
    if (!create_missing && state().failed.count(key))
        return -1;
    if (!manager) {
        state().failed.insert(key);
        return -1;
    }
    int id = manager->load(sound_file_name(key));
    if (id < 0) {
        if (!create_missing) {
            state().failed.insert(key);
            return -1;
        }
        // The result is not needed: whether the file was written or was there already, the second
        // load decides.
        create_placeholder_sound(key);
        id = manager->load(sound_file_name(key));
        if (id < 0) {
            state().failed.insert(key);
            default_error_channel.entry() << "can't load sound: " << key
                                          << " num loaded sources: " << manager->loaded_count() << std::endl;
            return -1;
        }
    }
    ++state().counts[id];
    return id;
}

// A count of 3 becomes 2 and the sound stays. A count of 1 becomes 0, so the manager releases the
// sound and the entry goes. An id without an entry gives -1 and is passed to the manager too.
void release_sound(int id)
{
    if (id < 0)
        return;
    auto manager = sound_manager();
    std::lock_guard lock(state().lock);
    auto it = state().counts.find(id);
    const int left = (it == state().counts.end() ? 0 : it->second) - 1;
    if (left <= 0) {
        if (manager)
            manager->release(id);
        if (it != state().counts.end())
            state().counts.erase(it);
    } else {
        // left is above 0 only when an entry was found, so the iterator is valid here.
        it->second = left;
    }
}

int sound_reference_count(int id)
{
    std::lock_guard lock(state().lock);
    auto it = state().counts.find(id);
    return it == state().counts.end() ? 0 : it->second;
}

float sound_length(int id)
{
    auto m = sound_manager();
    return id >= 0 && m ? float(m->length(id)) : 0.0f;
}

std::size_t sound_data_size(int id)
{
    auto m = sound_manager();
    return id >= 0 && m ? m->data_size(id) : 0;
}

// ---- instances -----------------------------------------------------------------------------

void reap_sound_instances()
{
    for (auto it = instances().begin(); it != instances().end();)
        if (!it->second.sound->is_playing())
            forget(it++);
        else
            ++it;
}

std::size_t sound_instance_count()
{
    return instances().size();
}

// Takes no reference to the sound, so the caller keeps the id loaded while it plays. The result is
// 0 for a negative id, without a manager, or when the manager gives no instance.
std::uint32_t play_sound(int id, bool looping)
{
    reap_sound_instances();
    if (id < 0)
        return 0;
    auto manager = sound_manager();
    auto sound = manager ? manager->new_instance(id) : nullptr;
    if (!sound)
        return 0;
    // 0 is no instance; a number still in use (after a wrap, or from before a guard) is skipped.
    std::uint32_t instance = next_instance_id++;
    while (instance == 0 || instances().count(instance))
        instance = next_instance_id++;
    sound->play(looping, false);
    instances()[instance] = Instance{std::move(sound), -1};
    return instance;
}

std::uint32_t play_sound_file(const std::string& name, bool looping, bool create_missing)
{
    // The reference is taken before play_sound reaps. If a finished instance of the same sound
    // held the last one, the count goes 1, 2, 1 and the sound is not unloaded in between.
    const int id = load_sound(name, create_missing);
    if (id < 0)
        return 0;
    const std::uint32_t instance = play_sound(id, looping);
    auto it = instances().find(instance);
    // 0 is never a key of the map, so a failed play lands here and its reference goes back.
    if (it == instances().end()) {
        release_sound(id);
        return 0;
    }
    // The reference goes back when the instance is stopped or found finished, so names
    // played once do not hold their slots for the rest of the run.
    it->second.file_reference = id;
    return instance;
}

void stop_sound(std::uint32_t instance)
{
    auto it = instances().find(instance);
    if (it != instances().end())
        forget(it);
}

// An instance that was stopped or already reaped counts as not playing.
bool is_sound_playing(std::uint32_t instance)
{
    auto it = instances().find(instance);
    return it != instances().end() && it->second.sound->is_playing();
}

void set_sound_volume(std::uint32_t instance, double volume)
{
    auto it = instances().find(instance);
    if (it != instances().end())
        it->second.sound->set_volume(volume);
}

void set_sound_position(std::uint32_t instance, float seconds)
{
    auto it = instances().find(instance);
    if (it != instances().end())
        it->second.sound->set_position(seconds);
}

void fade_sound(std::uint32_t instance, bool stop, double speed)
{
    auto it = instances().find(instance);
    if (it != instances().end())
        it->second.sound->fade(stop, speed, false);
}

void fade_in_sound(std::uint32_t instance, double speed)
{
    auto it = instances().find(instance);
    if (it != instances().end())
        it->second.sound->fade_in(speed);
}

// ---- the placeholder -----------------------------------------------------------------------

void set_sound_data_root(const fs::path& root)
{
    std::lock_guard lock(state().lock);
    state().data_root = root;
}

const fs::path& sound_data_root()
{
    // This refers to the shared state itself, so a kept reference shows later changes of the root.
    return state().data_root;
}

// Takes no lock, because load_sound calls it while holding the state's and a second lock on the
// same thread would be undefined behaviour. False also covers a file that exists already.
bool create_placeholder_sound(const std::string& key)
{
    std::string path = sound_file_name(key) + ".wav";
    if (!path_stays_in_root(path)) {
        log_sound.entry() << "refusing a placeholder sound outside the data folder: \"" << path << "\"" << std::endl;
        return false;
    }
    if (paklib::p_FileExists(path))
        return false;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    // Sound names come in any case and the folders they name mostly exist already in
    // another: the placeholder goes into those folders. A folder made in the name's own
    // case beside them would take every later case-folded look-up of that name (a
    // "data/gui" made beside "data/Gui" hides all the pictures and animations below it).
    const fs::path target = state().data_root / fs::path(path).lexically_normal();
    const bool written = write_placeholder_wav(fs::path(korvo::resolve_path(target.generic_string())));
    // Folder listings kept for look-ups do not hold the new file.
    paklib::forget_disk_listings();
    return written;
}

// ---- resources -----------------------------------------------------------------------------

Sound::~Sound()
{
    // A Sound owns one reference from load_sound. The id -1 is ignored by release_sound.
    release_sound(m_id);
}

ResourceSound::ResourceSound(const std::string& path, const std::string& options)
    : Resource(path, options), m_sound(std::make_shared<Sound>(-1))
{
    // A failed load stores -1, which is_empty then reports. Placeholders are not made on this
    // path.
    m_sound->set(load_sound(path, false));
}

std::uint32_t ResourceSound::memory_size() const
{
    return static_cast<std::uint32_t>(sound_data_size(m_sound ? m_sound->id() : -1));
}

bool ResourceSound::is_empty() const
{
    return !m_sound || m_sound->id() == -1;
}

bool ResourceSound::is_data_shared() const
{
    // The resource holds one pointer itself, so a count above 1 means that someone else still has
    // the sound.
    return !m_sound || m_sound.use_count() > 1;
}

korvo::resources::ResourcePtr ResourceSoundLoader::load(const std::string& path, const std::string& options)
{
    return std::make_shared<ResourceSound>(path, options);
}

const char* sound_type()
{
    return "korvo::engine::sound";
}

std::shared_ptr<Sound> sound_resource(korvo::resources::ResourceManager& grm, const std::string& name,
                                      bool create_missing)
{
    // The cast gives null for a missing resource and for one of another type. Callers then get a
    // Sound with id -1 instead of a null pointer.
    auto resource = std::dynamic_pointer_cast<ResourceSound>(grm.get(sound_type(), name, ""));
    if (!resource)
        return std::make_shared<Sound>(-1);
    // Writing the file does not load it: the sound returned below still has the id -1.
    if (create_missing && resource->sound()->id() == -1)
        create_placeholder_sound(sound_key(name));
    return resource->sound();
}

void dump_sounds(const std::string& file_name)
{
    auto manager = sound_manager();
    std::string text;
    {
        // The text is gathered under the lock and written after it, so loader threads do not wait
        // for the disk.
        std::lock_guard lock(state().lock);
        for (auto& [id, count] : state().counts)
            text += (manager ? manager->file_name(id) : std::string()) + ": " +
                    std::to_string(manager ? manager->data_size(id) : 0) + "\n";
    }
    korvo::write_file_atomic(file_name, text);
}

} // namespace korvo::engine
