// Finding a command word the way the shell does, and running it: a Kro
// source as a program of its own in this process, anything else as a new
// process. Serves the shell (each line) and spawn (programs by name).
#pragma once
#include <cstdint>

struct Interpreter;

// Spawn modes; P_OVERLAY has P_WAIT's value, so it waits as well.
enum SpawnMode { P_WAIT = 0, P_NOWAIT = 3 };

// The found path as a new string, or null. Searched, first success wins:
// ".", the interpreter's directory, KROPATH (.kro only) and PATH with the
// command extensions; then a name that is itself an executable file.
char* FindCommand(Interpreter* interp, const char* word);

// Runs a command line (argv null) or an argument vector (null-ended, argv[0]
// the command word). *status receives the Kro program's exit status, the
// process's exit status (P_WAIT) or pid (P_NOWAIT), or -1 when the command
// was not found or could not start. Returns 1, except for a Kro program,
// where it returns whether RunProgram succeeded.
int RunCommand(Interpreter* interp, int mode, const char* commandLine, char* const* argv,
               int32_t* status);
