// Naming a variable in an error message (1607, 5002) from the reference the
// failing operation holds.
#pragma once
#include "values/datablock.h"

struct Interpreter;

// Whose parameters and locals are searched: the frame's own (an operator's
// operand, 1607: a built-in's frame then has none), or those of the script
// function that called the built-in running in the frame (its argument, 5002).
enum NameScope { NAMES_OF_FRAME, NAMES_OF_CALLER };

// The path of names ("s.part") under which those parameters and locals, the
// globals or the environment hold `target`, cut at kVariableNameLimit
// characters into `path` (room for that and the end). False when nothing
// there holds it.
bool FindVariableName(Interpreter* frame, const VarRef* target, char* path, NameScope scope);
