#pragma once
// Debugger presence, breaking into it, and the debugger's output channel.

namespace platform {

// True when a tracer (debugger) is attached to this process right now.
bool debugger_attached();

// Stops in the debugger when one is attached; without one it does nothing,
// so a "debug" answer in a run without a debugger cannot kill the process.
void debug_break();

// The debugger output: text goes to stderr (the debugger's console) as it stands.
void debug_output(const char* text);

} // namespace platform
