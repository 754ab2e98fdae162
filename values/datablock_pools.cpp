// Record pools for the value model: VarRefs, DataBlocks, member lists,
// members and parent links are recycled through free lists so that steady
// scalar work allocates nothing. Under AddressSanitizer the pools step aside
// so that use after free is caught.
#include <cstdlib>
#include <cstring>
#include "reports/errors.h"
#include "host/lowmem.h"
#include "values/datablock_internal.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

// Heap records of one type, handed out zeroed; freed records keep their
// link in the first word.
template <typename T>
struct Pool {
    static constexpr int kChunk = 256;
    union Slot {
        Slot* next;
        T record;
    };
    Slot* free = nullptr;

    T* Take() {
        if (!kPooled) return static_cast<T*>(CheckedCalloc(1, sizeof(T)));
        if (!free) Refill();
        Slot* s = free;
        free = s->next;
        memset(static_cast<void*>(s), 0, sizeof(T));
        return &s->record;
    }
    void Give(T* p) {
        if (!kPooled) return ::free(p);
        Slot* s = reinterpret_cast<Slot*>(p);
        s->next = free;
        free = s;
    }
    // Chunks are never returned: the records are reused for the whole run.
    void Refill() {
        Slot* chunk = static_cast<Slot*>(CheckedAlloc(sizeof(Slot) * kChunk));
        for (int i = 0; i < kChunk; i++) {
            chunk[i].next = free;
            free = &chunk[i];
        }
    }
};

// Process-wide (listed in values/process_state.h): a record made in one
// instance is often freed by another, as values cross instances.
Pool<VarRef> varRefs;
Pool<MemberList> memberLists;
Pool<Member> members;
Pool<ParentLink> parentLinks;

// DataBlocks live in the low arena (scripts see the address of `value`).
union BlockSlot {
    BlockSlot* next;
    DataBlock block;
};
BlockSlot* freeBlocks = nullptr;

}  // namespace

VarRef* AllocVarRef() { return varRefs.Take(); }
void FreeVarRefRecord(VarRef* r) {
    if (r) varRefs.Give(r);
}

DataBlock* AllocBlock(int type) {
    DataBlock* b;
    if (kPooled && freeBlocks) {
        BlockSlot* s = freeBlocks;
        freeBlocks = s->next;
        b = &s->block;
        memset(static_cast<void*>(b), 0, sizeof(DataBlock));
    } else {
        b = static_cast<DataBlock*>(LowAlloc(sizeof(BlockSlot)));
    }
    if (type < KRO_UNKNOWN || type > KRO_FLOAT) type = KRO_UNKNOWN;
    b->type = int8_t(type);
    b->elemSize = ElementSize[type];
    return b;
}

void FreeBlockRecord(DataBlock* block) {
    if (!kPooled) return LowFree(block, sizeof(BlockSlot));
    BlockSlot* s = reinterpret_cast<BlockSlot*>(block);
    s->next = freeBlocks;
    freeBlocks = s;
}

MemberList* NewMemberList() { return memberLists.Take(); }

void FreeMemberList(MemberList* list) {
    if (!list) return;
    ClearMembers(list);
    memberLists.Give(list);
}

Member* AllocMember() { return members.Take(); }
void FreeMemberRecord(Member* member) { members.Give(member); }
ParentLink* AllocParentLink() { return parentLinks.Take(); }
void FreeParentLink(ParentLink* link) { parentLinks.Give(link); }
