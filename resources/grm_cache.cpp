// The group cache file "grm.dat" (docs/formats/grm-dat.md).
#include "resources/group_resource_manager.h"

#include <string>
#include <utility>

#include "data_access/pak_interface.h"
#include "k/exception.h"
#include "k/io/file.h"
#include "k/io/stream.h"
#include "k/log.h"

namespace korvo::resources {

namespace {

// save_cache writes these versions and read_cache accepts nothing higher. A file above version 0
// carries a stamp and a group above version 0 carries delays, so read_cache looks for those fields
// only then.
constexpr std::int32_t grm_version = 1;
constexpr std::int32_t group_version = 1;
constexpr std::int32_t desc_version = 0;

// Every string takes at least its count; every load time a key and 8 bytes.
constexpr std::size_t min_string = 4;

// Only a version above the maximum is refused: with a maximum of 1, versions 0 and 1 pass and 2
// throws. The block name serves the message alone.
void check_version(std::int32_t version, std::int32_t maximum, const char* block)
{
    if (version > maximum) {
        const std::string text = "Attempt to load a newer version (" + std::to_string(version) + ") of io-block " +
                                 block + ". The maximum supported loadable version: " + std::to_string(maximum);
        throw io::IOVersionException(text.c_str());
    }
}

} // namespace

// Takes the fields in exactly the order save_cache writes them, so the two must change together.
// False can come after part of the state has changed: the recorded times and the groups are each
// cleared just before their own section is read, and what was read before a failure stays. Until
// the stamp has matched, nothing is touched.
bool GroupResourceManager::read_cache(const std::string& path)
{
    std::string bytes;
    if (path.empty() || !paklib::p_read_file(path, bytes))
        return false;
    io::MemStream in(std::move(bytes));
    // save_cache sets the same flag on its stream; both sides have to agree on it.
    in.set_flags(in.flags() | io::Stream::no_header);
    try {
        std::int32_t version = 0;
        if (!in.read_pod(version))
            return false;
        check_version(version, grm_version, "grm_version");
        std::int32_t stamp = 0;
        if (version > 0 && !in.read_pod(stamp))
            return false;
        // A version 0 file has no stamp and compares as 0, so only a manager whose own stamp is 0
        // takes it. start sets m_stamp before it calls this.
        if (stamp != m_stamp)
            return false;

        {
            std::unique_lock lock(m_times_lock);
            m_recorded_times.clear();
        }
        std::int32_t count = 0;
        // The last argument is the least one entry can take, here 4 + 8 = 12 bytes.
        if (!io::read_count(in, count, min_string + 8))
            return false;
        for (std::int32_t i = 0; i < count; ++i) {
            std::string key;
            std::int64_t ms = 0;
            if (!in.read_string(key) || !in.read_pod(ms))
                return false;
            // The lock covers the map, not the reading. A key that occurs twice keeps its last
            // time.
            std::unique_lock lock(m_times_lock);
            m_recorded_times[key] = ms;
        }

        // No lock is taken for the groups: start reads the cache before it creates a thread.
        m_groups.clear();
        // A group takes at least 16 bytes: its name, its version, its own name and the count of
        // its descriptions.
        if (!io::read_count(in, count, min_string + 4 + min_string + 4))
            return false;
        for (std::int32_t i = 0; i < count; ++i) {
            std::string name, own_name;
            std::int32_t gversion = 0;
            if (!in.read_string(name) || !in.read_pod(gversion))
                return false;
            check_version(gversion, group_version, "grm_group");
            if (!in.read_string(own_name))
                return false;
            auto group = std::make_shared<Group>(own_name);
            m_groups[name] = group; // kept with what was read, should the rest fail
            std::int32_t descs = 0;
            // A description also takes at least 16 bytes: a version and three strings.
            if (!io::read_count(in, descs, 4 + 3 * min_string))
                return false;
            for (std::int32_t d = 0; d < descs; ++d) {
                std::int32_t dversion = 0;
                if (!in.read_pod(dversion))
                    return false;
                check_version(dversion, desc_version, "grm_group_resource_desc");
                std::string type, file, options;
                if (!in.read_string(type) || !in.read_string(file) || !in.read_string(options))
                    return false;
                ResourceDesc desc(type, file, options);
                group->add_resource(desc);
            }
            // add_resource above recorded the clock's reading; only the file's delays
            // count, and a key without one has none.
            group->clear_delays();
            if (gversion > 0) {
                std::int32_t delays = 0;
                if (!io::read_count(in, delays, min_string + 8))
                    return false;
                for (std::int32_t d = 0; d < delays; ++d) {
                    std::string key;
                    std::int64_t ms = 0;
                    if (!in.read_string(key) || !in.read_pod(ms))
                        return false;
                    group->set_delay(key, ms);
                }
            }
        }
        return true;
    } catch (const std::exception& e) {
        default_warning_channel.open_entry("grm") << path << ": " << e.what() << std::endl;
        return false;
    }
}

bool GroupResourceManager::save_cache()
{
    // This group collects whatever get is asked for, and start empties it anyway, so it is written
    // with no descriptions.
    if (GroupPtr on_demand = existing_group(on_demand_group_name))
        on_demand->clear();
    io::MemStream out;
    out.set_flags(out.flags() | io::Stream::no_header);
    out.write_pod(grm_version);
    out.write_pod(m_stamp);
    {
        std::unique_lock lock(m_times_lock);
        // A time measured in this run replaces the recorded one: 80 recorded and 120 measured
        // gives 120. Keys not loaded in this run keep their old time. The lock is held until the
        // last entry is written, so the count stays true.
        for (auto& [key, ms] : m_measured_times)
            m_recorded_times[key] = ms;
        out.write_pod(std::int32_t(m_recorded_times.size()));
        for (auto& [key, ms] : m_recorded_times) {
            out.write_string(key);
            out.write_pod(ms);
        }
    }
    out.write_pod(std::int32_t(m_groups.size()));
    for (auto& [name, group] : m_groups) {
        out.write_string(name);
        out.write_pod(group_version);
        out.write_string(group->name());
        // A copy, so the count written next agrees with the entries even if another thread adds to
        // the group meanwhile.
        const auto descs = group->resources();
        out.write_pod(std::int32_t(descs.size()));
        for (const ResourceDesc& d : descs) {
            out.write_pod(desc_version);
            out.write_string(d.type);
            out.write_string(d.file);
            out.write_string(d.options);
        }
        const auto delays = group->delays();
        out.write_pod(std::int32_t(delays.size()));
        for (auto& [key, ms] : delays) {
            out.write_string(key);
            out.write_pod(ms);
        }
    }
    // A temporary file beside the target, then a rename: a crash or a full disk
    // leaves the previous cache whole.
    if (out.fail() || m_cache_path.empty() || !korvo::write_file_atomic(m_cache_path, out.str())) {
        default_error_channel.open_entry("grm") << "cannot write the resource cache " << m_cache_path << std::endl;
        return false;
    }
    return true;
}

} // namespace korvo::resources
