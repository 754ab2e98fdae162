// Reading and writing scalars through references, with conversion to the
// requested type, and the tests on values: defined, truth, null.
#include <cstdio>
#include <cstring>
#include "reports/instance.h"
#include "values/process_state.h"
#include "reports/errors.h"
#include "values/conversions.h"
#include "values/datablock_internal.h"
#include "values/varlist.h"

namespace {

const uint8_t kZero[8] = {};

// The scalar's bytes. An element reference whose array was trimmed or
// emptied below it has no place: reads see zero, writes grow the array back
// over the element (as creating the reference did).
void* ScalarPlace(const VarRef* ref, bool grow) {
    DataBlock* b = ref->block;
    if (!IsElement(ref)) return b->dims == 0 ? &b->value : nullptr;
    if (b->dims != 1) return nullptr;
    if (!InSpan(b, ref->index)) {
        if (!grow) return nullptr;
        EnsureSpan(b, ref->index, 1, false);
    }
    return UnitAt(b, ref->index);
}

// The element at i relative to ref in a one-dimensional array, grown to
// cover it; null when ref does not reach such an array.
void* ElementPlace(VarRef* ref, int32_t i, DataBlock** block) {
    Location loc = Resolve(ref);
    DataBlock* b = loc.block;
    *block = b;
    if (b->dims != 1) return nullptr;
    int64_t index = int64_t(loc.offset) + i;
    EnsureSpan(b, index, 1, false);
    return UnitAt(b, index);
}

}  // namespace

void ReadValue(const VarRef* ref, int type, void* buffer) {
    const void* place = ScalarPlace(ref, false);
    ConvertScalar(buffer, type, place ? place : kZero, ref->block->type);
}

void WriteValue(VarRef* ref, int type, const void* buffer) {
    void* place = ScalarPlace(ref, true);
    if (!place) return;
    ConvertScalar(place, ref->block->type, buffer, type);
    if (IsElement(ref) && ref->block->isText) TerminateText(ref->block);
}

void ReadElement(VarRef* ref, int type, void* buffer, int32_t i) {
    DataBlock* b;
    const void* place = ElementPlace(ref, i, &b);
    ConvertScalar(buffer, type, place ? place : kZero, b->type);
}

void WriteElement(VarRef* ref, int type, const void* buffer, int32_t i) {
    DataBlock* b;
    void* place = ElementPlace(ref, i, &b);
    if (!place) return;
    ConvertScalar(place, b->type, buffer, type);
    if (b->isText) TerminateText(b);
}

uint8_t GetByte(const VarRef* ref) {
    uint8_t v = 0;
    ReadValue(ref, KRO_BYTE, &v);
    return v;
}

int32_t GetLong(const VarRef* ref) {
    int32_t v = 0;
    ReadValue(ref, KRO_INT, &v);
    return v;
}

double GetFloat(const VarRef* ref) {
    double v = 0;
    ReadValue(ref, KRO_FLOAT, &v);
    return v;
}

uint8_t GetByteAt(VarRef* ref, int32_t i) {
    uint8_t v = 0;
    ReadElement(ref, KRO_BYTE, &v, i);
    return v;
}

int32_t GetLongAt(VarRef* ref, int32_t i) {
    int32_t v = 0;
    ReadElement(ref, KRO_INT, &v, i);
    return v;
}

double GetFloatAt(VarRef* ref, int32_t i) {
    double v = 0;
    ReadElement(ref, KRO_FLOAT, &v, i);
    return v;
}

void SetByte(VarRef* ref, uint8_t value) { WriteValue(ref, KRO_BYTE, &value); }
void SetLong(VarRef* ref, int32_t value) { WriteValue(ref, KRO_INT, &value); }
void SetFloat(VarRef* ref, double value) { WriteValue(ref, KRO_FLOAT, &value); }
void PutByte(VarRef* ref, uint8_t value, int32_t i) { WriteElement(ref, KRO_BYTE, &value, i); }
void SetLongAt(VarRef* ref, int32_t value, int32_t i) { WriteElement(ref, KRO_INT, &value, i); }
void SetFloatAt(VarRef* ref, double value, int32_t i) { WriteElement(ref, KRO_FLOAT, &value, i); }

// Naming a variable needs the frame's function record, which sits above the
// values; the evaluator lends its search here (VariableNamerHook), and
// without it a variable goes unnamed (1608).
void SetVariableNamer(VariableNamer namer) { VariableNamerHook = namer; }

int CheckDefined(const VarRef* ref, Interpreter* interp) {
    if (ref->block->type != KRO_UNKNOWN) return 1;
    if (!interp) return 0;
    char path[kVariableNameLimit + 1] = "";
    if (VariableNamerHook && VariableNamerHook(interp, ref, path))
        ReportError(interp, MSG_1607, path);
    else
        ReportError(interp, MSG_1608);
    return 0;
}

int GetBool(const VarRef* ref, Interpreter* interp, int* truth) {
    *truth = 0;
    if (!CheckDefined(ref, interp)) return 0;
    if (!IsScalarRef(ref)) {
        *truth = !IsNullOrZero(ref);
        return 1;
    }
    switch (ref->block->type) {
    case KRO_STRUCT:
        if (interp) ReportError(interp, MSG_1606);
        return 0;
    case KRO_FLOAT: {
        double v = GetFloat(ref);
        *truth = v != 0.0 && v == v;   // a NaN counts as false
        return 1;
    }
    default:
        *truth = GetLong(ref) != 0;
        return 1;
    }
}

int IsNullOrZero(const VarRef* ref) {
    if (IsScalarRef(ref)) return ref->block->type >= KRO_BYTE && GetLong(ref) == 0;
    return !HasStorage(Resolve(ref).block);
}
