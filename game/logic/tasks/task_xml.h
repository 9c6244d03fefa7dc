#pragma once
// Node-level XML helpers of the task elements and their conditions: attribute
// texts, required reads with the missing-value line, the number and boolean texts
// the level description uses, and the default condition delay of the common skin.
#include <optional>
#include <string>
#include <string_view>

#include "game/logic/data/xml_values.h"
#include "k/math/vector2.h"
#include "k/str_dup.h"

namespace korvo::game::logic::tasks_xml {

// The attribute's text (UTF-8), or nothing when the node lacks it.
std::optional<std::string> attr(const XmlNode& node, std::string_view name);
bool has_attr(const XmlNode& node, std::string_view name);
// The attribute's text, or the default; a required one that is missing logs the
// reader's missing-value line first.
std::string read_string(const XmlNode& node, std::string_view name, std::string_view default_value, bool required);
StrDup read_id(const XmlNode& node, std::string_view name, bool required);
// "true", "false", otherwise an integer (atoi), non-zero being true.
bool bool_from_text(std::string_view text);
bool read_bool(const XmlNode& node, std::string_view name, bool default_value, bool required);
int read_int(const XmlNode& node, std::string_view name, int default_value, bool required);
float read_float(const XmlNode& node, std::string_view name, float default_value, bool required);

// Two decimals ("%0.2f"), C locale.
std::string fixed2(float value);
// "x; y" in six significant digits.
std::string vector2f_text(const math::Vector2F& v);
// The number before the first ';' and the one after it; without ';' the whole text
// gives x, y is 0 and "incorrect string for Vector2F: " and the text is logged.
math::Vector2F vector2f_from_text(std::string_view text);

void set(XmlNode& node, const std::string& name, std::string_view value);

} // namespace korvo::game::logic::tasks_xml

namespace korvo::game::logic {

// The common skin's "menu/game" value "task_elements_conditions_delay_time_default":
// the delay given to a task element's condition whose delay is 0. The application
// sets it when the skin is loaded; 0 until then.
float task_elements_conditions_delay_time_default();
void set_task_elements_conditions_delay_time_default(float seconds);

} // namespace korvo::game::logic
