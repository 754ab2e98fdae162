// The command line of zintu2: the usage text; the word operations and the
// /BIND= option it shares with RunProgram are the front end's.
#pragma once
#include <cstdint>
#include "frontend/commandwords.h"
#include "values/characters.h"

struct Interpreter;

void ShowUsage(Interpreter* interp);
