// Operations shared by the value files but not by their users: shaping
// arrays, slots and parent links, and the record pools.
#pragma once
#include <cstdint>
#include "values/datablock.h"

// Records
DataBlock* AllocBlock(int type);          // refCount 0, all else zero but type
void FreeBlockRecord(DataBlock* block);
MemberList* NewMemberList();
void FreeMemberList(MemberList* list);    // clears the members first
Member* AllocMember();
// A member of that name added at the end of a list that does not hold the
// name yet; its VarRef is zeroed, with no block: the caller makes its value.
VarRef* AppendMember(MemberList* list, const char* name);
void FreeMemberRecord(Member* member);
ParentLink* AllocParentLink();
void FreeParentLink(ParentLink* link);

// Shape
inline bool HasStorage(const DataBlock* b) { return b->dims >= 1 && b->value.storage != nullptr; }
size_t UnitSize(const DataBlock* b);      // bytes per element or slot
inline char* UnitAt(const DataBlock* b, int64_t index) {
    return static_cast<char*>(b->value.storage) + (index - b->minIndex) * int64_t(UnitSize(b));
}
inline bool InSpan(const DataBlock* b, int64_t index) {
    return b->dims >= 1 && b->count > 0 && index >= b->minIndex &&
           index < int64_t(b->minIndex) + int64_t(b->count);
}
void EnsureSpan(DataBlock* block, int64_t start, int64_t n, bool trim);
void AddDimensions(DataBlock* block, int target);
void SetElementType(DataBlock* block, int type);
void EmptyBlock(DataBlock* block);        // release units, free storage, count 0
void TerminateText(DataBlock* block);
void StoreRow(DataBlock* parent, int32_t index, DataBlock* row, int32_t offset);
inline void HoldBlock(DataBlock* b) { b->refCount++; }
