/*
 * Keeps settings as text, grouped by node path, and converts them to typed values only when they
 * are read. Loading parses XML with pugixml and walks the elements into m_nodes; saving rebuilds
 * an element tree from the paths and replaces the file atomically. Getters and setters share one
 * lookup, which splits a key such as "gui/sound@volume" into node and name and remembers the last
 * node found. Setters change an existing attribute in place or append a new one. Two process-wide
 * instances are provided, and registered values are written back through sync_values.
 */
#include "data_access/config.h"

#include "data_access/xml_parser.h"
#include "k/exception.h"
#include "k/io/file.h"
#include "k/log.h"
#include "data_access/xml_attributes_reader.h"

#include <atomic>
#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

namespace korvo::engine {

namespace {

LogChannel log_config("korvo.engine.config", log_kind_error);

// The class name is fixed here, while the line and the function come from the conversion that
// failed.
[[noreturn]] void conversion_error(int line, const char* function, const char* message)
{
    throw_runtime_error(SourceLocation{"ConfigAttribute", line, function}, message);
}

// An optional sign followed by at least one decimal digit and nothing else.
bool parse_integer(const std::string& text, bool& negative, unsigned long long& magnitude)
{
    std::size_t i = 0;
    negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    // Catches the empty text as well as a lone "-" or "+".
    if (i == text.size())
        return false;
    magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        magnitude = magnitude * 10 + static_cast<unsigned>(text[i] - '0');
        // Checking after every digit keeps the 64-bit product from overflowing: magnitude is at
        // most 8589934590 before the next step, and ten times that plus 9 still fits easily. This
        // bound is only a guard; the callers apply the exact range of their type.
        if (magnitude > 0xFFFFFFFFULL * 2)
            return false;
    }
    return true;
}

// Line breaks and tabs become character references because an XML parser turns literal ones inside
// an attribute value into spaces, and the setting would come back changed.
void escape_into(std::string& out, std::string_view text)
{
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        case '\t': out += "&#9;"; break;
        default: out += c;
        }
    }
}

// One element of the tree that to_text builds for writing. The attributes pointer refers to a list
// inside the Config and is not owned, so the tree must not outlive that list or any change to the
// nodes. It stays null for an element that exists only as a step on the way to a deeper path.
struct SaveNode {
    std::string name;
    const Config::Attributes* attributes = nullptr;
    std::vector<std::unique_ptr<SaveNode>> children;

    // Finds the child of that name or appends it, so paths with a common beginning share their
    // elements. The returned reference survives later growth of children, because the nodes
    // themselves sit behind unique_ptr and do not move.
    SaveNode& child(std::string_view child_name)
    {
        for (auto& c : children)
            if (c->name == child_name)
                return *c;
        children.push_back(std::make_unique<SaveNode>());
        children.back()->name = std::string(child_name);
        return *children.back();
    }
};

// Writes an element and, recursively, its children. At depth 1 the tag is indented by two spaces
// and each attribute stands on its own line, indented by four.
void write_node(std::string& out, const SaveNode& node, int depth)
{
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    const std::string inner(static_cast<std::size_t>(depth + 1) * 2, ' ');
    const bool has_attributes = node.attributes && !node.attributes->empty();
    out += indent;
    out += '<';
    out += node.name;
    if (has_attributes) {
        for (std::size_t i = 0; i < node.attributes->size(); ++i) {
            const auto& [name, value] = (*node.attributes)[i];
            out += "\r\n";
            out += inner;
            out += name;
            out += "=\"";
            escape_into(out, value.text());
            out += '"';
        }
    }
    if (node.children.empty()) {
        out += "/>\r\n";
        return;
    }
    out += ">\r\n";
    for (const auto& c : node.children)
        write_node(out, *c, depth + 1);
    out += indent;
    out += "</";
    out += node.name;
    out += ">\r\n";
}

