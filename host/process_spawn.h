// Starting other programs: a found executable run with an argument vector,
// waited for or left running.
#pragma once
#include <cstdint>

// True when exec would accept the file: a regular file with execute rights.
bool IsRunnableFile(const char* path);

// Starts `path` with the null-ended `argv` and the process environment as it
// stands. Waited for: the exit status (0 to 255, 128 + the signal number when
// a signal ended it). Not waited for: the child's pid. -1 when it could not
// be started.
int32_t StartProgram(const char* path, char* const* argv, bool wait);
