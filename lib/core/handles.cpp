// Handles and exact 64-bit integers: the values through which Kro holds
// C addresses and C's 64-bit numbers without narrowing either.
#include "lib/core/handles.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "reports/errors.h"
#include "lib/core/library.h"

// A zero address becomes the long 0, which ReadAddress takes back as NULL. Any other address
// becomes a fresh byte array indexed 0 to 7 holding its bytes in machine order.
VarRef* NewAddressValue(uint64_t address) {
    if (!address) return NewLong(0);
    VarRef* handle = NewVar(KRO_BYTE, 1);
    SetSpan(handle, 0, int32_t(kHandleSize) - 1);
    PutData(handle, &address, 0, int32_t(kHandleSize));
    return handle;
}

bool IsHandle(const VarRef* ref) {
    if (ref->block->type != KRO_BYTE || RemainingDims(ref) != 1) return false;
    if (Resolve(ref).block->isText) return false;
    int32_t lowest = 0;
    int32_t highest = GetSpan(ref, &lowest);
    // The span may start below 0, but it must end at 7 and element 0 must hold data, so eight
    // bytes can be copied from element 0.
    return lowest <= 0 && highest == int32_t(kHandleSize) - 1 && GetElementPtr(ref, 0);
}

bool ReadAddress(const VarRef* ref, uint64_t* address) {
    if (IsHandle(ref)) {
        memcpy(address, GetElementPtr(ref, 0), kHandleSize);
        return true;
    }
    // A numeric 0 of integer or float type stands for NULL; any other number, and any other
    // non-handle, is refused.
    if (IsScalarRef(ref) && IsNumeric(ref) &&
        (ref->block->type == KRO_FLOAT ? GetFloat(ref) == 0.0 : GetLong(ref) == 0)) {
        *address = 0;
        return true;
    }
    return false;
}

bool CheckExact(Interpreter* frame, int64_t value) {
    // The bounds are inclusive: 2^53 itself passes, while 2^53 + 1 raises 6218 with the value in
    // decimal.
    if (value <= int64_t(kExactLimit) && value >= -int64_t(kExactLimit)) return true;
    char text[32];
    snprintf(text, sizeof text, "%" PRId64, value);
    RuntimeError(frame, MSG_6218, text);
    return false;
}

bool CheckExactUnsigned(Interpreter* frame, uint64_t value) {
    if (value <= uint64_t(kExactLimit)) return true;
    char text[32];
    snprintf(text, sizeof text, "%" PRIu64, value);
    RuntimeError(frame, MSG_6218, text);
    return false;
}

bool ReadInt64(Interpreter* frame, const VarRef* ref, const char* typeName, int64_t* out) {
    if (!IsScalarRef(ref) || !IsNumeric(ref)) {
        RuntimeError(frame, MSG_6216, "of another kind", typeName);
        return false;
    }
    if (ref->block->type != KRO_FLOAT) {
        *out = ref->block->type == KRO_BYTE ? GetByte(ref) : GetLong(ref);
        return true;
    }
    // The float is printed to 17 significant digits before the checks, so the error shows it in
    // full. Infinity passes the whole-number test, since trunc leaves it unchanged, and is then
    // refused by the 2^53 limit.
    double d = GetFloat(ref);
    char text[40];
    snprintf(text, sizeof text, "%.17g", d);
    if (std::isnan(d) || std::trunc(d) != d) {
        RuntimeError(frame, MSG_6216, text, typeName);
        return false;
    }
    if (std::fabs(d) > kExactLimit) {
        RuntimeError(frame, MSG_6218, text);
        return false;
    }
    *out = int64_t(d);
    return true;
}
