// C signatures of CCall and CCallback: "int(ptr db, str sql)" parsed into
// the kinds of value each parameter takes and the C types they travel as.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "host/cinterface.h"

enum CParamKind : uint8_t {
    CP_VOID,     // results only
    CP_SCALAR,   // a number of C type `type`
    CP_PTR,      // an address: a handle or 0
    CP_STR,      // a text copied for the call; 0 is NULL
    CP_BUF,      // a one-dimensional array's own storage
    CP_FILE,     // a stream's FILE*
    CP_STRUCT,   // a data description and a data variable
    CP_CELL      // a variable, through a cell of C type `type` (a pointer for ptr*)
};

struct CParam {
    CParamKind kind;
    CType type;        // of the value itself (a cell: of what it holds)
    bool truth;        // bool: any number, read as its truth
    const char* name;  // the type word, for messages
};

struct CSignature {
    std::string text;
    CParam result;
    std::vector<CParam> params;
    bool variadic;
    uint32_t kroArguments;   // a struct* takes two
    CCallPlan* plan;         // null for a variadic one: made per call
};

// False with `problem` and the 1-based character `where` when the text is
// no signature.
bool ParseSignature(const char* text, CSignature* out, const char** problem, int* where);
// The C type an argument travels as (a cell, a text or a buffer: a pointer).
CType TravelType(const CParam& param);
