/*
 * Reads a level's list of ambient sounds and plays it against a clock passed in by the caller.
 * set_sounds replaces the list and starts it at once; from then on update starts the single sounds
 * that are due and switches the whole set off and on. The state tells start whether there is
 * anything to do, and every entry keeps the instance to stop and the clock time of its next play.
 * Playback, time and random numbers go through Services, so the class makes no direct engine call
 * for them.
 */
#include "game/level/view/ambient_sounds.h"

#include "data_access/config.h"
#include "data_access/xml_attributes_reader.h"
#include "data_access/xml_document.h"
#include "engine/sound.h"
#include "game/gui/images_cache.h"
#include "game/lib/media_paths.h"
#include "game/lib/value_parse.h"
#include "k/io/file.h"
#include "k/log.h"
#include "k/random.h"

#include <cstdlib>

namespace korvo::game::level {

namespace {

const char* const default_interval_text = "60;60";

bool looped_from_flat(const std::string& text) { return text == "true" || text == "1"; }

// Unlike the flat form, a nonzero number counts as looped here: "2" gives true, while it gives
// false in looped_from_flat. Text that does not start with a number gives 0, so false.
bool looped_from_attribute(const std::string& text)
{
    if (text == "true")
        return true;
    if (text == "false")
        return false;
    return std::atoi(text.c_str()) != 0;
}

void read_flat_pass(const std::string& file_name, std::vector<SoundInfo>& out)
{
    engine::XmlAttributesReader reader;
    if (!reader.load(file_name))
        return;
    // The numbering must run from 0 without gaps: with sound0, sound1 and sound3, the list ends
    // after sound1. An entry lacking fname or looped ends it too.
    for (int n = 0;; ++n) {
        const std::string key = "sounds/sound" + std::to_string(n);
        const std::string* fname = reader.find(key + "/@fname");
        const std::string* looped = reader.find(key + "/@looped");
        if (!fname || !looped)
            return;
        SoundInfo info;
        info.fname = *fname;
        info.looped = looped_from_flat(*looped);
        if (const std::string* interval = reader.find(key + "/@time_interval"))
            info.time_interval = lib::vector2f_from_string(*interval, true);
        else if (!info.looped)
            soft_check_failed("sound_info.looped || xml_reader.exists(time_interval_key)");
        // Read after time_interval, whose value it takes over when absent: an interval of 20 to 40
        // seconds also delays the first play by 20 to 40.
        if (const std::string* start = reader.find(key + "/@start_time"))
            info.start_time = lib::vector2f_from_string(*start, true);
        else
            info.start_time = info.time_interval;
        out.push_back(std::move(info));
    }
}

// The attribute's text, or the default; a required attribute's absence is logged.
std::string attribute_text(const engine::xml::Node& node, const char* name, const std::string& default_text,
                           bool required)
{
    if (const engine::XmlAttribute* attribute = node.attribute(name))
        return narrow(attribute->value());
    if (required)
        soft_check_failed("no attribute \"", name, "\" in the element \"", node.name(), "\"");
    return default_text;
}

void read_document_pass(const std::string& file_name, bool check, std::vector<SoundInfo>& out)
{
    // The switch is the game application's own.
    const bool skip_checking = engine::app_config().get_bool("debug/@skip_checking_playlists", false);
    engine::XmlDocument document;
    if (!document.load(file_name) && check && !skip_checking && !file_name.empty())
        soft_check_failed("Could not load level_sounds_file: ", file_name);
    const engine::xml::NodePtr sounds = document.find_node("root/sounds");
    if (!sounds)
        return;
    // An incomplete sound element is reported and skipped, and the ones after it are still read.
    for (const engine::xml::NodePtr& node : sounds->children()) {
        if (!node || node->name() != "sound")
            continue;
        if (!node->attribute("fname") || !node->attribute("looped")) {
            soft_check_failed("node->attribute(fname_key) && node->attribute(looped_key)");
            continue;
        }
        SoundInfo info;
        info.fname = attribute_text(*node, "fname", "", true);
        info.looped = looped_from_attribute(attribute_text(*node, "looped", "", true));
        // A loop needs no interval, so its absence is reported for single sounds alone; either way
        // the default text is used.
        const std::string interval = attribute_text(*node, "time_interval", default_interval_text, !info.looped);
        info.time_interval = lib::vector2f_from_string(interval, true);
        info.start_time = lib::vector2f_from_string(attribute_text(*node, "start_time", interval, false), true);
        out.push_back(std::move(info));
    }
}

} // namespace

std::vector<SoundInfo> read_level_sounds_file(const std::string& file_name, bool check)
{
    std::vector<SoundInfo> sounds;
    read_flat_pass(file_name, sounds);
    read_document_pass(file_name, check, sounds);
    return sounds;
}

AmbientSounds::Services AmbientSounds::engine_services(std::function<float()> clock)
{
    Services services;
    services.clock = std::move(clock);
    services.play = [](const std::string& path, bool looped) {
        return engine::play_sound_file(path, looped, false);
    };
    services.stop = [](std::uint32_t instance) { engine::stop_sound(instance); };
    services.is_playing = [](std::uint32_t instance) { return engine::is_sound_playing(instance); };
    services.random01 = [] { return float(korvo::rand()) / 32767.0f; };
    return services;
}

AmbientSounds::AmbientSounds(Services services) : m_services(std::move(services)) {}

AmbientSounds::~AmbientSounds() { stop_all(); }

void AmbientSounds::load(const std::string& file_name, bool check)
{
    set_sounds(read_level_sounds_file(file_name, check));
}

void AmbientSounds::set_sounds(std::vector<SoundInfo> sounds)
{
    // Before the clear, since the entries hold the instances to stop. The state is reset as well,
    // or start would return early for the new list when the old one was playing.
    stop_all();
    m_sounds.clear();
    m_state = not_started;
    for (SoundInfo& info : sounds)
        m_sounds.push_back({std::move(info)});
    if (!m_sounds.empty())
        start();
}

void AmbientSounds::update(bool active)
{
    if (active) {
        // Does nothing while already playing. After a stop it restarts the loops and draws new
        // first delays for the single sounds.
        start();
    } else if (m_state != stopped) {
        m_state = stopped;
        stop_all();
    }
    if (m_state != playing)
        return;
    const float now = m_services.clock();
    for (Entry& entry : m_sounds)
        if (!entry.info.looped && entry.next_play <= now)
            play(entry);
}

void AmbientSounds::preload(const std::string& file_name)
{
    // Unchecked, so an unreadable file is not logged here.
    for (const SoundInfo& info : read_level_sounds_file(file_name, false))
        gui::load_sound(folder + info.fname, false, lib::check_existance);
}

void AmbientSounds::start()
{
    if (m_state == playing)
        return;
    m_state = playing;
    const float now = m_services.clock();
    for (Entry& entry : m_sounds) {
        if (entry.info.looped) {
            play(entry);
        } else {
            entry.instance = no_instance;
            entry.next_play = now + random_between(entry.info.start_time);
        }
    }
}

void AmbientSounds::play(Entry& entry)
{
    // A single sound's earlier play goes on: plays may overlap.
    entry.instance = m_services.play(folder + entry.info.fname, entry.info.looped);
    // Counted from the start of this play, not its end: at clock 100 with an interval of (20, 40)
    // and a random 0.5, the next play is due at 130.
    if (!entry.info.looped)
        entry.next_play = m_services.clock() + random_between(entry.info.time_interval);
}

void AmbientSounds::stop_all()
{
    for (Entry& entry : m_sounds) {
        // A single sound may have ended by itself, so its instance is stopped only if still
        // playing.
        if (entry.instance != no_instance && m_services.is_playing(entry.instance))
            m_services.stop(entry.instance);
        entry.instance = no_instance;
    }
}

float AmbientSounds::random_between(const std::pair<float, float>& range)
{
    return range.first + (range.second - range.first) * m_services.random01();
}

} // namespace korvo::game::level
