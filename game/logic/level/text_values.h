#pragma once
// Pairs of numbers as the level files write them: "x;y" read back, "x; y" written.
#include <string>
#include <string_view>

#include "k/math/vector2.h"

namespace korvo::game::logic {

// x = the decimal integer at the start; y = the one after the first ';'. Without ';'
// y is 0 and, when required, "incorrect string for Vector2I: " + text is logged.
math::Vector2I parse_vector2i(std::string_view text, bool required = true);
// The same with floats and "incorrect string for Vector2F: ".
math::Vector2F parse_vector2f(std::string_view text, bool required = true);

} // namespace korvo::game::logic
