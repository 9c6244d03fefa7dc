#pragma once
// Scheduling of the calling thread.

namespace platform {

enum class ThreadPriority { below_normal, normal, high, time_critical };

// Best effort: answers false when the system refuses (real-time scheduling
// usually needs privileges); the thread then keeps its priority.
bool set_current_thread_priority(ThreadPriority priority);

// Pins the calling thread to one processor (index modulo 32, as the original
// affinity masks had 32 bits). False when the processor is not available.
bool pin_current_thread(int processor);

// Lets the calling thread run on every processor again.
void unpin_current_thread();

int processor_count();

} // namespace platform
