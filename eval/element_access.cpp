// Indexing and member access on a value held in an operand stack item: the
// element or member of a variable stays an lvalue, that of a temporary is
// copied; constants never grow.
#include "eval/element_access.h"
#include "eval/temporaries.h"
#include "reports/errors.h"
#include "values/datablock.h"
#include "values/operandstack.h"

namespace {

// The program's constant arrays never grow: an index outside a constant's
// span reads as a zero of its type.
bool IndexConstant(Interpreter* f, OperandStack* st, VarRef* top, int32_t i) {
    int32_t low = 0;
    int32_t high = GetSpan(top, &low);
    VarRef* result;
    if (RemainingDims(top) == 1 && (i < low || i > high)) {
        result = AllocVarRef();
        NewVar(result, top->block->type, 0);
    } else {
        VarRef* element = NewElementRef(top, i);
        result = CopyValue(f, element);
        FreeVar(element);
        if (!result) return false;
    }
    RemoveItems(st, 1, 1);
    PushOwnedRef(st, result);
    return true;
}

} // namespace

bool ApplyIndex(Interpreter* f, OperandStack* st, int32_t i) {
    VarRef* top = ItemRef(st->top);
    if (IsScalarRef(top) && IsDefinedRef(top)) {
        ReportError(f, MSG_1601);
        return false;
    }
    if (IsConstantItem(st->top)) return IndexConstant(f, st, top, i);
    VarRef* element = NewElementRef(top, i);
    if (!IsLvalue(top)) {
        VarRef* copy = CopyValue(f, element);
        FreeVar(element);
        if (!copy) return false;
        element = copy;
    }
    RemoveItems(st, 1, 1);
    PushOwnedRef(st, element);
    return true;
}

bool ApplyMember(Interpreter* f, OperandStack* st, Token* t) {
    const char* name = t->operand.text;
    if (!name || !*name) {
        RuntimeError(f, MSG_1602);
        return false;
    }
    VarRef* top = ItemRef(st->top);
    if (IsScalarRef(top) && !IsDefinedRef(top) && !IsConstantItem(st->top)) {
        if (!SetType(top, f, KRO_STRUCT, 0)) return false;
    } else if (!IsScalarRef(top) || top->block->type != KRO_STRUCT) {
        RuntimeError(f, MSG_1603);
        return false;
    }
    VarRef* member = FindMember(GetMembers(top), name, 1, KRO_UNKNOWN, 0);
    if (IsLvalue(top)) {
        // The member lives in the structure's block: hold that block until
        // the statement ends, whatever happens to the variable meanwhile.
        KeepBlockAlive(f->run, top->block);
        RemoveItems(st, 1, 1);
        PushBorrowedRef(st, member);
        return true;
    }
    VarRef* copy = CopyValue(f, member);
    if (!copy) return false;
    RemoveItems(st, 1, 1);
    PushOwnedRef(st, copy);
    return true;
}

