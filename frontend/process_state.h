// What the front end keeps for the process rather than for one instance,
// each with the reason.
#pragma once

struct CompiledFunction;

// The paths of the running process, taken from its own executable and its
// command line: the same for every instance (a nested program searches
// beside the same zintu2, and only the outermost one binds).
extern char* ProgramDir;   // directory of the started zintu2, with its separator
extern char* ProgramName;  // the rest of that path
extern char* BindTarget;   // executable to write for /BIND=, or null

// Installed once by the evaluator, which owns the compiled form of a
// function: frees it with the function's record, whichever instance held it.
extern void (*ReleaseCompiledHook)(CompiledFunction* code);
