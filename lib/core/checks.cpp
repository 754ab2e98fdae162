// Argument type checks of the handler API and the 5002 message, which names
// the failing variable when the very VarRef is found among the caller's
// variables.
#include <cstdio>
#include <cstring>
#include "reports/errors.h"
#include "eval/varnames.h"
#include "lib/core/library.h"
#include "values/operandstack.h"
#include "values/varlist.h"

namespace {

bool IsTextShaped(const VarRef* ref) {
    if (ref->block->type != KRO_BYTE || RemainingDims(ref) != 1) return false;
    int32_t lowest = 0;
    int32_t highest = GetSpan(ref, &lowest);
    // The referenced element must lie in the stored span: a reference moved
    // past either end (p = s + 100) has no text to give.
    return Resolve(ref).block->count > 0 && lowest <= 0 && highest >= 0;
}

// Marks the array as text and makes sure a zero ends it, so that C string
// routines stop inside the storage whatever was done to its span.
void MakeTextRef(VarRef* ref) {
    Location at = Resolve(ref);
    MakeString(at.block);
    const uint8_t* storage = static_cast<const uint8_t*>(at.block->value.storage);
    if (storage[at.block->count - 1] != 0) {
        int32_t highest = GetSpan(ref, nullptr);
        PutByte(ref, 0, highest + 1);
    }
}

bool IsNotArrayCheck(int check) {
    return check == CHECK_WHOLE || check == CHECK_NUMERIC || check == CHECK_LONG ||
           check == CHECK_STRUCT;
}

// The message index of a failed check, or MSG_NONE when the value passes.
int FailedCheck(VarRef* ref, int check) {
    int type = ref->block->type;
    if (IsNotArrayCheck(check) && !IsScalarRef(ref)) return MSG_CHECK_NOT_ARRAY;
    switch (check) {
    case CHECK_WHOLE:
        return type == KRO_BYTE || type == KRO_INT ? MSG_NONE : MSG_CHECK_WHOLE;
    case CHECK_NUMERIC:
        return type >= KRO_BYTE ? MSG_NONE : MSG_CHECK_NUMERIC;
    case CHECK_LONG:
        return type == KRO_INT ? MSG_NONE : MSG_CHECK_LONG;
    case CHECK_STRUCT:
        return type == KRO_STRUCT ? MSG_NONE : MSG_CHECK_STRUCT;
    case CHECK_TEXT:
    case CHECK_BYTES:
        if (IsPlainText(ref)) return MSG_NONE;
        if (!IsTextShaped(ref)) return MSG_CHECK_CHARS;
        if (check == CHECK_TEXT) MakeTextRef(ref);
        return MSG_NONE;
    case CHECK_ARRAY:
        return IsDefinedRef(ref) && RemainingDims(ref) >= 1 ? MSG_NONE : MSG_CHECK_ARRAY;
    default:
        return MSG_NONE;
    }
}

void RaiseCheckError(Interpreter* frame, VarRef* ref, int failed, int argNumber) {
    char number[16] = "";
    if (argNumber > 0) snprintf(number, sizeof number, " %d", argNumber);
    char path[kVariableNameLimit + 1];
    char name[kVariableNameLimit + 4] = "";
    if (FindVariableName(frame, ref, path, NAMES_OF_CALLER)) snprintf(name, sizeof name, "(%s) ", path);
    ReportError(frame, MSG_5002, number, name, FunctionName(frame), MessageString(failed));
}

}  // namespace

VarRef* GetArg(Interpreter* frame, uint32_t index, int check) {
    VarRef* ref = GetArgRaw(frame, index);
    if (!ref) return nullptr;
    int failed = FailedCheck(ref, check);
    if (failed == MSG_NONE) return ref;
    RaiseCheckError(frame, ref, failed, static_cast<int>(index) + 1);
    return nullptr;
}

bool CheckVar(Interpreter* frame, VarRef* ref, int check) {
    int failed = FailedCheck(ref, check);
    if (failed == MSG_NONE) return true;
    RaiseCheckError(frame, ref, failed, 0);
    return false;
}
