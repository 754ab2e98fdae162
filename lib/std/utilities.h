// Handlers of the utilities table, by concern (numbers, environment,
// commands, ending the program, sorting).
#pragma once
#include <cstdint>

struct Interpreter;

// Puts rand's sequence back to its start value 1 (a process that runs many
// programs, such as the fuzzing harness, gives each the same sequence).
void SeedRandom(uint32_t seed);

void LibAtoi(Interpreter* frame);
void LibAtof(Interpreter* frame);
void LibStrtol(Interpreter* frame);
void LibStrtod(Interpreter* frame);
void LibGetenv(Interpreter* frame);
void LibPutenv(Interpreter* frame);
void LibSystem(Interpreter* frame);
void LibExit(Interpreter* frame);
void LibAtexit(Interpreter* frame);
void LibAbort(Interpreter* frame);
void LibQsort(Interpreter* frame);
void LibBsearch(Interpreter* frame);

// The number readers of a 32-bit C library: atol saturates at the 32-bit
// range; the float reader takes a sign, digits with an optional point and
// an optional exponent (no inf, nan or hexadecimal). `used` receives the
// number of characters read, 0 when there is no number.
int32_t ParseLong32(const char* text);
double ParseDouble32(const char* text, uint32_t* used);
