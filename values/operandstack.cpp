// Operand stack items and their token cells, both recycled through free lists
// so that pushing and popping temporaries does not allocate once warm.
#include "values/operandstack.h"
#include <cstdlib>
#include <cstring>
#include "reports/errors.h"
#include "values/datablock.h"

namespace stackpool {

// Records are carved from chunks of this many and never returned to the
// system: the stack's depth is bounded by the program's expressions.
constexpr int POOL_CHUNK = 256;

// Process-wide (listed in values/process_state.h): nested instances push and
// pop on the same free lists, which stay warm from one to the next.
StackItem* freeItems = nullptr;
Token* freeCells = nullptr;

StackItem* TakeItemSlow() {
    if (!ZINTU_STACK_POOLED) return static_cast<StackItem*>(CheckedCalloc(1, sizeof(StackItem)));
    if (!freeItems) {
        StackItem* chunk = static_cast<StackItem*>(CheckedCalloc(POOL_CHUNK, sizeof(StackItem)));
        for (int i = 0; i < POOL_CHUNK; i++) {
            chunk[i].next = freeItems;
            freeItems = &chunk[i];
        }
    }
    StackItem* item = freeItems;
    freeItems = item->next;
    return item;
}

Token* TakeCellSlow() {
    if (!ZINTU_STACK_POOLED) return static_cast<Token*>(CheckedCalloc(1, sizeof(Token)));
    if (!freeCells) {
        Token* chunk = static_cast<Token*>(CheckedCalloc(POOL_CHUNK, sizeof(Token)));
        for (int i = 0; i < POOL_CHUNK; i++) {
            chunk[i].next = freeCells;
            freeCells = &chunk[i];
        }
    }
    Token* cell = freeCells;
    freeCells = cell->next;
    cell->prev = cell->next = cell->partner = nullptr;
    return cell;
}

void GiveItemSlow(StackItem* item) { free(item); }

// Integer results are the commonest temporaries: a released integer scalar
// that nothing else shares keeps its VarRef and block here for the next
// PushLong, sparing both pools a round trip. Off under AddressSanitizer so
// that a use after release is still caught.
constexpr int kSpareInts = 16;
VarRef* spareInts[kSpareInts];
int spareCount = 0;

bool KeepSpareInt(VarRef* ref) {
    if (!ZINTU_STACK_POOLED || spareCount == kSpareInts) return false;
    const DataBlock* b = ref->block;
    if (!b || b->refCount != 1 || b->type != KRO_INT || b->dims != 0 || b->parents) return false;
    spareInts[spareCount++] = ref;
    return true;
}

void ReleaseContents(StackItem* item) {
    VarRef* ref = item->cell->operand.ref;
    if (item->kind == ITEM_OWNED && ref && !KeepSpareInt(ref)) FreeVar(ref);
    FreeCell(item->cell);
}

} // namespace stackpool

void FreeCell(Token* cell) {
    if (!ZINTU_STACK_POOLED) return free(cell);
    cell->next = stackpool::freeCells;
    stackpool::freeCells = cell;
}

VarRef* PushNewValue(OperandStack* stack, int type) {
    VarRef* ref = AllocVarRef();
    NewVar(ref, type, 0);
    PushOwnedRef(stack, ref);
    return ref;
}

namespace {

VarRef* NewLongRef(int32_t value) {
    VarRef* ref;
    if (stackpool::spareCount) {
        // Made exactly as NewLong makes a fresh one.
        ref = stackpool::spareInts[--stackpool::spareCount];
        DataBlock* b = ref->block;
        memset(static_cast<void*>(ref), 0, sizeof(VarRef));
        memset(static_cast<void*>(b), 0, sizeof(DataBlock));
        b->refCount = 1;
        b->type = KRO_INT;
        b->elemSize = ElementSize[KRO_INT];
        b->value.l = value;
        ref->block = b;
    } else {
        ref = AllocVarRef();
        NewLong(ref, value);
    }
    return ref;
}

} // namespace

VarRef* PushLong(OperandStack* stack, int32_t value) {
    VarRef* ref = NewLongRef(value);
    PushOwnedRef(stack, ref);
    return ref;
}

VarRef* ReplaceTopWithLong(OperandStack* stack, int32_t value) {
    StackItem* top = stack->top;
    if (top->kind == ITEM_CELL) {
        // The cell was made for the borrowed reference: it takes the result.
        VarRef* ref = NewLongRef(value);
        top->cell->operand.ref = ref;
        top->kind = ITEM_OWNED;
        return ref;
    }
    RemoveItems(stack, 1, 1);
    return PushLong(stack, value);
}
