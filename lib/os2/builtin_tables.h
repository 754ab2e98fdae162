// The built-in tables of a root instance, registered in the order lookups
// rely on.
#pragma once

struct Interpreter;

// Defines _OS2_ and registers every table with its constants; called once by
// CreateRootInterpreter.
void RegisterBuiltinTables(Interpreter* root);
// Defines _SHELL_ and registers the shell table (the shell, at its start).
void RegisterShellTable(Interpreter* root);
