// Temporaries of the evaluator: value copies, the test for program
// constants, and blocks held alive for a statement.
#pragma once
#include <cstddef>
#include <cstdint>
#include "values/datablock.h"
#include "values/operandstack.h"
#include "eval/runstate.h"
#include "reports/instance.h"

struct Interpreter;
struct VarRef;
struct DataBlock;

// Removes items from the top until `count` are left. Inline: every
// statement and condition ends with it.
inline void PopTo(OperandStack* stack, uint32_t count) {
    if (stack->count > count) RemoveItems(stack, stack->count - count, 1);
}
// A value token of the program itself (a literal, not a variable).
bool IsConstantItem(const StackItem* item);
// A new temporary holding the value (undefined stays undefined); null after
// a raised error.
VarRef* CopyValue(Interpreter* frame, VarRef* source);

// A structure member handed out as an lvalue lives in the structure's block:
// the block is held until the statement that asked for it ends. Inline:
// every member given as a place holds one.
void GrowHeldBlocks(RunState* run);
inline void KeepBlockAlive(RunState* run, DataBlock* block) {
    if (run->heldCount == run->heldCapacity) GrowHeldBlocks(run);
    block->refCount++;
    run->held[run->heldCount++] = block;
}
void ReleaseKeepAliveTo(RunState* run, size_t mark);
// Every statement takes a mark and releases to it, nearly always with
// nothing held: the check is inline.
inline size_t KeepAliveMark(RunState* run) { return run->heldCount; }
inline void ReleaseKeepAlive(RunState* run, size_t mark) {
    if (run->heldCount > mark) ReleaseKeepAliveTo(run, mark);
}
