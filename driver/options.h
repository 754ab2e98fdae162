// Options of the command line that are not Kro: help, version and a
// translate-only check. Each is recognised only as the first word.
#pragma once
#include <cstdint>

struct Interpreter;

// The lines that follow the usage text for the options of this host.
void ShowHostOptions();

// Handles the first word of argv when it is one of the options; false leaves
// the command line to the Kro rules. A bound program has no options: its
// words all belong to the program.
bool RunCommandOption(Interpreter* root, int argc, char** argv, int32_t* exitCode);
