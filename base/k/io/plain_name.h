#pragma once
// Names from outside data that become one component of a path.
#include <string_view>

namespace korvo {

// Whether a name from outside data (a level id, a product or publisher name) can name one
// file or folder inside the folder it is put in: not empty, no separator ('/', '\\'), no
// drive colon, no NUL and no "..".
bool is_plain_name(std::string_view name);

} // namespace korvo
