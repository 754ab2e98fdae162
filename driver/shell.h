// The interactive shell that zintu2 becomes with an empty command line.
#pragma once
#include <cstdint>

struct Interpreter;

// Runs the shell in the root instance until EXIT or the end of the input;
// the exit status is always 0.
int32_t RunShell(Interpreter* root);
