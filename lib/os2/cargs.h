// The arguments of a CCall: each Kro argument converted by its parameter
// into the value C receives, the storage that lives for the call, and what
// goes back into variables afterwards.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <vector>
#include "host/cinterface.h"
#include "lib/os2/csignature.h"

struct Interpreter;
struct VarRef;

// The Kro arguments before the procedure's own.
constexpr uint32_t kFirstCallArgument = 3;

// What a cell or a structure buffer gives back once the call is over.
struct WriteBack {
    VarRef* target;
    VarRef* description;   // a structure; null for a cell
    uint8_t* buffer;
    const CParam* param;
    size_t cell;
};

struct CallArgs {
    std::vector<CValue> values;
    std::vector<CType> types;
    std::vector<CValue> cells;     // reserved up front: their addresses stay put
    std::vector<void*> owned;      // text copies and structure buffers
    std::vector<WriteBack> back;
    ~CallArgs() {
        for (void* p : owned) free(p);
    }
};

// True for a numeric 0 (and a handle holding NULL): what passes NULL.
bool IsZero(const VarRef* ref);
// Converts the arguments from kFirstCallArgument on by the signature; false
// after an error (what was made is freed with `a`).
bool BuildArgs(Interpreter* frame, const CSignature* s, CallArgs* a);
// Cells and structure buffers back into their variables; false after an
// error.
bool ReadBack(Interpreter* frame, CallArgs* a);
