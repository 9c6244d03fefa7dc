#pragma once
// Writes resource lists (docs/formats/resources-xml.md).
#include <string>
#include <vector>

namespace korvo::tools::resource_list {

struct Entry {
    enum Kind { image, sound, font } kind = image;
    std::string id, path;
};

struct Group {
    std::string name;
    std::vector<Entry> entries;
};

// The list's text.
std::string build_list(const std::vector<Group>& groups);
// Every image (.png .jpg .tga .gif .webp), sound (.wav .ogg) and font descriptor
// (.txt) below folder, named data_prefix + its path below folder, with ids of
// id_prefix + the upper-cased file stem; in name order.
bool collect_group(const std::string& folder, const std::string& data_prefix, const std::string& id_prefix,
                   Group& group, std::string& error);
// Through a temporary file and a rename; false (error set) when the write fails.
bool write_list(const std::string& path, const std::vector<Group>& groups, std::string& error);

} // namespace korvo::tools::resource_list
