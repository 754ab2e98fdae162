// Built-ins that look at and reshape a script's own values: conversions,
// defined and undefine, type and dimensions, array spans, structure members.
#include <cstring>

#include "reports/errors.h"
#include "lib/core/datalib.h"
#include "lib/core/library.h"

namespace {

// Shared by byte, integer and float: the argument must be numeric and is read with the matching
// getter. A byte result needs a new scalar, which is handed over to the frame.
void ReturnConverted(Interpreter* frame, int type) {
    VarRef* source = GetArg(frame, 0, CHECK_NUMERIC);
    if (!source) return;
    if (type == KRO_INT) {
        ReturnLong(frame, GetLong(source));
    } else if (type == KRO_FLOAT) {
        ReturnFloat(frame, GetFloat(source));
    } else {
        VarRef* result = NewVar(KRO_BYTE, 0);
        SetByte(result, GetByte(source));
        ReturnVar(frame, result, RESULT_HANDED);
    }
}

void RaiseText(Interpreter* frame, int index) { ReportErrorText(frame, "%s", MessageString(index)); }

}  // namespace

void LibByte(Interpreter* frame) { ReturnConverted(frame, KRO_BYTE); }
void LibInteger(Interpreter* frame) { ReturnConverted(frame, KRO_INT); }
void LibFloat(Interpreter* frame) { ReturnConverted(frame, KRO_FLOAT); }

// defined, undefine, DataType and DataDimension take the raw argument, so an undefined or
// non-scalar value reaches them without a type check.
void LibDefined(Interpreter* frame) {
    VarRef* ref = GetArgRaw(frame, 0);
    if (ref) ReturnLong(frame, IsDefinedRef(ref) ? 1 : 0);
}

void LibUndefine(Interpreter* frame) {
    VarRef* ref = GetArgRaw(frame, 0);
    if (ref) Undefine(ref);
}

void LibDataType(Interpreter* frame) {
    VarRef* ref = GetArgRaw(frame, 0);
    if (ref) ReturnLong(frame, DataTypeOf(ref));
}

void LibDataDimension(Interpreter* frame) {
    VarRef* ref = GetArgRaw(frame, 0);
    if (ref) ReturnLong(frame, Dimensions(ref));
}

// Returns the highest index. With a second argument, the lowest index is written into it, and that
// argument is first retyped to an integer unless it is already a numeric scalar.
void LibGetArraySpan(Interpreter* frame) {
    VarRef* array = GetArg(frame, 0, CHECK_ARRAY);
    if (!array) return;
    int32_t lowest = 0;
    int32_t highest = GetSpan(array, &lowest);
    if (ArgCount(frame) == 2) {
        VarRef* low = GetArgRaw(frame, 1);
        if (!low) return;
        bool numericScalar = IsNumeric(low) && IsScalarRef(low);
        if (!numericScalar && !SetType(low, frame, KRO_INT, 0)) return;
        SetLong(low, lowest);
    }
    ReturnLong(frame, highest);
}

void LibSetArraySpan(Interpreter* frame) {
    uint32_t argc = ArgCount(frame);
    VarRef* array = GetArg(frame, 0, CHECK_ARRAY);
    if (!array) return;
    // The high bound is always the last argument, so with two arguments the low bound stays 0 and
    // with three it is the middle one. SetArraySpan(a, -2, 5) gives indices -2 to 5; a positive
    // low bound or a negative high one is refused.
    VarRef* high = GetArg(frame, argc - 1, CHECK_NUMERIC);
    if (!high) return;
    int32_t lowest = 0;
    if (argc == 3) {
        VarRef* low = GetArg(frame, 1, CHECK_NUMERIC);
        if (!low) return;
        lowest = GetLong(low);
    }
    int32_t highest = GetLong(high);
    if (highest < 0) {
        RaiseText(frame, MSG_5100);
    } else if (lowest > 0) {
        RaiseText(frame, MSG_5101);
    } else {
        SetSpan(array, lowest, highest);
    }
}

void LibGetStructureMembers(Interpreter* frame) {
    VarRef* structure = GetArgRaw(frame, 0);
    if (!structure) return;
    int all = 0;
    if (ArgCount(frame) == 2) {
        VarRef* flag = GetArgRaw(frame, 1);
        if (!flag || !GetBool(flag, frame, &all)) return;
    }
    // Builds a two-dimensional byte array with one row per member name, each written with its
    // closing null. Undefined members are skipped unless the second argument is true, and anything
    // but a scalar structure gets no name rows.
    VarRef* result = NewVar(KRO_BYTE, 2);
    int32_t next = 0;
    if (IsScalarRef(structure) && structure->block->type == KRO_STRUCT) {
        MemberList* members = GetMembers(structure);
        const char* name = nullptr;
        for (VarRef* m = NextMember(members, nullptr, &name); m;
             m = NextMember(members, m, &name)) {
            if (!all && !IsDefinedRef(m)) continue;
            VarRef* row = NewElementRef(result, next++);
            PutData(row, name, 0, static_cast<int32_t>(strlen(name) + 1));
            FreeVar(row);
        }
    }
    MakeString(result->block);
    // Row next, one past the last name, is emptied; with no names that is row 0.
    VarRef* end = NewElementRef(result, next);
    EmptyArray(end);
    FreeVar(end);
    ReturnVar(frame, result, RESULT_HANDED);
}

void LibStructureMember(Interpreter* frame) {
    VarRef* structure = GetArgRaw(frame, 0);
    if (!structure) return;
    // An undefined scalar becomes an empty structure here, so this works on a fresh variable; the
    // member found is returned borrowed rather than handed over.
    if (!IsDefinedRef(structure) && IsScalarRef(structure) &&
        !SetType(structure, frame, KRO_STRUCT, 0))
        return;
    if (!CheckVar(frame, structure, CHECK_STRUCT)) return;
    VarRef* name = GetArg(frame, 1, CHECK_TEXT);
    if (!name) return;
    VarRef* member = FindMember(GetMembers(structure), GetStringPtr(name), 1, KRO_UNKNOWN, 0);
    ReturnVar(frame, member, RESULT_BORROWED);
}
