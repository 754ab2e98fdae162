// Token code as bytes: the function blocks of a bound program, written from
// an instance's prepared functions and read back into one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct Interpreter;

// Appends every script function of the instance, prepared first, and the
// check record. False when a function cannot be prepared or holds what no
// bound data can carry (a token of the tokenizer's own, a count past 32 bits).
bool EncodeProgram(Interpreter* interp, std::string* out);

// Builds the functions of `data` into the instance. False when the data is
// damaged: a count past the end, an unknown code, a bracket without its
// partner, a failed check.
bool DecodeProgram(Interpreter* interp, const uint8_t* data, size_t size);
