// Creating and releasing values, and text marking: the life cycle of a
// DataBlock from NewVar to its last ReleaseBlock.
#include <cstring>
#include "host/lowmem.h"
#include "values/datablock_internal.h"

// Structure elements hold a MemberList pointer, which is 8 bytes here.
const uint8_t ElementSize[5] = {1, sizeof(MemberList*), 1, 4, 8};

void NewVar(VarRef* ref, int type, int dims) {
    memset(static_cast<void*>(ref), 0, sizeof(VarRef));
    DataBlock* b;
    if (dims <= 0) {
        b = AllocBlock(type);
        if (type == KRO_STRUCT) b->value.members = NewMemberList();
    } else {
        b = AllocBlock(KRO_UNKNOWN);
        AddDimensions(b, dims);
        if (type != KRO_UNKNOWN) SetElementType(b, type);
    }
    b->refCount = 1;
    ref->block = b;
}

void NewLong(VarRef* ref, int32_t value) {
    NewVar(ref, KRO_INT, 0);
    ref->block->value.l = value;
}

// Releases what the block holds; the block record itself stays.
static void ReleaseContents(DataBlock* b) {
    if (b->dims == 0) {
        if (b->type == KRO_STRUCT) {
            FreeMemberList(b->value.members);
            b->value.members = nullptr;
        }
        return;
    }
    EmptyBlock(b);
}

void ReleaseBlock(DataBlock* block) {
    if (!block || --block->refCount > 0) return;
    ReleaseContents(block);
    while (ParentLink* link = block->parents) {   // none remain in practice
        block->parents = link->next;
        FreeParentLink(link);
    }
    FreeBlockRecord(block);
}

void FreeVar(VarRef* ref) {
    if (!ref) return;
    ReleaseBlock(ref->block);
    FreeVarRefRecord(ref);
}

void MakeString(DataBlock* block) {
    if (block->isText) return;
    block->isText = 1;
    for (ParentLink* link = block->parents; link; link = link->next) MakeString(link->parent);
    if (!HasStorage(block)) return;
    if (block->dims == 1) {
        TerminateText(block);
        return;
    }
    ArraySlot* slots = static_cast<ArraySlot*>(block->value.storage);
    for (uint32_t i = 0; i < block->count; i++) MakeString(slots[i].sub);
}

// Structure elements are never text; any other element counts as the
// terminator when all its bytes are zero.
void TerminateText(DataBlock* block) {
    if (block->dims != 1 || block->count == 0 || block->type == KRO_STRUCT) return;
    size_t size = block->elemSize;
    const char* last = static_cast<const char*>(block->value.storage) + (block->count - 1) * size;
    for (size_t i = 0; i < size; i++) {
        if (last[i] != 0) {
            EnsureSpan(block, int64_t(block->minIndex) + block->count, 1, false);
            return;
        }
    }
}
