#pragma once
// Player profiles: named players of this installation, each with properties kept
// under the names of their classes, all in one file ("saves/profiles.dat", layout in
// docs/formats/profiles-dat.md).
#include "k/factory.h"
#include "k/io/object.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvo::game::core {

class ProfileProperty : public io::Object {};
using ProfilePropertyPtr = std::shared_ptr<ProfileProperty>;

class Profile : public io::Object {
public:
    using Properties = std::map<std::string, ProfilePropertyPtr>;

    Profile() = default;
    explicit Profile(std::string name) : m_name(std::move(name)) {}

    const std::string& name() const { return m_name; }

    // The property stored under T's class name ("class korvo::game::core::CampaignPlayer").
    template <class T>
    std::shared_ptr<T> property() const
    {
        auto it = m_properties.find(type_name_of<T>());
        return it == m_properties.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
    }
    template <class T>
    bool has_property() const { return m_properties.count(type_name_of<T>()) != 0; }
    template <class T>
    void set_property(std::shared_ptr<T> value)
    {
        m_properties[type_name_of<T>()] = std::move(value);
    }
    const Properties& properties() const { return m_properties; }

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;

private:
    Properties m_properties;
    std::string m_name;
};
using ProfilePtr = std::shared_ptr<Profile>;

class ProfilesList {
public:
    ProfilesList();
    // Saves the list; a failure is logged as the loss it is, and never escapes.
    ~ProfilesList();
    ProfilesList(const ProfilesList&) = delete;
    ProfilesList& operator=(const ProfilesList&) = delete;

    // Stores the path and reads the file. A missing file leaves the list as it is. A
    // damaged file keeps the profiles read completely before the damage; the file is
    // renamed aside (logged) so that the next save cannot overwrite the others.
    // Answers whether the whole file was read.
    bool load(const std::string& path);
    // Writes the whole list beside the file and renames it into place; false (the
    // old file untouched) when that fails.
    bool save() const;

    unsigned size() const { return static_cast<unsigned>(m_profiles.size()); }
    ProfilePtr at(unsigned index) const { return index < m_profiles.size() ? m_profiles[index] : nullptr; }
    // Exact comparison of the names.
    unsigned index_of(std::string_view name) const;
    bool contains(std::string_view name) const { return index_of(name) < size(); }
    ProfilePtr find(std::string_view name) const { return at(index_of(name)); }
    // A profile of a name already in the list is ignored.
    void add(const ProfilePtr& profile);
    // The last profile takes the removed one's place.
    void remove(std::string_view name);

    const std::string& path() const { return m_path; }
    const std::vector<ProfilePtr>& profiles() const { return m_profiles; }

    // The file's payload without the stream header (benchmark and tests).
    void write_list(io::OStream& out) const;
    // Appends the profiles read; throws korvo::io::Failure on damage (a stream that
    // throws on failure is expected), keeping those read completely.
    void read_list(io::IStream& in);

private:
    std::vector<ProfilePtr> m_profiles;
    std::string m_path;
    mutable bool m_save_failed = false; // the last save did not reach the file
};

// Registers the factories of every class a profiles file can hold.
void register_profile_factories();

} // namespace korvo::game::core
