#pragma once
// Small XML value helpers shared by the catalogue records: typed reads from the flat
// reader with "required" logging, the number texts the writers use, soft checks
// with texts of their own, and (time, value) key lists.
#include "k/math/vector2.h"
#include "k/str_dup.h"
#include "korvo/engine/xml_attributes_reader.h"
#include "korvo/engine/xml_document.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvo::game::logic {

using Name = korvo::StrDup;
using engine::XmlAttributesReader;
using engine::XmlDocument;
using XmlNode = engine::xml::Node;
using XmlNodePtr = engine::xml::NodePtr;

// Logs "EXPECT: Not exists value for: " followed by the key.
void log_missing_value(std::string_view key);

// The value at the key when it exists (unreadable: false, 0 or 0.0); otherwise the
// default, after the missing-value line when required.
bool xml_read_bool(const XmlAttributesReader& reader, std::string_view key, bool default_value, bool required);
int xml_read_int(const XmlAttributesReader& reader, std::string_view key, int default_value, bool required);
float xml_read_float(const XmlAttributesReader& reader, std::string_view key, float default_value, bool required);
std::string xml_read_string(const XmlAttributesReader& reader, std::string_view key,
                            std::string_view default_value, bool required);
// Pairs "x;y": the text at the key, or default_text when it is missing; parsed with
// the logging pair parser (a text without ';' gives its leading number and 0).
math::Vector2I xml_read_vector2i(const XmlAttributesReader& reader, std::string_view key,
                                 std::string_view default_text, bool required = true);
math::Vector2F xml_read_vector2f(const XmlAttributesReader& reader, std::string_view key,
                                 std::string_view default_text, bool required = true);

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
void read_value_time_keys(const XmlAttributesReader& reader, std::string_view key, ValueTimeKeys& keys);
// One child "key_" + index per pair with the attributes "time" and "value".
void write_value_time_keys(XmlNode& node, const ValueTimeKeys& keys);

} // namespace korvo::game::logic
