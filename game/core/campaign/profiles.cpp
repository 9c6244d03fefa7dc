/*
 * Keeps the list of player profiles in memory and in one binary file. The list writes a version, a
 * count and each profile through write_ptr, and a profile does the same with its name and
 * properties, so the constructor registers the factories before any reading. load() stores the
 * path that save() and the destructor depend on; until it has been called, neither writes
 * anything.
 */
#include "game/core/campaign/profiles.h"

#include "k/io/file.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "k/log.h"

namespace korvo::game::core {

namespace {
LogChannel& profiles_log()
{
    static LogChannel channel("game.profiles", log_kind_warning);
    return channel;
}
} // namespace

void register_campaign_player_factories(); // campaign_player.cpp

void register_profile_factories()
{
    factory_of<Profile>();
    register_campaign_player_factories();
}

void Profile::save(io::OStream& out) const
{
    out.write_pod(std::int32_t(0));
    out << m_name;
    io::write_count(out, m_properties.size());
    for (const auto& [key, property] : m_properties) {
        out << key;
        io::write_ptr(out, property);
    }
}

void Profile::load(io::IStream& in)
{
    std::int32_t version = 0;
    in.read_pod(version);
    in >> m_name;
    m_properties.clear();
    std::int32_t count = 0;
    if (!io::read_count(in, count))
        return;
    for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
        std::string key;
        in >> key;
        ProfilePropertyPtr property;
        io::read_ptr(in, property);
        // With a stream that does not throw, this ends the loop before a half-read property is
        // stored; those read earlier stay.
        if (in.fail())
            return;
        m_properties[key] = std::move(property);
    }
}

ProfilesList::ProfilesList() { register_profile_factories(); }

ProfilesList::~ProfilesList()
{
    // A list that was never given a path has no file to write.
    if (m_path.empty())
        return;
    // save() overwrites m_save_failed, so the outcome of the earlier save is taken first for the
    // log text.
    const bool failed_before = m_save_failed;
    // An exception leaving a destructor would end the program, so whatever save() lets through
    // stops here and is only logged.
    try {
        if (save())
            return;
    } catch (...) {
    }
    profiles_log().entry() << "The profiles could not be saved at exit"
                           << (failed_before ? ", as the save before" : "") << "; '" << m_path
                           << "' keeps the list as it was last saved." << std::endl;
}

unsigned ProfilesList::index_of(std::string_view name) const
{
    for (std::size_t i = 0; i < m_profiles.size(); ++i)
        if (m_profiles[i] && m_profiles[i]->name() == name)
            return static_cast<unsigned>(i);
    // The size doubles as "not found": contains() compares with it, and find() passes it to at(),
    // which answers null for it.
    return size();
}

void ProfilesList::add(const ProfilePtr& profile)
{
    if (!profile || contains(profile->name()))
        return;
    m_profiles.push_back(profile);
}

void ProfilesList::remove(std::string_view name)
{
    const unsigned i = index_of(name);
    if (i >= size())
        return;
    // This avoids shifting the rest but changes the order: removing A from A, B, C leaves C, B.
    // When the profile is the last one it is assigned to itself, and pop_back() drops it.
    m_profiles[i] = m_profiles.back();
    m_profiles.pop_back();
}

void ProfilesList::write_list(io::OStream& out) const
{
    out.write_pod(std::int32_t(0));
    io::write_count(out, m_profiles.size());
    for (const ProfilePtr& profile : m_profiles)
        io::write_ptr(out, profile);
}

void ProfilesList::read_list(io::IStream& in)
{
    std::int32_t version = 0;
    in.read_pod(version);
    std::int32_t count = 0;
    // A count the file cannot hold is damage too, not an empty list.
    if (!io::read_count(in, count))
        throw io::Failure("the number of profiles cannot be read");
    // Each profile is appended as soon as it is complete, so damage in the third one leaves the
    // first two in m_profiles, where load() keeps and counts them.
    for (std::int32_t i = 0; i < count; ++i) {
        ProfilePtr profile;
        io::read_ptr(in, profile);
        if (in.fail() || !profile)
            throw io::Failure("a profile of the profiles file cannot be read");
        m_profiles.push_back(std::move(profile));
    }
}

bool ProfilesList::load(const std::string& path)
{
    // Stored before the file is looked for, so that a first run without a file still has a target
    // for save().
    m_path = path;
    remove_stale_temporaries(path);
    if (!file_exists(path))
        return false;
    try {
        io::IFStream in;
        in.exceptions(io::Stream::failbit | io::Stream::badbit);
        in.open(path);
        m_profiles.clear();
        read_list(in);
        return true;
    } catch (const std::exception& e) {
        profiles_log().entry() << "The profiles file '" << path << "' is damaged (" << e.what() << "); "
                               << m_profiles.size() << " profile(s) read before the damage are kept and the "
                               << "file is kept aside." << std::endl;
    }
    // The stream was local to the try block and is already destroyed when the file is renamed.
    keep_aside(path);
    return false;
}

bool ProfilesList::save() const
{
    if (m_path.empty())
        return false;
    try {
        io::OFStream out;
        out.exceptions(io::Stream::failbit | io::Stream::badbit);
        if (!out.open_replacing(m_path)) {
            m_save_failed = true;
            soft_check_failed("os.is_open()");
            return false;
        }
        write_list(out);
        // The new list replaces the file only here. An exception from write_list() skips this
        // line, so a half-written list does not take the old one's place.
        m_save_failed = !out.commit();
        return !m_save_failed;
    } catch (const std::exception& e) {
        m_save_failed = true;
        soft_check_failed("os.is_open()");
        profiles_log().entry() << "The profiles could not be written to '" << m_path << "': " << e.what()
                               << std::endl;
        return false;
    }
}

} // namespace korvo::game::core
