// Checking a loaded program without running it (--check).
#pragma once
#include "reports/instance.h"

// Prepares and translates every script function of the instance and raises
// the first error in the program's text; false then.
bool CheckProgram(Interpreter* instance);
