/*
 * Identifies a thread by the address of its own thread-local byte, distinct among living threads.
 */
#include "k/recursive_mutex.h"

namespace korvo {
namespace {
thread_local char t_token;
}

std::uintptr_t current_thread_token() noexcept { return reinterpret_cast<std::uintptr_t>(&t_token); }

} // namespace korvo
