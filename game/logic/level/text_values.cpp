/*
 * Splits text at its first ';' into a pair of integers or floats; a missing ';' leaves y at 0 and
 * execution goes on, logged only when required.
 */
#include "game/logic/level/text_values.h"

#include "k/log.h"
#include "data_access/xml_attributes_reader.h"

namespace korvo::game::logic {

math::Vector2I parse_vector2i(std::string_view text, bool required)
{
    // The whole text goes in, so x relies on the conversion stopping at ';': "3;4" gives x = 3,
    // then y from "4".
    math::Vector2I v(engine::text_to_int(text), 0);
    std::size_t semi = text.find(';');
    if (semi != std::string_view::npos)
        v.y = engine::text_to_int(text.substr(semi + 1));
    else if (required)
        soft_check_failed("incorrect string for Vector2I: " + std::string(text));
    return v;
}

math::Vector2F parse_vector2f(std::string_view text, bool required)
{
    math::Vector2F v(engine::text_to_float(text), 0.f);
    std::size_t semi = text.find(';');
    if (semi != std::string_view::npos)
        v.y = engine::text_to_float(text.substr(semi + 1));
    else if (required)
        soft_check_failed("incorrect string for Vector2F: " + std::string(text));
    return v;
}

} // namespace korvo::game::logic
