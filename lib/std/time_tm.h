// Broken-down times between Kro structures and the C struct tm, shared by
// the time built-ins.
#pragma once
#include <ctime>

struct Interpreter;
struct VarRef;

// Missing members (or members that are not numbers) take their defaults.
void ReadTm(VarRef* structure, struct tm* tm);
void LibStrftime(Interpreter* frame);
