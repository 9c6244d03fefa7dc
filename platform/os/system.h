#pragma once
// System error codes (errno) and their texts.
#include <cstddef>
#include <string>

namespace platform {

// The calling thread's last system error code.
int last_error();
void set_last_error(int code);

// The system's text for an error code, without trailing line breaks.
std::string error_text(int code);

// The size of one memory page.
std::size_t page_size();

} // namespace platform
