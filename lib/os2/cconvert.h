// Conversions between Kro values and C values by C type: ranges checked,
// 64-bit integers exact, addresses as handles.
#pragma once
#include <cstdint>
#include "host/cinterface.h"
#include "lib/os2/csignature.h"

struct Interpreter;
struct VarRef;

// A number for a scalar parameter or cell of `param`. `argument` (1-based)
// names it in messages. False after an error.
bool NumberToC(Interpreter* frame, uint32_t argument, VarRef* ref, const CParam& param,
               CValue* out);
// The Kro value of a C value of `param`'s type (a scalar, ptr or str);
// null after an error (a 64-bit value beyond 2^53).
VarRef* ValueFromC(Interpreter* frame, const CParam& param, const CValue& value);
// Raises 6215 for argument `argument` needing `what`.
bool WrongKind(Interpreter* frame, uint32_t argument, const char* what, const CParam& param);
