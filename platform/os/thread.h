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

// The processor the calling thread runs on at this moment; -1 when the system cannot tell.
int current_processor();

int processor_count();

// The rare side of an asymmetric handshake: a full memory barrier on every running
// thread of the process, so that the frequent side needs only to keep the compiler
// from reordering. False when the system offers no such barrier; the frequent side
// must then fence for itself. The first call registers the process and must come
// before any thread relies on the answer.
bool process_barrier_available();
// Runs the barrier; a plain fence on the calling thread when none is available.
void process_barrier();

} // namespace platform
