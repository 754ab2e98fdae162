// The handler API: arguments of the call frame, new values, results, and
// calls from a built-in back into script functions.
#include <cstdlib>
#include "reports/errors.h"
#include "eval/calls.h"
#include "frontend/functiontable.h"
#include "lib/core/library.h"
#include "values/environment.h"
#include "values/operandstack.h"

uint32_t ArgCount(const Interpreter* frame) { return frame->argCount; }

Interpreter* ParentInterp(const Interpreter* frame) { return frame->parent; }

void* LibraryData(const Interpreter* frame) { return frame->libraryData; }

const char* FunctionName(const Interpreter* frame) {
    return frame->function ? frame->function->name : "";
}

VarRef* GetArgRaw(Interpreter* frame, uint32_t index) {
    if (index >= frame->argCount || (!frame->args && !frame->argRefs)) {
        ReportError(frame, MSG_1404, static_cast<int>(index) + 1, FunctionName(frame));
        return nullptr;
    }
    // A running call keeps its arguments in order; a script function called
    // from compiled code has no argument stack at all (va_arg reads those).
    if (frame->argRefs) return frame->argRefs[index];
    // Argument 0 was pushed first: argument i of n is item n - i from the top.
    return ItemRef(ItemAt(frame->args, frame->argCount - index));
}

bool IsNumeric(const VarRef* ref) { return ref->block->type >= KRO_BYTE; }

int DataTypeOf(const VarRef* ref) { return ref->block->type; }

int Dimensions(const VarRef* ref) { return RemainingDims(ref); }

VarRef* NewVar(int type, int dims) {
    VarRef* ref = AllocVarRef();
    NewVar(ref, type, dims);
    return ref;
}

VarRef* NewLong(int32_t value) {
    VarRef* ref = AllocVarRef();
    NewLong(ref, value);
    return ref;
}

namespace {

void DropResult(Interpreter* frame) {
    if (frame->result && frame->resultMode != RESULT_BORROWED) FreeVar(frame->result);
    frame->result = nullptr;
}

}  // namespace

void ReturnVar(Interpreter* frame, VarRef* ref, int mode) {
    DropResult(frame);
    if (frame->immediateResult) frame->immediateResult->kind = 0;
    if (mode == RESULT_COPIED && !ref->literal && IsDefinedRef(ref) && !IsScalarRef(ref)) {
        // A copy of an array shares its elements (as assigning it to a new
        // variable does): made directly, without shaping a block first.
        Location at = Resolve(ref);
        VarRef* shared = AllocVarRef();
        shared->block = at.block;
        shared->index = at.offset;
        at.block->refCount++;
        ref = shared;
    } else if (mode == RESULT_COPIED) {
        VarRef* copy = NewVar(KRO_UNKNOWN, 0);
        if (IsDefinedRef(ref)) {
            int ok = ref->literal ? AssignText(copy, frame, ref) : Assign(copy, frame, ref);
            if (!ok) {
                FreeVar(copy);
                return;
            }
        }
        ref = copy;
    }
    frame->result = ref;
    frame->resultMode = mode;
}

// A caller that takes numbers as such (compiled code) gets them without a
// value being made and freed for each call.
void ReturnLong(Interpreter* frame, int32_t value) {
    if (ImmediateResult* number = frame->immediateResult) {
        DropResult(frame);
        *number = ImmediateResult{1, value, 0.0};
        return;
    }
    ReturnVar(frame, NewLong(value), RESULT_HANDED);
}

void ReturnFloat(Interpreter* frame, double value) {
    if (ImmediateResult* number = frame->immediateResult) {
        DropResult(frame);
        *number = ImmediateResult{2, 0, value};
        return;
    }
    VarRef* ref = NewVar(KRO_FLOAT, 0);
    SetFloat(ref, value);
    ReturnVar(frame, ref, RESULT_HANDED);
}

OperandStack* NewArgList() {
    OperandStack* stack = static_cast<OperandStack*>(CheckedAlloc(sizeof(OperandStack)));
    InitStack(stack);
    return stack;
}

void PushArg(OperandStack* stack, VarRef* ref, bool owned) {
    if (owned)
        PushOwnedRef(stack, ref);
    else
        PushBorrowedRef(stack, ref);
}

bool CallWithResult(Interpreter* frame, FunctionRecord* function, OperandStack* stack,
                    VarRef** result) {
    if (result) *result = nullptr;
    uint32_t count = stack->count;
    bool produced = CallFunction(frame, function, stack, count);
    if (produced && result) *result = ItemRef(stack->top);
    return frame->status == STATUS_RUNNING;
}

void FreeArgList(OperandStack* stack) {
    ClearStack(stack);
    free(stack);
}

void ExportEnvironment(Interpreter* frame) { UpdateEnvironment(frame->environment); }
