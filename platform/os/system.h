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

// Lets the process keep the memory it frees for its own next allocations, rather than
// handing the top of the heap back to the system at each large free. A game frees and
// takes again megabytes of parse trees, records and image bits at every level load and
// catalogue reading; given back, each of those pages faults in again at the next one.
// Called once at start-up, before the first large allocation.
void keep_freed_memory();

} // namespace platform