// The walk over a parsed document: the node path of the element at hand, extended in
// place for each child and cut back after it (the root element's name is not part of
// the paths below it), and the node the last attributes went to.
struct ReadState {
    Config::Nodes& nodes;
    std::string path;
    // Has a meaning only while has_last is set.
    Config::Nodes::iterator last{};
    bool has_last = false;

    Config::Attributes& node(std::string_view node_path)
    {
        // Elements of one name often follow each other: their node is the last one.
        if (!has_last || last->first != node_path) {
            last = nodes.find(node_path);
            if (last == nodes.end()) {
                // A node is created only if its path is new, so separate elements with the same
                // path gather their attributes in one list.
                last = nodes.emplace(std::string(node_path), Config::Attributes()).first;
                // A node mostly holds a handful of settings: grown once, not four times.
                last->second.reserve(8);
            }
            has_last = true;
        }
        return last->second;
    }
};

// top: the parent is the document. Answers false when elements deeper than the
// framework tokenizer's limit were left out: the walk recurses, and a broken file must
// not run the call stack out.
bool read_element(const pugi::xml_node& parent, bool top, ReadState& state, std::size_t depth = 0)
{
    // Elements at this depth are dropped together with everything below them, while the shallower
    // ones are kept.
    if (depth >= fw::XMLParser::max_depth)
        return false;
    bool whole = true;
    std::string& path = state.path;
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        // Only elements count; text content and comments are not stored.
        if (child.type() != pugi::node_element)
            continue;
        // The length is remembered so that the path can be cut back to the parent's after the
        // child, without a string copy per element.
        const std::size_t parent_length = path.size();
        if (!top) {
            // Children of the root start from an empty path and get no leading slash: "sound",
            // then "sound/music" below it.
            if (!path.empty())
                path += '/';
            path += child.name();
        }
        if (pugi::xml_attribute first = child.first_attribute()) {
            // The root's own attributes are filed under its name although path stays empty. <root
            // v="1"><sound volume="2"/></root> gives the keys "root@v" and "sound@volume". An
            // element without attributes creates no node.
            Config::Attributes& list = state.node(top ? std::string_view(child.name()) : std::string_view(path));
            // Attributes are appended without looking for duplicates. As find_attribute returns
            // the first match, the earliest value in the file wins.
            for (pugi::xml_attribute a = first; a; a = a.next_attribute())
                list.emplace_back(a.name(), ConfigAttribute(a.value()));
        }
        // The recursive call stands before && so that it runs even when whole is already false;
        // the other way round, one element nested too deep would make the walk skip the contents
        // of its later siblings.
        whole = read_element(child, false, state, depth + 1) && whole;
        path.resize(parent_length);
    }
    return whole;
}

} // namespace

// --- ConfigAttribute ---------------------------------------------------------------

ConfigAttribute::operator bool() const
{
    return text_to_bool(m_text);
}

ConfigAttribute::operator int() const
{
    bool negative = false;
    unsigned long long magnitude = 0;
    // The negative range reaches one further: "-2147483648" is accepted, "2147483648" throws.
    if (!parse_integer(m_text, negative, magnitude)
        || magnitude > (negative ? 2147483648ULL : 2147483647ULL))
        conversion_error(__LINE__, "korvo::engine::ConfigAttribute::operator int",
                         "Cannot convert value to Int");
    // The sign is applied in 64 bits, since negating 2147483648 would not fit in an int.
    long long value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    return static_cast<int>(value);
}

ConfigAttribute::operator unsigned int() const
{
    bool negative = false;
    unsigned long long magnitude = 0;
    if (!parse_integer(m_text, negative, magnitude) || magnitude > 0xFFFFFFFFULL)
        conversion_error(__LINE__, "korvo::engine::ConfigAttribute::operator unsigned int",
                         "Cannot convert value to UInt");
    auto value = static_cast<unsigned int>(magnitude);
    // A negative text wraps modulo 2^32 rather than failing: "-1" reads as 4294967295.
    return negative ? 0u - value : value;
}

