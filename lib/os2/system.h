// Handlers of the system-services table.
#pragma once

struct Interpreter;

// ESet(name): the environment update file written on the program's request
// (one argument, an array of characters).
void LibESet(Interpreter* frame);
