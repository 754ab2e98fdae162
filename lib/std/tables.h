// The built-in tables of the C library over Kro values, with the start and
// end of their per-instance data; lib/os2/builtin_tables.cpp registers them.
#pragma once

struct Interpreter;
struct LibFunction;

extern const LibFunction CtypeTable[];                        // character classes
extern const LibFunction MathTable[];
extern const LibFunction DiagnosticsTable[];
extern const LibFunction VarArgsTable[];
extern const LibFunction StdioTable[];                        // init + cleanup:
//   StdioInit and StdioCleanup of lib/std/stdio_state.h
extern const LibFunction UtilitiesTable[];
extern const LibFunction StringsTable[];                      // init + cleanup
void* StringsInit(Interpreter* frame, void* inherited);
void StringsCleanup(Interpreter* frame, void* data);
extern const LibFunction TimeTable[];                         // init
void* TimeInit(Interpreter* frame, void* inherited);
