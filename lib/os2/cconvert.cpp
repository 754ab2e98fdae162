// Kro values to C values and back, type by type, never narrowing silently.
#include "lib/os2/cconvert.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "reports/errors.h"
#include "lib/core/handles.h"
#include "lib/core/library.h"
#include "lib/std/strings.h"

namespace {

// The inclusive bounds of an integer type of 32 bits or less, held in int64_t so that int32's low
// end and uint32's high end both fit.
struct Range {
    int64_t low;
    int64_t high;
};

// Every type not named here gets uint32's bounds.
Range RangeOf(CType type) {
    switch (type) {
    case CT_SINT8: return {INT8_MIN, INT8_MAX};
    case CT_UINT8: return {0, UINT8_MAX};
    case CT_SINT16: return {INT16_MIN, INT16_MAX};
    case CT_UINT16: return {0, UINT16_MAX};
    case CT_SINT32: return {INT32_MIN, INT32_MAX};
    default: return {0, UINT32_MAX};
    }
}

// Raises 6216 with the value and the parameter's type name, and returns false so callers can
// return it directly. A float is printed with 17 significant digits, so the message shows exactly
// the value refused.
bool DoesNotFit(Interpreter* frame, const VarRef* ref, const CParam& param) {
    char text[40];
    if (ref->block->type == KRO_FLOAT) snprintf(text, sizeof text, "%.17g", GetFloat(ref));
    else snprintf(text, sizeof text, "%d", int(GetLong(ref)));
    RuntimeError(frame, MSG_6216, text, param.name);
    return false;
}

bool IsWide(CType type) { return type == CT_SINT64 || type == CT_UINT64; }

// Integers of 32 bits and less. A long fits a uint32 by its bits, as a
// uint32 result comes back as the long with those bits.
bool NarrowToC(Interpreter* frame, VarRef* ref, const CParam& param, CValue* out) {
    int64_t n;
    if (ref->block->type == KRO_FLOAT) {
        double d = GetFloat(ref);
        // NaN, a fraction or a magnitude past 2^32 is refused before the int64_t cast. For
        // example, 3.0 passes as 3 and 2.5 fails.
        if (std::isnan(d) || std::trunc(d) != d || std::fabs(d) > 4294967296.0)
            return DoesNotFit(frame, ref, param);
        n = int64_t(d);
    } else {
        n = ref->block->type == KRO_BYTE ? GetByte(ref) : GetLong(ref);
        // For uint32 a long keeps only its low 32 bits, so -1 becomes 4294967295 and fits. A float
        // -1.0 has no such step and fails the range check below.
        if (param.type == CT_UINT32) n = uint32_t(n);
    }
    Range range = RangeOf(param.type);
    if (n < range.low || n > range.high) return DoesNotFit(frame, ref, param);
    out->i = n;
    return true;
}

}  // namespace

bool WrongKind(Interpreter* frame, uint32_t argument, const char* what, const CParam& param) {
    RuntimeError(frame, MSG_6215, int(argument), what, param.name);
    return false;
}

bool NumberToC(Interpreter* frame, uint32_t argument, VarRef* ref, const CParam& param,
               CValue* out) {
    // Cleared first so that any part of the value the chosen type leaves unset is zero.
    out->u = 0;
    if (!IsScalarRef(ref) || !IsNumeric(ref)) return WrongKind(frame, argument, "a number", param);
    if (param.type == CT_FLOAT || param.type == CT_DOUBLE) {
        out->d = GetFloat(ref);
        return true;
    }
    // A bool parameter takes 1 for any nonzero number and 0 otherwise, so 0.5 gives 1 rather than
    // a range error.
    if (param.truth) {
        out->u = ref->block->type == KRO_FLOAT ? GetFloat(ref) != 0.0 : GetLong(ref) != 0;
        return true;
    }
    if (!IsWide(param.type)) return NarrowToC(frame, ref, param, out);
    int64_t n = 0;
    if (!ReadInt64(frame, ref, param.name, &n)) return false;
    // ReadInt64 accepts negative values, so uint64 has to refuse them here.
    if (param.type == CT_UINT64 && n < 0) return DoesNotFit(frame, ref, param);
    out->i = n;
    return true;
}

VarRef* ValueFromC(Interpreter* frame, const CParam& param, const CValue& value) {
    if (param.kind == CP_PTR) return NewAddressValue(value.u);
    if (param.kind == CP_STR) {
        // A null str comes back as the number 0, not as an empty text.
        if (!value.p) return NewLong(0);
        const char* text = static_cast<const char*>(value.p);
        return NewText(text, strlen(text));
    }
    if (param.type == CT_FLOAT || param.type == CT_DOUBLE) {
        VarRef* ref = NewVar(KRO_FLOAT, 0);
        SetFloat(ref, value.d);
        return ref;
    }
    // 64-bit results are checked for exactness first and then held as floats.
    if (param.type == CT_SINT64 && !CheckExact(frame, value.i)) return nullptr;
    if (param.type == CT_UINT64 && !CheckExactUnsigned(frame, value.u)) return nullptr;
    if (IsWide(param.type)) {
        VarRef* ref = NewVar(KRO_FLOAT, 0);
        SetFloat(ref, param.type == CT_SINT64 ? double(value.i) : double(value.u));
        return ref;
    }
    // The low 32 bits are read as signed, so a uint32 result of 4294967295 becomes the long -1.
    // These are the same bits NarrowToC accepts going in.
    return NewLong(int32_t(uint32_t(value.u)));
}
