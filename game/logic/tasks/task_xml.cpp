/*
 * Reads typed values from XML attributes by one pattern: attr finds the attribute and narrows its
 * text, the typed reader converts it, and a missing attribute yields the caller's default, after a
 * log line if it was required. Other helpers turn floats and vectors into text and back. The end
 * of the code holds one process-wide delay, shared through its getter and setter.
 */
#include "game/logic/tasks/task_xml.h"

#include <cstdio>
#include <cstdlib>

#include "k/io/file.h"
#include "k/log.h"
#include "data_access/xml_attributes_reader.h"

namespace korvo::game::logic::tasks_xml {

std::optional<std::string> attr(const XmlNode& node, std::string_view name)
{
    const engine::XmlAttribute* a = node.attribute(name);
    if (!a)
        return std::nullopt;
    return korvo::narrow(a->value());
}

bool has_attr(const XmlNode& node, std::string_view name) { return node.attribute(name) != nullptr; }

std::string read_string(const XmlNode& node, std::string_view name, std::string_view default_value, bool required)
{
    // An attribute that is present but empty counts as found: the result is the empty text, not
    // the default, and nothing is logged.
    if (auto text = attr(node, name))
        return *text;
    if (required)
        log_missing_value(node.name() + "/@" + std::string(name));
    return std::string(default_value);
}

StrDup read_id(const XmlNode& node, std::string_view name, bool required)
{
    return StrDup(read_string(node, name, "", required));
}

bool bool_from_text(std::string_view text)
{
    // The match is exact, so "True" goes on to the number parse just as "0" and "2" do.
    if (text == "true")
        return true;
    if (text == "false")
        return false;
    return engine::text_to_int(text) != 0;
}

bool read_bool(const XmlNode& node, std::string_view name, bool default_value, bool required)
{
    if (auto text = attr(node, name))
        return bool_from_text(*text);
    if (required)
        log_missing_value(node.name() + "/@" + std::string(name));
    return default_value;
}

int read_int(const XmlNode& node, std::string_view name, int default_value, bool required)
{
    if (auto text = attr(node, name))
        return engine::text_to_int(*text);
    if (required)
        log_missing_value(node.name() + "/@" + std::string(name));
    return default_value;
}

float read_float(const XmlNode& node, std::string_view name, float default_value, bool required)
{
    if (auto text = attr(node, name))
        return engine::text_to_float(*text);
    if (required)
        log_missing_value(node.name() + "/@" + std::string(name));
    return default_value;
}

std::string fixed2(float value)
{
    char buffer[64];
    // The largest float has 39 digits before the point; with sign, point, two decimals and
    // terminator that is 44 bytes, so 64 is enough.
    std::snprintf(buffer, sizeof buffer, "%0.2f", static_cast<double>(value));
    return buffer;
}

std::string vector2f_text(const math::Vector2F& v) { return pair_text(v); }

math::Vector2F vector2f_from_text(std::string_view text)
{
    const std::size_t semicolon = text.find(';');
    if (semicolon == std::string_view::npos) {
        soft_check_failed("incorrect string for Vector2F: " + std::string(text));
        return {engine::text_to_float(text), 0.0f};
    }
    // For "3;4" the separator is at index 1, so the halves are "3" and "4" and the separator is in
    // neither.
    return {engine::text_to_float(text.substr(0, semicolon)), engine::text_to_float(text.substr(semicolon + 1))};
}

void set(XmlNode& node, const std::string& name, std::string_view value) { node.set_value(name, value); }

} // namespace korvo::game::logic::tasks_xml

namespace korvo::game::logic {

namespace {
float g_default_delay = 0.0f;
}

float task_elements_conditions_delay_time_default() { return g_default_delay; }
void set_task_elements_conditions_delay_time_default(float seconds) { g_default_delay = seconds; }

} // namespace korvo::game::logic
