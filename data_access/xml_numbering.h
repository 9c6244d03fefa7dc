#pragma once
// Numbering of repeated XML elements. An element whose name ends in '.' is numbered
// among its siblings by appending to_padded_string(n) from 1 on, so that the keys are
// unique and, up to 99999, sort byte-wise in document order.
#include <cstdint>
#include <string>

namespace korvo {

// The decimal text right-aligned in at least five characters, filled with '0':
// 7 gives "00007", 123456 gives "123456", -7 gives "-0007".
std::string to_padded_string(std::int32_t number);

} // namespace korvo
