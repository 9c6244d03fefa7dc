#pragma once
// Conversion of enumerations to and from the words that data files use.
#include "k/log.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace korvo::game::lib {

// Index of the equal name, searched from the last name to the first; a text naming
// none gives the number of names (logged when required).
template <std::size_t N>
int enum_from_string(const char* const (&names)[N], std::string_view text, bool required = true)
{
    for (std::size_t i = N; i-- > 0;)
        if (text == names[i])
            return static_cast<int>(i);
    if (required)
        soft_check_failed("Not exists enum string = ", text);
    return static_cast<int>(N);
}

// The name of the index; an index out of range gives the empty text (logged when required).
template <std::size_t N>
std::string enum_to_string(const char* const (&names)[N], int index, bool required = true)
{
    if (index >= 0 && static_cast<std::size_t>(index) < N)
        return names[index];
    if (required)
        soft_check_failed("Not exists enum value = ", index);
    return std::string();
}

} // namespace korvo::game::lib
