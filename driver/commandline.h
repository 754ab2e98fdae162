// The command line of zintu2: the /BIND= option and the usage text; the word
// operations it shares with RunProgram are the front end's.
#pragma once
#include <cstdint>
#include "frontend/commandwords.h"
#include "values/characters.h"

struct Interpreter;

extern char* BindTarget;   // executable to write for /BIND=, or null

void ParseBindOption(char* text);
void ShowUsage(Interpreter* interp);
