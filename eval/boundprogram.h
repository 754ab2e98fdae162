// Bound programs: the translated token code of a program written after a
// copy of the interpreter's own executable, and loaded back from there.
#pragma once
#include <cstdint>
#include "values/process_state.h"   // RunningBoundProgram

struct Interpreter;

// True when this executable carries a bound program (its BindRecord was
// filled in by the bind that wrote it).
bool HasBoundProgram();

// Writes `target`: the bytes of `executable` with its BindRecord filled in,
// followed by the instance's translated functions. Every failure is fatal
// (0100 to 0104); a target that exists is never touched.
void WriteBoundProgram(Interpreter* interp, const char* executable, const char* target);

// Fills the instance's function table from the bound data of `executable`.
// Damaged or truncated data is fatal (0103), never read past its end.
void LoadBoundProgram(Interpreter* interp, const char* executable);
