// This process: its end, the path of its executable, and running a command
// processor to completion.
#pragma once
#include <cstdint>

// Ends the process at once: no exit handlers, no flushing of streams.
[[noreturn]] void ExitNow(int status);

// The full path of the running executable as a new string (free): the
// system's record of it, else argv0 resolved, else argv0 itself.
char* ExecutablePath(const char* argv0);

// Runs `program` (searched along PATH) with the null-ended argv and the
// process environment, and waits for it: 0 to 255 for an exit, 128 + the
// signal for one ended by a signal, -1 when it could not be started.
int32_t RunAndWait(const char* program, char* const* argv);
