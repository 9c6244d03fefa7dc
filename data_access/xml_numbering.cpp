#include "data_access/xml_numbering.h"

#include <cstdio>

namespace korvo {

std::string to_padded_string(std::int32_t number)
{
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%05d", static_cast<int>(number));
    return std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0);
}

} // namespace korvo
