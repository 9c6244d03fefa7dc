/*
 * Turns folders of assets into the text of an XML resource list. collect_group walks one folder,
 * picks files by extension and appends sorted entries to a group; build_list later renders the
 * collected groups, and write_list stores that text. Values stay unescaped in the entries and are
 * escaped only while the text is built.
 */
#include "resource_list_writer.h"

#include "k/io/file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace korvo::tools::resource_list {
namespace {

// Works on one character at a time, so an ampersand it has just produced is not escaped again:
// "a&b" becomes "a&amp;b". Apostrophes can pass through because the attributes are written in
// double quotes.
std::string escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

std::string build_list(const std::vector<Group>& groups)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ResourceManifest>\n";
    for (const Group& group : groups) {
        out += "  <Resources id=\"" + escape(group.name) + "\">\n";
        for (const Entry& e : group.entries) {
            const char* tag = e.kind == Entry::image ? "Image" : e.kind == Entry::sound ? "Sound" : "Font";
            out += std::string("    <") + tag + " id=\"" + escape(e.id) + "\" path=\"" + escape(e.path) + "\"/>\n";
        }
        out += "  </Resources>\n";
    }
    out += "</ResourceManifest>\n";
    return out;
}

bool collect_group(const std::string& folder, const std::string& data_prefix, const std::string& id_prefix,
                   Group& group, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = "not a folder: " + folder;
        return false;
    }
    // Entries gather here first, so a walk that breaks off adds nothing to the group.
    std::vector<Entry> found;
    // Advancing with increment(ec) instead of ++ reports a traversal error through ec, which ends
    // the loop and is examined after it.
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file())
            continue;
        std::string extension = it->path().extension().string();
        // Makes ".PNG" count as ".png". The unsigned char parameter matters, since tolower is
        // undefined for negative values.
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        Entry entry;
        if (extension == ".png" || extension == ".jpg" || extension == ".tga" || extension == ".gif" ||
            extension == ".webp")
            entry.kind = Entry::image;
        else if (extension == ".wav" || extension == ".ogg")
            entry.kind = Entry::sound;
        else if (extension == ".txt")
            entry.kind = Entry::font;
        else
            continue;
        // With folder "art", data prefix "data/" and id prefix "IMG_", the file art/ui/Button.png
        // gets the path "data/ui/Button.png" and the id "IMG_BUTTON"; the subfolder shows only in
        // the path.
        entry.path = data_prefix + fs::relative(it->path(), folder).generic_string();
        std::string id = it->path().stem().string();
        std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        entry.id = id_prefix + id;
        found.push_back(std::move(entry));
    }
    if (ec) {
        error = "cannot read " + folder + ": " + ec.message();
        return false;
    }
    // Directory iteration has no specified order, so sorting keeps the output the same from run to
    // run. Only the new entries are sorted; they go behind those the group already holds.
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.path < b.path; });
    group.entries.insert(group.entries.end(), found.begin(), found.end());
    return true;
}

bool write_list(const std::string& path, const std::vector<Group>& groups, std::string& error)
{
    if (!korvo::write_file_atomic(path, build_list(groups))) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace korvo::tools::resource_list
