// The argument image of a DynamicLink call: one slot per number, byte
// array, cell or structure buffer, and what each needs once the call is
// over (values read back, storage freed).
#pragma once
#include <cstdint>
#include <vector>
#include "lib/os2/os2state.h"

struct VarRef;

enum AfterKind : uint8_t { AFTER_BYTES, AFTER_CELL, AFTER_STRUCT };

struct AfterCall {
    AfterKind kind;
    VarRef* target;         // the byte array, the undefined variable, the data variable
    VarRef* description;    // AFTER_STRUCT
    uint8_t* place;         // the cell, the buffer, or the shared copy of the bytes
    uint32_t size;
};

struct ArgImage {
    std::vector<uint64_t> values;
    std::vector<uint8_t> kinds;
    std::vector<AfterCall> after;
};

// Adds the Kro arguments from `first` on. With a companion, everything the
// procedure points at is placed in shared blocks. False (an error raised)
// when an argument cannot be passed; what was made is then freed.
bool BuildArgImage(Interpreter* frame, uint32_t first, PmConnection* companion, ArgImage* image);
// After the call: reads cells and buffers back into their variables (when
// `called`) and frees them.
void FinishArgImage(Interpreter* frame, PmConnection* companion, ArgImage* image, bool called);
