#pragma once
// Small XML value helpers shared by the catalogue records: typed reads from the flat
// reader with "required" logging, the number texts the writers use, soft checks
// with texts of their own, and (time, value) key lists.
#include "k/math/vector2.h"
#include "k/str_dup.h"
#include "data_access/xml_attributes_reader.h"
#include "data_access/xml_document.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvo::game::logic {

using Name = korvo::StrDup;
using XmlValue = std::optional<std::string_view>;
using XmlNode = engine::xml::Node;
using XmlNodePtr = engine::xml::NodePtr;

// Logs "EXPECT: Not exists value for: " followed by the key.
void log_missing_value(std::string_view key);

// The value at the key when it exists (unreadable: false, 0 or 0.0); otherwise the
// default, after the missing-value line when required.
bool xml_read_bool(const engine::XmlAttributesReader& reader, std::string_view key, bool default_value, bool required);
int xml_read_int(const engine::XmlAttributesReader& reader, std::string_view key, int default_value, bool required);
float xml_read_float(const engine::XmlAttributesReader& reader, std::string_view key, float default_value,
                     bool required);
std::string xml_read_string(const engine::XmlAttributesReader& reader, std::string_view key,
                            std::string_view default_value, bool required);
// The same for the attribute of the elements (the missing-value line names its key).
bool xml_read_bool(const engine::XmlElements& elements, std::string_view attribute, bool default_value, bool required);
int xml_read_int(const engine::XmlElements& elements, std::string_view attribute, int default_value, bool required);
float xml_read_float(const engine::XmlElements& elements, std::string_view attribute, float default_value,
                     bool required);
std::string xml_read_string(const engine::XmlElements& elements, std::string_view attribute,
                            std::string_view default_value, bool required);
// A value read or its default (nothing logged).
inline bool value_bool(const XmlValue& v, bool default_value) { return v ? engine::text_to_bool(*v) : default_value; }
inline int value_int(const XmlValue& v, int default_value) { return v ? engine::text_to_int(*v) : default_value; }
inline float value_float(const XmlValue& v, float default_value)
{
    return v ? engine::text_to_float(*v) : default_value;
}
inline std::string_view value_text(const XmlValue& v, std::string_view default_value = {})
{
    return v ? *v : default_value;
}

// The string becomes the text. A text longer than the string's room is built at its
// size and moved in: a fresh record's empty string would otherwise be grown through
// the general replacement, which keeps room for the old text and doubles it.
inline void set_text(std::string& target, std::string_view text)
{
    if (text.size() > target.capacity())
        target = std::string(text);
    else
        target.assign(text.data(), text.size());
}

// Pairs "x;y": the text at the key, or default_text when it is missing; parsed with
// the logging pair parser (a text without ';' gives its leading number and 0).
math::Vector2I xml_read_vector2i(const engine::XmlAttributesReader& reader, std::string_view key,
                                 std::string_view default_text, bool required = true);

// The same from a value read (default_text when there is none).
math::Vector2I value_vector2i(const XmlValue& v, std::string_view default_text, bool required = true);
namespace detail {
// The default of most pairs: an absent value with the default "0;0" reads as (0, 0),
// with nothing to log, without reading any text.
inline bool is_zero_pair(const XmlValue& v, std::string_view default_text)
{
    return !v && default_text == "0;0";
}
math::Vector2F vector2f_of_text(std::string_view text, bool required);
} // namespace detail
// Inline for that default, which most presentations meet.
inline math::Vector2F value_vector2f(const XmlValue& v, std::string_view default_text, bool required = true)
{
    if (detail::is_zero_pair(v, default_text))
        return {0.0f, 0.0f};
    return detail::vector2f_of_text(v ? *v : default_text, required);
}

// Number texts of the writers: floats in the default stream format (six
// significant digits), pairs joined by "; ", booleans "true"/"false".
std::string float_text(float value);
std::string pair_text(const math::Vector2F& v);
std::string pair_text(const math::Vector2I& v);
inline const char* bool_text(bool value) { return value ? "true" : "false"; }

// Replaces the node's attribute of that name (narrow UTF-8 text).
inline void set_attr(XmlNode& node, const std::string& name, std::string_view text) { node.set_value(name, text); }

// A key path with a number appended: numbered("obj", 3) is "obj3".
std::string numbered(std::string_view base, int index);

using ValueTimeKeys = std::vector<std::pair<float, float>>;
// Empties keys, then reads key + "/key_" + N while both "/@time" and "/@value" exist.
void read_value_time_keys(const engine::XmlAttributesReader& reader, std::string_view key, ValueTimeKeys& keys);
// The same for the children "key_" + N of the elements.
void read_value_time_keys(const engine::XmlElements& elements, ValueTimeKeys& keys);
// One child "key_" + index per pair with the attributes "time" and "value".
void write_value_time_keys(XmlNode& node, const ValueTimeKeys& keys);

// For each child element "obj" of the node that has both the given attribute and
// "score_group", in document order: the attribute's text and the group as atoi reads it
// (the generators' nodes in a level file give score groups so).
void for_each_scored_obj(const XmlNode& node, const std::string& child_attribute,
                         const std::function<void(const std::string& value, int score_group)>& visit);

} // namespace korvo::game::logic
