// Ending the process. Every way out (exit sequence, critical error) goes
// through process_end, which first runs the registered end hooks (the file
// layer registers one that writes out anything it still holds).
#pragma once

#include <cstdint>

using process_end_hook = void (*)();

// Registers a hook run by process_end, in order of registration; at most 8.
void process_end_add_hook(process_end_hook hook);

// Runs the end hooks once, then ends the process with the given exit code
// without running static destructors (other threads may still be running).
[[noreturn]] void process_end(int32_t exit_code);
