#include "engine/properties/engine_property_manager.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "k/io/file.h"
#include "k/log.h"
#include "data_access/node_reader.h"
#include "data_access/xml_parser.h"
#include "platform/os/message_box.h"

namespace korvo::engine {

namespace fs = std::filesystem;
using korvo::properties::Properties;
using korvo::properties::Property;

namespace {

LogChannel log_properties("korvo.properties", log_kind_warning);
LogChannel log_properties_error("korvo.properties", log_kind_error);

// Whether the file is there and has no bytes at all.
bool has_no_bytes(const std::string& file_name)
{
    std::string bytes;
    return fw::XMLParser::read_file(file_name, bytes) && bytes.empty();
}

std::string numbered(const std::string& path, std::map<std::string, int>& counts)
{
    if (path.empty() || path.back() != '.')
        return path;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%05d", ++counts[path]);
    return path + digits;
}

// "item.00003" -> "item.[3]"; answers whether the segment was numbered. Only five
// digits after the last dot make a number: "sound.music" is a name of its own.
bool numbered_segment(std::string& segment)
{
    const std::size_t dot = segment.rfind('.');
    if (dot == std::string::npos || segment.size() - dot - 1 != 5)
        return false;
    if (!std::all_of(segment.begin() + std::ptrdiff_t(dot) + 1, segment.end(),
                     [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const int n = std::atoi(segment.c_str() + dot + 1);
    segment = segment.substr(0, dot + 1) + "[" + std::to_string(n) + "]";
    return true;
}

// The element of a group in the document being written, or an empty node when the
// group cannot be written.
pugi::xml_node element_of(xml::PugiXmlNodeReader& doc, const std::string& name)
{
    if (name.find('.') == std::string::npos)
        return doc.append_node(name);
    std::vector<std::string> segments;
    std::size_t at = 0;
    for (;;) {
        const std::size_t slash = name.find('/', at);
        segments.push_back(name.substr(at, slash == std::string::npos ? std::string::npos : slash - at));
        if (slash == std::string::npos)
            break;
        at = slash + 1;
    }
    bool any_numbered = false;
    for (auto& s : segments) {
        if (s.empty())
            return {};
        any_numbered |= numbered_segment(s);
    }
    std::string joined;
    for (std::size_t i = 0; i < segments.size(); ++i)
        joined += (i ? "/" : "") + segments[i];
    return any_numbered ? doc.create_node(joined) : doc.append_node(joined);
}

void read_children(korvo::properties::PropertyManager& manager, pugi::xml_node node, const std::string& parent,
                   std::map<std::string, int>& counts)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const std::string path = numbered(parent.empty() ? child.name() : parent + "/" + child.name(), counts);
        if (child.first_attribute() && !manager.properties(path)) {
            Properties* group = manager.create_properties(path);
            for (pugi::xml_attribute a = child.first_attribute(); a; a = a.next_attribute())
                group->add_property(std::make_shared<Property>(a.name(), a.value()));
        }
        read_children(manager, child, path, counts);
    }
}

} // namespace

EnginePropertyManager::~EnginePropertyManager()
{
    save();
}

void EnginePropertyManager::load_file(const std::string& file_name)
{
    xml::PugiXmlNodeReader reader;
    reader.load(file_name); // a malformed file throws; a missing one is an empty tree
    // A saved tree always has bytes (at least its byte order mark): a file of none is what
    // a disk-full write or a cut copy leaves. It is damage: its values read as their
    // defaults, and it is kept as it is for inspection rather than written over.
    if (!reader.root().first_child() && has_no_bytes(file_name)) {
        log_properties_error.entry() << "the property file " << file_name
                                     << " is empty (no bytes at all); its values are the defaults" << std::endl;
        make_read_only();
        return;
    }
    std::map<std::string, int> counts;
    read_children(*this, reader.root(), std::string(), counts);
}

bool EnginePropertyManager::save_file(const std::string& file_name)
{
    const std::string backup = file_name + ".bak";
    const std::string temp = file_name + ".tmp";
    std::error_code ec;
    fs::remove(temp, ec); // left by a save that an older program was killed in
    korvo::create_directories_for(file_name);
    bool ok = true;
    try {
        xml::PugiXmlNodeReader doc;
        for (const auto& group : groups()) {
            if (group->property_list().empty())
                continue;
            pugi::xml_node e = element_of(doc, group->name());
            if (!e)
                continue;
            for (const Property* p : group->property_list())
                if (!p->is_transient())
                    e.append_attribute(p->name().c_str()).set_value(p->value().c_str());
        }
        std::string text = doc.serialize();
        // The backup is a second name for the old file (or a copy of it); the file
        // itself is replaced in one rename, so it is never missing or half written.
        fs::remove(backup, ec);
        if (fs::exists(file_name, ec)) {
            fs::create_hard_link(file_name, backup, ec);
            if (ec)
                fs::copy_file(file_name, backup, ec);
        }
        ok = korvo::write_file_atomic(file_name, text);
    } catch (const std::exception& e) {
        log_properties.entry() << "saving " << file_name << ": " << e.what() << std::endl;
        ok = false;
    }
    if (!ok) {
        log_properties.entry() << "Properties was not saved: " << file_name << std::endl;
        platform::MessageBoxRequest box;
        box.title = "Error";
        box.text = "Properties was not saved: " + file_name;
        platform::show_message_box(box);
    }
    return ok;
}

} // namespace korvo::engine
