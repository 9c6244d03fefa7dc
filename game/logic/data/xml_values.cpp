/*
 * Reads typed values out of XML and turns values back into attribute text. The reads come in two
 * parallel forms, one taking a full key path in a flat reader, the other an attribute name on
 * already located elements. A scalar read falls back to the caller's default when the value is
 * absent. Lists of keys are numbered children that count up from 0, and the writer and both list
 * readers depend on that numbering. No state is kept between calls.
 */
#include "game/logic/data/xml_values.h"

#include "game/lib/value_parse.h"
#include "game/lib/value_readers.h"
#include "k/io/file.h"
#include "k/log.h"

#include <cstdlib>
#include <locale>
#include <sstream>

namespace korvo::game::logic {

using engine::XmlAttributesReader;
using engine::XmlElements;

void log_missing_value(std::string_view key)
{
    soft_check_failed("Not exists value for: ", key);
}

namespace {
// Null means the key is absent. A value that is present but empty still gives a pointer, so it
// goes to conversion and does not take the default.
const std::string* find_or_log(const XmlAttributesReader& reader, std::string_view key, bool required)
{
    auto it = reader.find(key);
    if (it != nullptr)
        return &*it;
    if (required)
        log_missing_value(key);
    return nullptr;
}
} // namespace

bool xml_read_bool(const XmlAttributesReader& reader, std::string_view key, bool default_value, bool required)
{
    const std::string* text = find_or_log(reader, key, required);
    return text ? engine::text_to_bool(*text) : default_value;
}

int xml_read_int(const XmlAttributesReader& reader, std::string_view key, int default_value, bool required)
{
    const std::string* text = find_or_log(reader, key, required);
    // The default covers absence only: with a default of 5, a missing key gives 5 but the text
    // "abc" gives 0.
    return text ? engine::text_to_int(*text) : default_value;
}

float xml_read_float(const XmlAttributesReader& reader, std::string_view key, float default_value, bool required)
{
    return lib::xml_float(reader, key, default_value, required);
}

std::string xml_read_string(const XmlAttributesReader& reader, std::string_view key,
                            std::string_view default_value, bool required)
{
    return lib::xml_string(reader, key, default_value, required);
}

namespace {
// The result is a view that owns no text, so it must be used while the text behind it lives. The
// full key is built only when a missing value is logged.
XmlValue find_or_log(const XmlElements& elements, std::string_view attribute, bool required)
{
    XmlValue found = elements.find(attribute);
    if (!found && required)
        log_missing_value(elements.key(attribute));
    return found;
}
} // namespace

bool xml_read_bool(const XmlElements& elements, std::string_view attribute, bool default_value, bool required)
{
    return value_bool(find_or_log(elements, attribute, required), default_value);
}

int xml_read_int(const XmlElements& elements, std::string_view attribute, int default_value, bool required)
{
    return value_int(find_or_log(elements, attribute, required), default_value);
}

float xml_read_float(const XmlElements& elements, std::string_view attribute, float default_value, bool required)
{
    return value_float(find_or_log(elements, attribute, required), default_value);
}

std::string xml_read_string(const XmlElements& elements, std::string_view attribute, std::string_view default_value,
                            bool required)
{
    // The view may point at the element's text or at the caller's default, so the result is copied
    // into a string of its own.
    return std::string(value_text(find_or_log(elements, attribute, required), default_value));
}

math::Vector2I value_vector2i(const XmlValue& v, std::string_view default_text, bool required)
{
    if (detail::is_zero_pair(v, default_text))
        return {0, 0};
    auto [x, y] = lib::vector2i_from_string(v ? *v : default_text, required);
    return {x, y};
}

math::Vector2F detail::vector2f_of_text(std::string_view text, bool required)
{
    auto [x, y] = lib::vector2f_from_string(text, required);
    return {x, y};
}

math::Vector2I xml_read_vector2i(const XmlAttributesReader& reader, std::string_view key,
                                 std::string_view default_text, bool required)
{
    // A missing key is not logged here: required goes to the pair parser, which then sees the
    // default text.
    auto it = reader.find(key);
    std::string_view text = it != nullptr ? std::string_view(*it) : default_text;
    auto [x, y] = lib::vector2i_from_string(text, required);
    return {x, y};
}

std::string float_text(float value)
{
    std::ostringstream out;
    // Under a global locale with a decimal comma, 1.5 would otherwise be written as "1,5".
    out.imbue(std::locale::classic());
    // 0.1f gives "0.1" and 1234567.0f gives "1.23457e+06".
    out << value;
    return out.str();
}

std::string pair_text(const math::Vector2F& v)
{
    return float_text(v.x) + "; " + float_text(v.y);
}

std::string pair_text(const math::Vector2I& v)
{
    return std::to_string(v.x) + "; " + std::to_string(v.y);
}

std::string numbered(std::string_view base, int index)
{
    std::string out(base);
    out += std::to_string(index);
    return out;
}

void read_value_time_keys(const XmlAttributesReader& reader, std::string_view key, ValueTimeKeys& keys)
{
    // Cleared before the first lookup, so a list without keys leaves the vector empty, not with
    // its old content.
    keys.clear();
    std::string base(key);
    base += "/key_";
    for (int n = 0;; ++n) {
        const std::string element = numbered(base, n);
        const std::string time_key = element + "/@time";
        const std::string value_key = element + "/@value";
        // The first incomplete key ends the list: with key_0, key_1 and key_3 present, two pairs
        // are read.
        if (!reader.exists(time_key) || !reader.exists(value_key))
            break;
        keys.emplace_back(reader.get_float(time_key, 0.0f), reader.get_float(value_key, 0.0f));
    }
}

void read_value_time_keys(const XmlElements& elements, ValueTimeKeys& keys)
{
    keys.clear();
    for (int n = 0;; ++n) {
        const XmlElements element = elements.child("key_", n);
        const XmlValue time = element.find("time");
        const XmlValue value = element.find("value");
        if (!time || !value)
            break;
        keys.emplace_back(engine::text_to_float(*time), engine::text_to_float(*value));
    }
}

void write_value_time_keys(XmlNode& node, const ValueTimeKeys& keys)
{
    // Vector order becomes the numbering, without gaps, so a reader counting from 0 reaches every
    // pair.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        auto child = node.add_child(numbered("key_", static_cast<int>(i)));
        set_attr(*child, "time", float_text(keys[i].first));
        set_attr(*child, "value", float_text(keys[i].second));
    }
}

void for_each_scored_obj(const XmlNode& node, const std::string& child_attribute,
                         const std::function<void(const std::string& value, int score_group)>& visit)
{
    for (const engine::xml::NodePtr& child : node.children()) {
        if (!child || child->name() != "obj")
            continue;
        const engine::XmlAttribute* value_attr = child->attribute(child_attribute);
        const engine::XmlAttribute* group_attr = child->attribute("score_group");
        // An incomplete "obj" is skipped and the walk goes on, unlike the key lists, which stop
        // there.
        if (!value_attr || !group_attr)
            continue;
        // The text passed lasts only for the call, so a visitor must copy what it keeps. A group
        // without a leading number counts as 0.
        visit(korvo::narrow(value_attr->value()), std::atoi(korvo::narrow(group_attr->value()).c_str()));
    }
}

} // namespace korvo::game::logic