ConfigAttribute::operator float() const
{
    const char* begin = m_text.c_str();
    char* end = nullptr;
    // strtof follows the C locale of the program, which stays "C".
    errno = 0;
    float value = std::strtof(begin, &end);
    // The number must reach to the end of the text, so "1.5px" and "1.5 " throw. Leading white
    // space passes, because strtof skips it.
    if (m_text.empty() || end == begin || *end != '\0')
        conversion_error(__LINE__, "korvo::engine::ConfigAttribute::operator float",
                         "Cannot convert value to float");
    return value;
}

ConfigAttribute& ConfigAttribute::operator=(const std::string& text)
{
    m_text = text;
    return *this;
}

ConfigAttribute& ConfigAttribute::operator=(const char* text)
{
    // A null pointer is stored as empty text; assigning it to std::string directly would be
    // undefined behaviour.
    m_text = text ? text : "";
    return *this;
}

ConfigAttribute& ConfigAttribute::operator=(bool value)
{
    m_text = value ? "true" : "false";
    return *this;
}

ConfigAttribute& ConfigAttribute::operator=(int value)
{
    m_text = std::to_string(value);
    return *this;
}

ConfigAttribute& ConfigAttribute::operator=(unsigned int value)
{
    m_text = std::to_string(value);
    return *this;
}

ConfigAttribute& ConfigAttribute::operator=(float value)
{
    char buffer[64];
    // Nine significant digits are enough for a float to survive the trip through text unchanged.
    // 0.1f becomes "0.100000001", while 1.5f stays "1.5".
    int n = std::snprintf(buffer, sizeof buffer, "%.*g", 9, static_cast<double>(value));
    // snprintf returns the length it would have needed, so a result of 64 or more means that the
    // text was cut.
    if (n <= 0 || n >= static_cast<int>(sizeof buffer))
        conversion_error(__LINE__, "korvo::engine::ConfigAttribute::operator=",
                         "Cannot convert value to string");
    m_text.assign(buffer, static_cast<std::size_t>(n));
    return *this;
}

// --- Config --------------------------------------------------------------------------

std::pair<std::string_view, std::string_view> split_config_key(std::string_view key)
{
    // The last '@' separates the two parts. Without one the whole key is the node and the name is
    // empty. Both results are views into key and are valid only as long as its characters.
    std::size_t at = key.rfind('@');
    if (at == std::string_view::npos)
        return {key, std::string_view()};
    std::string_view name = key.substr(at + 1);
    std::string_view node = key.substr(0, at);
    // One trailing slash is dropped, so "gui/sound/@volume" and "gui/sound@volume" name the same
    // attribute.
    if (!node.empty() && node.back() == '/')
        node.remove_suffix(1);
    return {node, name};
}

void Config::unregister_value(BasicConfigValue* value)
{
    // Removes every entry for this pointer; an unregistered one changes nothing.
    m_values.erase(std::remove(m_values.begin(), m_values.end(), value), m_values.end());
}

bool Config::sync_values()
{
    bool wrote = false;
    // sync() stands on the left of || so that every value is synced, also after an earlier one has
    // reported a write.
    for (BasicConfigValue* value : m_values)
        wrote = value->sync() || wrote;
    return wrote;
}

// Looks a node up, trying the last one found first, since settings of one node are often read in a
// row. Even this const lookup writes m_last_node, so threads sharing a Config need a lock for
// reading too. The remembered iterator must be invalidated whenever its node is erased.
Config::Nodes::iterator Config::find_node(std::string_view node) const
{
    auto& nodes = const_cast<Nodes&>(m_nodes);
    if (m_last_node.valid && m_last_node.node->first == node)
        return m_last_node.node;
    auto it = nodes.find(node);
    // Only hits are remembered; a miss leaves the previous entry in place.
    if (it != nodes.end()) {
        m_last_node.node = it;
        m_last_node.valid = true;
    }
    return it;
}

