// Walks over the extra arguments of a running Kro function: the va_list value
// a script holds, and how the v-variants of printf and scanf read through it.
#pragma once
#include <cstdint>

struct Interpreter;
struct VarRef;

// A va_list array holds 8 bytes: the walked frame's serial (low 32 bits; a
// 64-bit host pointer does not fit, and a serial can be checked against the
// live frames before use) and the count of arguments already consumed.
constexpr int32_t VA_LIST_BYTES = 8;

struct VaList {
    Interpreter* frame;   // a live frame, found from the stored serial
    int32_t position;     // arguments already consumed
};

// Decodes `ref` as a va_list seen from the built-in running in `frame`. The
// walked function must still be running, so its frame is searched among the
// ancestors of `frame`; a va_list of a function that has returned, or a
// forged one, is refused. Quiet: raises nothing, returns false when invalid.
bool ReadVaList(Interpreter* frame, const VarRef* ref, VaList* out);

// The same, raising "5108: Invalid VA_LIST." on `frame` when invalid.
bool GetVaList(Interpreter* frame, const VarRef* ref, VaList* out);

// Argument position + k of the walked function, the variable itself; raises
// "5109: variable not in va_xxx parameter list" on `frame` and returns null
// when there is none.
VarRef* VaListArg(Interpreter* frame, const VaList* list, int32_t k);
