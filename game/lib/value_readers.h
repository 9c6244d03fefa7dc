#pragma once
// Values of skins and XML files read with the program's one way of logging what is
// missing or malformed: numbers and texts of the flat reader, points of a skin, the
// text style and layout records, the trophy room's item and a level file's path.
//
// The skin readers take any skin with the engine skin's value_exist, string and
// float_value (node, attribute[, default]): the engine's skins above this library, a
// test's below it.
#include "data_access/xml_attributes_reader.h"
#include "game/lib/value_parse.h"
#include "imaging/images/color.h"
#include "k/log.h"
#include "k/math/vector2.h"

#include <string>
#include <string_view>

namespace korvo::game::lib {

// The key's value when it exists, else the default (logged when required).
float xml_float(const engine::XmlReader& reader, std::string_view key, float default_value, bool required);
std::string xml_string(const engine::XmlReader& reader, std::string_view key, std::string_view default_value,
                       bool required);

inline math::Vector2I to_vector2i(std::pair<int, int> v) { return {v.first, v.second}; }
inline math::Vector2F to_vector2f(std::pair<float, float> v) { return {v.first, v.second}; }

// A point of the skin; an empty text is logged, and so is one that is not a pair.
template <class Skin>
math::Vector2I skin_vector2i(const Skin& skin, const std::string& node, const std::string& attribute)
{
    const std::string text = skin.string(node, attribute, "");
    if (text.empty())
        soft_check_failed("Empty value for Vector2I in skin_common. skin_path = ", node, " attr_name = ", attribute);
    return to_vector2i(vector2i_from_string(text, true));
}
template <class Skin>
math::Vector2F skin_vector2f(const Skin& skin, const std::string& node, const std::string& attribute)
{
    const std::string text = skin.string(node, attribute, "");
    if (text.empty())
        soft_check_failed("Empty value for Vector2F in skin_common. skin_path = ", node, " attr_name = ", attribute);
    return to_vector2f(vector2f_from_string(text, true));
}

// "r;g;b" as an opaque colour.
inline fw::Color opaque_color(std::string_view text)
{
    const IntTriple rgb = parse_int_triple(text);
    return fw::Color(rgb.a, rgb.b, rgb.c, 255);
}

struct TextStyle {
    std::string font_id;
    fw::Color color{255, 255, 255, 255};

    // Unless forced, a node without both "font_id" and "color" leaves the style as it
    // was and answers false; a missing colour is opaque white, an empty font logged.
    template <class Skin>
    bool load(const Skin& skin, const std::string& node, bool force)
    {
        if (!force && !(skin.value_exist(node, "font_id") && skin.value_exist(node, "color")))
            return false;
        font_id = skin.string(node, "font_id", "");
        color = opaque_color(skin.string(node, "color", "255;255;255"));
        if (font_id.empty())
            soft_check_failed("!font_id.empty()");
        return true;
    }
};

struct TextParams : TextStyle {
    math::Vector2I position;
    math::Vector2I dimensions;

    // prefix + "/@font_id", "/@color", "/@position" and "/@dimensions", all required.
    void read(const engine::XmlReader& reader, const std::string& prefix);
};

struct ShopItem {
    std::string fname;
    int price = 0;
    math::Vector2I pos;
    int depth = 0;
    std::string group;

    // False, changing nothing, unless the node has "fname", "price" and "pos"; "depth"
    // and "group" may be missing (0 and empty).
    template <class Skin>
    bool load(const Skin& skin, const std::string& node)
    {
        if (!(skin.value_exist(node, "fname") && skin.value_exist(node, "price") && skin.value_exist(node, "pos")))
            return false;
        fname = skin.string(node, "fname", "");
        price = static_cast<int>(skin.float_value(node, "price", 0.0f));
        pos = to_vector2i(vector2i_from_string(skin.string(node, "pos", ""), true));
        depth = static_cast<int>(skin.float_value(node, "depth", 0.0f));
        group = skin.string(node, "group", "");
        return true;
    }
};

// The configuration's "levels/@dir" (default "data/logic/levels"), "/" and the name.
std::string level_file_path(const std::string& name);

} // namespace korvo::game::lib