const ConfigAttribute* Config::find_attribute(std::string_view key) const
{
    auto [node, name] = split_config_key(key);
    auto it = find_node(node);
    if (it == m_nodes.end())
        return nullptr;
    // Names of one node mostly differ in their first or last letter ("v0" .. "v9",
    // "sound_volume" and "music_volume"): those settle most of them without a call.
    for (const auto& attribute : it->second) {
        const std::string& candidate = attribute.first;
        if (candidate.size() != name.size())
            continue;
        // The empty test comes first because front() and back() are not allowed on an empty
        // string. Looking for "v1", this skips "v9" by its last letter.
        if (!name.empty() && (candidate.front() != name.front() || candidate.back() != name.back()))
            continue;
        if (candidate == name)
            return &attribute.second;
    }
    return nullptr;
}

ConfigAttribute* Config::find_attribute(std::string_view key)
{
    return const_cast<ConfigAttribute*>(static_cast<const Config*>(this)->find_attribute(key));
}

// Appends without checking for an existing attribute of that name, so set_typed looks first.
// Growing the list can move its elements, which invalidates pointers obtained earlier from
// find_attribute for this node.
void Config::add_value(std::string_view key, std::string text)
{
    auto [node, name] = split_config_key(key);
    auto it = find_node(node);
    if (it == m_nodes.end())
        it = m_nodes.emplace(std::string(node), Attributes()).first;
    it->second.emplace_back(std::string(name), ConfigAttribute(std::move(text)));
}

bool Config::load(const std::string& file_name)
{
    // The old settings go before the file is read, so a failed read leaves the configuration
    // empty.
    clear();
    m_load_damage.clear();
    std::string bytes;
    if (!read_data_file(file_name, bytes))
        return false;
    return load_from_text(bytes);
}

bool Config::load_from_text(std::string_view xml)
{
    clear();
    pugi::xml_document document;
    // The encoding is fixed to UTF-8, so the declaration in the text is not consulted and the
    // bytes of names and values pass through unconverted. This matters because to_text declares
    // windows-1251.
    const pugi::xml_parse_result parsed =
        document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    m_load_damage.clear();
    // A parse error is recorded but does not stop the load: pugixml keeps the elements read before
    // the error, and these are still taken over. Callers learn of the damage from m_load_damage,
    // not from the result.
    if (!parsed)
        m_load_damage = std::string(parsed.description()) + " at byte " + std::to_string(parsed.offset);
    ReadState state{m_nodes, std::string()};
    if (!read_element(document, true, state))
        log_config.entry() << "configuration nested deeper than " << fw::XMLParser::max_depth
                           << " elements: the deeper ones are left out" << std::endl;
    return true;
}

std::string Config::to_text() const
{
    SaveNode top;
    for (const auto& [path, attributes] : m_nodes) {
        SaveNode* node = &top;
        std::size_t pos = 0;
        // Walks the path segment by segment. For "gui/sound", pos goes 0, 4, 10 and the children
        // "gui" and "sound" are entered in turn. The end > pos test skips empty segments.
        while (pos <= path.size()) {
            std::size_t end = path.find('/', pos);
            if (end == std::string::npos)
                end = path.size();
            if (end > pos)
                node = &node->child(std::string_view(path).substr(pos, end - pos));
            pos = end + 1;
        }
        if (node != &top)
            node->attributes = &attributes;
    }
    std::string out = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<root>\r\n";
    // Attributes that came from the root element are written as a child carrying its name, which
    // loads back under the same key.
    for (const auto& c : top.children)
        write_node(out, *c, 1);
    out += "</root>\r\n";
    return out;
}

bool Config::save(const std::string& file_name) const
{
    // An empty result means the name could not be resolved, and nothing is written.
    std::string target = resolve_data_path(file_name);
    if (target.empty())
        return false;
    // Beside the target, forced to the disk, closed and checked, renamed over it and the
    // folder synced: a failure anywhere leaves the old configuration as it was. A file
    // that holds these settings already is left alone.
    if (!write_file_atomic_unless_same(target, to_text())) {
        log_config.entry() << "cannot write the configuration " << target << std::endl;
        return false;
    }
    return true;
}

bool Config::get_bool(std::string_view key, bool default_value) const
{
    const ConfigAttribute* a = find_attribute(key);
    return a ? static_cast<bool>(*a) : default_value;
}

