/*
 * Reads numbers, texts and text layouts from a flat XML reader and builds level file paths. The
 * typed readers share one lookup that logs a missing required key, so the caller still gets the
 * default and carries on.
 */
#include "game/lib/value_readers.h"

#include "data_access/config.h"

namespace korvo::game::lib {

namespace {
const std::string* find_or_log(const engine::XmlReader& reader, std::string_view key, bool required)
{
    const std::string* text = reader.find(key);
    if (!text && required)
        soft_check_failed("Not exists value for: ", key);
    return text;
}
} // namespace

float xml_float(const engine::XmlReader& reader, std::string_view key, float default_value, bool required)
{
    const std::string* text = find_or_log(reader, key, required);
    // The default stands in for a missing key only; a text that is present is converted whatever
    // it holds.
    return text ? engine::text_to_float(*text) : default_value;
}

std::string xml_string(const engine::XmlReader& reader, std::string_view key, std::string_view default_value,
                       bool required)
{
    const std::string* text = find_or_log(reader, key, required);
    return text ? *text : std::string(default_value);
}

void TextParams::read(const engine::XmlReader& reader, const std::string& prefix)
{
    font_id = xml_string(reader, prefix + "/@font_id", "", true);
    color = opaque_color(xml_string(reader, prefix + "/@color", "", true));
    position = to_vector2i(vector2i_from_string(xml_string(reader, prefix + "/@position", "", true), true));
    dimensions = to_vector2i(vector2i_from_string(xml_string(reader, prefix + "/@dimensions", "", true), true));
}

std::string level_file_path(const std::string& name)
{
    // Made once, at the first call, and shared by later ones; get() is still asked on each call.
    static engine::ConfigValueReadOnly<std::string> folder("levels/@dir", "data/logic/levels");
    return folder.get() + "/" + name;
}

} // namespace korvo::game::lib
