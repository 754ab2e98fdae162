// Ctrl+C between statements ends the whole program with exit status 130, the
// shell's sign of an interrupted run.
#pragma once
#include <cstdint>

struct Interpreter;

constexpr int32_t kInterruptedStatus = 130;
// Looks at the break flag; when set, clears it, prints "^C" and asks the
// frame to exit. True then.
bool InterruptPending(Interpreter* frame);