// The default stands in only for a missing key. A value that is present but not a valid number
// throws from the conversion, as it does in get_unsigned and get_float.
int Config::get_int(std::string_view key, int default_value) const
{
    const ConfigAttribute* a = find_attribute(key);
    return a ? static_cast<int>(*a) : default_value;
}

unsigned int Config::get_unsigned(std::string_view key, unsigned int default_value) const
{
    const ConfigAttribute* a = find_attribute(key);
    return a ? static_cast<unsigned int>(*a) : default_value;
}

float Config::get_float(std::string_view key, float default_value) const
{
    const ConfigAttribute* a = find_attribute(key);
    return a ? static_cast<float>(*a) : default_value;
}

std::string Config::get_string(std::string_view key) const
{
    // A missing key and an empty value both give an empty string.
    const ConfigAttribute* a = find_attribute(key);
    return a ? a->text() : std::string();
}

template <class T>
void Config::set_typed(std::string_view key, const T& value)
{
    // With duplicates, the first match is overwritten, which is also the one the getters read.
    if (ConfigAttribute* a = find_attribute(key)) {
        *a = value;
        return;
    }
    // A new value passes through the same assignment operator as an existing one, so its text has
    // the same form either way.
    ConfigAttribute fresh;
    fresh = value;
    add_value(key, fresh.text());
}

void Config::set_bool(std::string_view key, bool value) { set_typed(key, value); }
void Config::set_int(std::string_view key, int value) { set_typed(key, value); }
void Config::set_unsigned(std::string_view key, unsigned int value) { set_typed(key, value); }
void Config::set_float(std::string_view key, float value) { set_typed(key, value); }
void Config::set_string(std::string_view key, std::string_view value) { set_typed(key, std::string(value)); }

Config& app_config()
{
    // Never destroyed: static configuration values unregister from it at exit.
    static Config* config = new Config;
    return *config;
}

// A separate instance from app_config, likewise never destroyed.
Config& user_config()
{
    static Config* config = new Config;
    return *config;
}

namespace {
// Null means that no mirror is installed. It is atomic so that it can be replaced while another
// thread reads a value.
std::atomic<ConfigDemoMirror> g_demo_mirror{nullptr};
} // namespace

void set_config_demo_mirror(ConfigDemoMirror mirror) { g_demo_mirror.store(mirror); }

namespace detail {
bool demo_mirror(const std::string& key, std::string& text)
{
    // Loaded once into a local, so the pointer tested is the one called even if it is replaced in
    // between. Without a mirror the answer is false and text is untouched.
    const ConfigDemoMirror mirror = g_demo_mirror.load();
    return mirror && mirror(key, text);
}

// These overloads fix what a missing key yields per type: false, zero or an empty string.
template <> bool config_get<bool>(const Config& c, std::string_view key) { return c.get_bool(key, false); }
template <> int config_get<int>(const Config& c, std::string_view key) { return c.get_int(key, 0); }
template <> unsigned int config_get<unsigned int>(const Config& c, std::string_view key)
{
    return c.get_unsigned(key, 0);
}
template <> float config_get<float>(const Config& c, std::string_view key) { return c.get_float(key, 0.0f); }
template <> std::string config_get<std::string>(const Config& c, std::string_view key)
{
    return c.get_string(key);
}

// The setters forward by type, so generic code gets the same text forms as a direct call on the
// Config.
template <> void config_set<bool>(Config& c, std::string_view key, const bool& v) { c.set_bool(key, v); }
template <> void config_set<int>(Config& c, std::string_view key, const int& v) { c.set_int(key, v); }
template <> void config_set<unsigned int>(Config& c, std::string_view key, const unsigned int& v)
{
    c.set_unsigned(key, v);
}
template <> void config_set<float>(Config& c, std::string_view key, const float& v) { c.set_float(key, v); }
template <> void config_set<std::string>(Config& c, std::string_view key, const std::string& v)
{
    c.set_string(key, v);
}
} // namespace detail

} // namespace korvo::engine
