// Running a call: a frame for the callee, its body (translated on its
// first call) or its built-in's handler, and the result handed back.
#include <cstdlib>
#include "eval/calls.h"
#include "eval/compiled.h"
#include "eval/interpreter.h"
#include "eval/run_callee.h"
#include "frontend/functiontable.h"
#include "values/datablock.h"
#include "values/operandstack.h"

namespace {

// Frames, locals and argument vectors up to this size live without a heap
// allocation; most functions take and keep fewer.
constexpr uint32_t kInlineSlots = 16;

// A borrowed result may live inside an argument that the caller's argument
// list is about to free: then the caller gets its own hold on the block.
void SecureBorrowedResult(OperandStack* args) {
    // Acts only when the top item is a borrowed cell and some item below it is owned. The
    // reference is copied with literal cleared, and the block's refCount is raised. The borrowed
    // top is then replaced by an owned item, so the block outlives the freeing of the owned
    // arguments.
    StackItem* top = args->top;
    if (!top || top->kind != ITEM_CELL) return;
    bool ownsArgument = false;
    for (StackItem* item = top->next; item; item = item->next)
        if (item->kind == ITEM_OWNED) ownsArgument = true;
    if (!ownsArgument) return;
    VarRef* borrowed = ItemRef(top);
    VarRef* held = AllocVarRef();
    *held = *borrowed;
    held->literal = 0;
    held->block->refCount++;
    RemoveItems(args, 1, 1);
    PushOwnedRef(args, held);
}

} // namespace

void RunBody(Interpreter* frame, FunctionRecord* record) {
    if (!record->prepared) {
        if (!PrepareFunction(record, frame)) return;
        record->prepared = 1;
    }
    // Names beyond the parameters are locals. For example, nameCount 5 and paramCount 2 give 3
    // slots, held in the inline array.
    uint32_t count = static_cast<uint32_t>(record->nameCount - record->paramCount);
    VarRef* inlineLocals[kInlineSlots];
    VarRef** locals = count <= kInlineSlots
                          ? inlineLocals
                          : static_cast<VarRef**>(CheckedCalloc(count, sizeof(VarRef*)));
    // Slots start null so that cleanup frees only the locals the body actually created.
    for (uint32_t i = 0; i < count; i++) locals[i] = nullptr;
    frame->locals = locals;
    // Compiled once, after preparation has resolved the names.
    if (!record->compiled) record->compiled = CompileFunction(record);
    RunCompiled(frame, record->compiled);
    // Locals are freed before frame->locals is cleared, and the heap array is freed only when the
    // inline one was too small.
    for (uint32_t i = 0; i < count; i++)
        if (locals[i]) FreeVar(locals[i]);
    frame->locals = nullptr;
    if (locals != inlineLocals) free(locals);
}

bool CallFunction(Interpreter* caller, FunctionRecord* record, OperandStack* args,
                  uint32_t count) {
    return CallFunctionFor(caller, record, args, count, nullptr);
}

// The call frame owns nothing (owns 0). Arguments are read from the top of the stack down, so the
// last argument fills the last slot. For example, with count 3 the top item becomes refs[2].
bool CallFunctionFor(Interpreter* caller, FunctionRecord* record, OperandStack* args,
                     uint32_t count, ImmediateResult* immediate) {
    Interpreter* frame = AcquireFrame();
    InitFrame(frame, caller, record, args, count, 0);
    frame->immediateResult = immediate;
    VarRef* inlineRefs[kInlineSlots];
    bool inlineRaised[kInlineSlots];
    bool big = count > kInlineSlots;
    VarRef** refs = big ? static_cast<VarRef**>(CheckedAlloc(sizeof(VarRef*) * count)) : inlineRefs;
    bool* raised = big ? static_cast<bool*>(CheckedAlloc(count)) : inlineRaised;
    StackItem* item = args->top;
    for (uint32_t k = count; k-- > 0 && item; item = item->next) {
        refs[k] = ItemRef(item);
        // Each RaiseHolders result is remembered so that, after the call, flags are lowered only
        // on the references that were raised.
        raised[k] = RaiseHolders(refs[k]);
    }
    frame->argRefs = refs;
    if (record->kind == FUNCTION_SCRIPT) RunBody(frame, record);
    else Libraries()->call(frame, record->entry, record->libraryData);
    // The callee's status reaches the caller before the frame is torn down.
    PassStatus(caller, frame);
    for (uint32_t k = 0; k < count; k++)
        if (raised[k]) refs[k]->flags--;
    bool hasResult = frame->result != nullptr;
    // The result goes onto the argument stack as borrowed or owned according to resultMode. The
    // frame then drops its pointer to it.
    if (hasResult) {
        if (frame->resultMode == RESULT_BORROWED) PushBorrowedRef(args, frame->result);
        else PushOwnedRef(args, frame->result);
        frame->result = nullptr;
    }
    frame->argRefs = nullptr;
    if (big) {
        free(refs);
        free(raised);
    }
    DestroyInterpreter(frame);
    ReleaseFrame(frame);
    // True when there is a pushed result or when the callee filled `immediate` with a nonzero
    // kind.
    return hasResult || (immediate && immediate->kind);
}

VarRef* CallScript(Interpreter* caller, FunctionRecord* record, VarRef** refs, uint32_t count,
                   ImmediateResult* immediate) {
    return RunCallee(caller, record, refs, count, immediate);
}

// Arguments arrive as a vector, with no operand stack. The result and its mode go straight back to
// the caller, who then holds it.
VarRef* CallBuiltin(Interpreter* caller, FunctionRecord* record, VarRef** refs, uint32_t count,
                    ImmediateResult* immediate, uint8_t* mode) {
    Interpreter* frame = AcquireFrame();
    InitCallFrame(frame, caller, record, nullptr, count);
    frame->immediateResult = immediate;
    frame->argRefs = refs;
    Libraries()->call(frame, record->entry, record->libraryData);
    PassStatus(caller, frame);
    VarRef* result = frame->result;
    *mode = frame->resultMode;
    frame->result = nullptr;
    frame->argRefs = nullptr;
    DestroyInterpreter(frame);
    ReleaseFrame(frame);
    return result;
}

// An immediate result leaves the stack untouched. Otherwise the result, first secured if it is
// borrowed, moves onto `stack`. Without a result, an unknown value is pushed so the expression
// still has an operand. Returns true while the caller's status is zero.
bool FinishCall(Interpreter* frame, FunctionRecord* record, OperandStack* args, uint32_t count,
                OperandStack* stack, ImmediateResult* immediate) {
    if (CallFunctionFor(frame, record, args, count, immediate)) {
        if (immediate && immediate->kind) {
            ClearStack(args);
            return !frame->status;
        }
        SecureBorrowedResult(args);
        MoveTop(stack, args);
    } else {
        PushNewValue(stack, KRO_UNKNOWN);
    }
    // The arguments are freed only after the result has been moved off their stack.
    ClearStack(args);
    return !frame->status;
}
