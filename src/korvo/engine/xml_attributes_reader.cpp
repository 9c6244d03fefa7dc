#include "korvo/engine/xml_attributes_reader.h"

#include "framework/pak_interface.h"
#include "framework/xml_parser.h"
#include "k/io/file.h"
#include "k/log.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace korvo::engine {

namespace {

namespace fs = std::filesystem;

// The tokenizer of the data files also knows the entities "cr" (a line feed) and
// "nbsp" (a plain space); pugixml leaves unknown entities as text, so they are
// turned into character references before parsing.
void replace_extra_entities(std::string& xml)
{
    if (xml.find("&cr;") == std::string::npos && xml.find("&nbsp;") == std::string::npos)
        return;
    std::string out;
    out.reserve(xml.size());
    for (std::size_t i = 0; i < xml.size();) {
        if (xml.compare(i, 4, "&cr;") == 0) {
            out += "&#10;";
            i += 4;
        } else if (xml.compare(i, 6, "&nbsp;") == 0) {
            out += "&#32;";
            i += 6;
        } else {
            out += xml[i++];
        }
    }
    xml.swap(out);
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

class FlatWalker {
public:
    explicit FlatWalker(Pairs& values) : m_values(values) {}

    // path: the element names from the root joined by '/', un-numbered (the key
    // of the numbering counters); key_path: the numbered path below the root.
    void walk(const pugi::xml_node& parent, const std::string& parent_path,
              const std::string& parent_key, int depth)
    {
        // Broken files can nest without end; the walk recurses, so it stops where the
        // framework's tokenizer would, before the call stack runs out.
        if (depth >= static_cast<int>(fw::XMLParser::max_depth)) {
            m_too_deep = true;
            return;
        }
        std::string path;
        std::string key;
        for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            std::string_view name = child.name();
            path.assign(parent_path);
            if (!path.empty())
                path += '/';
            path += name;

            const bool has_attributes = static_cast<bool>(child.first_attribute());
            if (has_attributes && !name.empty() && name.back() == '.')
                ++m_counters[path];

            // The numbered form of this component: the counter of its un-numbered
            // path, when there is one (also for an element without attributes,
            // whose children then use the last attributed sibling's number).
            key.assign(parent_key);
            if (depth > 0) {
                if (!key.empty())
                    key += '/';
                key += name;
                if (!m_counters.empty()) {
                    auto it = m_counters.find(path);
                    if (it != m_counters.end())
                        key += std::to_string(it->second);
                }
            }

            if (has_attributes) {
                // The root element's own attributes keep its name.
                const std::string& base = depth == 0 ? path : key;
                for (pugi::xml_attribute a = child.first_attribute(); a; a = a.next_attribute()) {
                    std::string full;
                    full.reserve(base.size() + 2 + std::char_traits<char>::length(a.name()));
                    full += base;
                    full += "/@";
                    full += a.name();
                    m_values.emplace_back(std::move(full), a.value());
                }
            }

            if (child.first_child())
                walk(child, path, key, depth + 1);

            // Numbering inside an element restarts when it ends.
            if (!m_counters.empty()) {
                std::string prefix = path + '/';
                auto it = m_counters.lower_bound(prefix);
                while (it != m_counters.end() && it->first.compare(0, prefix.size(), prefix) == 0)
                    it = m_counters.erase(it);
            }
        }
    }

    bool too_deep() const { return m_too_deep; }

private:
    Pairs& m_values;
    std::map<std::string, int> m_counters;
    bool m_too_deep = false;
};

} // namespace

std::string resolve_data_path(std::string_view path)
{
    return korvo::resolve_path(path);
}

bool data_file_exists(std::string_view path)
{
    if (path.empty())
        return false;
    // A pak record, or a regular file on disk (a folder is no data file).
    paklib::PakInterfaceBase* pak = paklib::registered_interface();
    if (pak && pak->IsInPak(std::string(path)))
        return true;
    std::error_code ec;
    return fs::is_regular_file(resolve_data_path(path), ec);
}

bool read_data_file(std::string_view path, std::string& bytes)
{
    bytes.clear();
    return !path.empty() && paklib::p_read_file(std::string(path), bytes);
}

bool XmlAttributesReader::load(const std::string& path)
{
    clear();
    std::string bytes;
    if (!read_data_file(path, bytes))
        return false;
    return load_from_text(bytes);
}

bool XmlAttributesReader::load_from_text(std::string_view xml)
{
    clear();
    std::string text(xml);
    replace_extra_entities(text);
    pugi::xml_document document;
    // A parse error keeps the part of the tree read before it, as the data files
    // expect of their tokenizer.
    document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    Pairs pairs;
    FlatWalker walker(pairs);
    walker.walk(document, std::string(), std::string(), 0);
    if (walker.too_deep())
        default_warning_channel.entry() << "XML nested deeper than " << fw::XMLParser::max_depth
                                        << " elements: the deeper ones are left out" << std::endl;
    // Of equal keys the last in document order wins.
    for (auto& [key, value] : pairs)
        m_values.insert_or_assign(std::move(key), std::move(value));
    reindex();
    m_loaded = true;
    return true;
}

void XmlAttributesReader::reindex()
{
    m_index.clear();
    m_index.reserve(m_values.size());
    for (const auto& [key, value] : m_values)
        m_index.emplace(std::string_view(key), &value);
}

void XmlAttributesReader::set_value(std::string key, std::string value)
{
    auto [it, inserted] = m_values.insert_or_assign(std::move(key), std::move(value));
    m_index[std::string_view(it->first)] = &it->second;
}

const std::string& XmlAttributesReader::value(std::string_view key) const
{
    static const std::string empty;
    const std::string* found = find(key);
    return found ? *found : empty;
}

std::string XmlAttributesReader::value(std::string_view key, std::string_view default_value) const
{
    const std::string* found = find(key);
    return found ? *found : std::string(default_value);
}

int XmlAttributesReader::get_int(std::string_view key, int default_value) const
{
    const std::string* found = find(key);
    return found ? text_to_int(*found) : default_value;
}

float XmlAttributesReader::get_float(std::string_view key, float default_value) const
{
    const std::string* found = find(key);
    return found ? text_to_float(*found) : default_value;
}

bool XmlAttributesReader::get_bool(std::string_view key, bool default_value) const
{
    const std::string* found = find(key);
    return found ? text_to_bool(*found) : default_value;
}

void XmlAttributesReader::attributes(std::string_view node_path, XmlAttributesReader& out) const
{
    out.clear();
    std::string prefix(node_path);
    prefix += "/@";
    for (auto it = m_values.lower_bound(prefix);
         it != m_values.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
        out.set_value(it->first.substr(prefix.size()), it->second);
}

int text_to_int(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 2147483648LL)
            value = 2147483648LL;
    }
    if (negative)
        value = -value;
    return static_cast<int>(std::clamp<long long>(value, -2147483647LL - 1, 2147483647LL));
}

float text_to_float(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    float value = 0.0f;
    auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return value;
    return result.ec == std::errc() ? value : 0.0f;
}

bool text_to_bool(std::string_view text)
{
    return text == "true" || text == "1";
}

} // namespace korvo::engine
