// Arrays: element storage with spare room at both ends, index spans that grow
// in either direction, dimensions, slots holding rows, and the reference
// operations built on them (Resolve, DeriveRef, spans, raw data).
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include "reports/errors.h"
#include "host/lowmem.h"
#include "values/datablock_internal.h"

namespace {

// Spare room added on growth is proportional to the array (amortised
// constant-time appends at either end) but capped so that huge arrays do not
// reserve huge tails.
constexpr uint64_t kMaxHeadroomBytes = uint64_t(64) << 20;
// Even a tiny array gets at least 4 spare units on the side that grows.
constexpr uint64_t kMinHeadroom = 4;
// No allocation may reach 4 GiB; reaching it is the fatal 0003, checked before the sizes are
// narrowed to size_t and uint32_t.
constexpr uint64_t kFourGiB = uint64_t(1) << 32;
// dims is one byte wide, so 255 is the deepest array.
constexpr int kMaxDims = 255;

// Spare room equals the unit count, with a floor of 4 and a cap of 64 MiB worth of units. For
// example, 10 units of 8 bytes give max(10, 4) = 10. 100,000,000 units of 8 bytes are capped at 64
// MiB / 8 = 8,388,608 units.
uint64_t Headroom(uint64_t count, size_t unit) {
    uint64_t limit = kMaxHeadroomBytes / unit;
    uint64_t room = std::max(count, kMinHeadroom);
    return std::min(room, limit);
}

// storage points at the first live unit, and the allocation starts capLow units earlier. LowFree
// needs that start.
char* AllocationBase(const DataBlock* b, size_t unit) {
    return static_cast<char*>(b->value.storage) - size_t(b->capLow) * unit;
}

// The whole allocation, including both spare regions, is what LowFree expects as the size.
size_t AllocationBytes(const DataBlock* b, size_t unit) {
    return (size_t(b->capLow) + b->count + b->capHigh) * unit;
}

// Afterwards the block has no units, no storage and no spare room; minIndex is left as it was.
void FreeStorage(DataBlock* b, size_t unit) {
    if (b->value.storage) LowFree(AllocationBase(b, unit), AllocationBytes(b, unit));
    b->value.storage = nullptr;
    b->count = 0;
    b->capLow = 0;
    b->capHigh = 0;
}

// Fresh storage for `count` units, no spare room; LowAlloc gives zero bytes.
void AllocStorage(DataBlock* b, uint64_t count, size_t unit) {
    // The full product is checked so that the size_t cast below never truncates.
    if (count * unit >= kFourGiB) FatalError(MSG_0003);
    b->value.storage = LowAlloc(size_t(count * unit));
    b->count = uint32_t(count);
    b->capLow = 0;
    b->capHigh = 0;
}

// The link is pushed at the head. A row stored in several slots carries one link per slot, each
// naming its parent and index.
void AddParentLink(DataBlock* row, DataBlock* parent, int32_t index) {
    ParentLink* link = AllocParentLink();
    link->parent = parent;
    link->index = index;
    link->next = row->parents;
    row->parents = link;
}

// Only the first link matching both parent and index is removed; if none matches, nothing happens.
void RemoveParentLink(DataBlock* row, DataBlock* parent, int32_t index) {
    for (ParentLink** at = &row->parents; *at; at = &(*at)->next) {
        ParentLink* link = *at;
        if (link->parent == parent && link->index == index) {
            *at = link->next;
            FreeParentLink(link);
            return;
        }
    }
}

// The slot owns the new row, hence the count of 1. The row has one dimension less than the parent,
// and the parent's type (when known) and text flag, so every row matches its parent. AddDimensions
// builds any deeper rows.
void NewRow(DataBlock* parent, int32_t index, ArraySlot* slot) {
    DataBlock* row = AllocBlock(KRO_UNKNOWN);
    row->refCount = 1;
    AddDimensions(row, parent->dims - 1);
    if (parent->type != KRO_UNKNOWN) SetElementType(row, parent->type);
    row->isText = parent->isText;
    AddParentLink(row, parent, index);
    slot->sub = row;
    slot->offset = 0;
}

// New units need work only when they hold something: spare room and fresh
// storage are zero bytes already.
void InitUnits(DataBlock* b, int64_t first, int64_t n) {
    // Plain numbers need nothing, because new units come from zeroed storage or zeroed spare room.
    if (b->dims >= 2) {
        for (int64_t i = first; i < first + n; i++)
            NewRow(b, int32_t(i), reinterpret_cast<ArraySlot*>(UnitAt(b, i)));
    } else if (b->type == KRO_STRUCT) {
        for (int64_t i = first; i < first + n; i++)
            *reinterpret_cast<MemberList**>(UnitAt(b, i)) = NewMemberList();
    }
}

// Releases what units hold and zeroes them, keeping spare room zero.
void ReleaseUnits(DataBlock* b, int64_t first, int64_t n) {
    // Each slot is cleared and its parent link dropped before the row is released, so the row no
    // longer points back at this slot.
    if (b->dims >= 2) {
        for (int64_t i = first; i < first + n; i++) {
            ArraySlot* slot = reinterpret_cast<ArraySlot*>(UnitAt(b, i));
            DataBlock* row = slot->sub;
            slot->sub = nullptr;
            if (!row) continue;
            RemoveParentLink(row, b, int32_t(i));
            ReleaseBlock(row);
        }
    } else if (b->type == KRO_STRUCT) {
        for (int64_t i = first; i < first + n; i++) {
            MemberList** list = reinterpret_cast<MemberList**>(UnitAt(b, i));
            FreeMemberList(*list);
            *list = nullptr;
        }
    }
    // Zeroing keeps the spare room zero. GrowTo later reuses that room as new units without
    // clearing it.
    memset(UnitAt(b, first), 0, size_t(n) * UnitSize(b));
}

// Moves the units into a new allocation with the given spare room.
void Reallocate(DataBlock* b, uint64_t capLow, uint64_t capHigh) {
    // Live units land capLow units into a fresh zeroed allocation, so both spare regions start
    // zero. The old allocation is freed whole. TrimTo calls this with (0, 0) to shrink to an exact
    // fit.
    size_t unit = UnitSize(b);
    uint64_t bytes = (capLow + b->count + capHigh) * unit;
    if (bytes >= kFourGiB) FatalError(MSG_0003);
    char* base = static_cast<char*>(LowAlloc(size_t(bytes)));
    memcpy(base + capLow * unit, b->value.storage, size_t(b->count) * unit);
    LowFree(AllocationBase(b, unit), AllocationBytes(b, unit));
    b->value.storage = base + capLow * unit;
    b->capLow = uint32_t(capLow);
    b->capHigh = uint32_t(capHigh);
}

// Drops the units outside [newLo, newHi); the freed room becomes spare.
void TrimTo(DataBlock* b, int64_t newLo, int64_t newHi) {
    // Example: minIndex 0, count 10, trimmed to [3, 7). The 3 front units are released, storage
    // advances 3 units, capLow grows by 3, count drops to 7 and minIndex becomes 3. Then 3 back
    // units go, leaving count 4 and capHigh +3.
    int64_t lo = b->minIndex, hi = lo + b->count;
    int64_t keepLo = std::max(lo, newLo), keepHi = std::min(hi, newHi);
    // With no overlap, everything goes. minIndex is set to newLo, and EnsureSpan's GrowTo then
    // allocates the new range afresh.
    if (b->count == 0 || keepLo >= keepHi) {
        EmptyBlock(b);
        b->minIndex = int32_t(newLo);
        return;
    }
    size_t unit = UnitSize(b);
    if (int64_t front = keepLo - lo; front > 0) {
        ReleaseUnits(b, lo, front);
        b->value.storage = static_cast<char*>(b->value.storage) + front * unit;
        b->capLow += uint32_t(front);
        b->count -= uint32_t(front);
        b->minIndex = int32_t(keepLo);
    }
    if (int64_t back = hi - keepHi; back > 0) {
        ReleaseUnits(b, keepHi, back);
        b->count -= uint32_t(back);
        b->capHigh += uint32_t(back);
    }
    // With the trim example, 6 spare units are not more than 2 × 4 + 16 = 24, so no reallocation
    // happens.
    if (uint64_t(b->capLow) + b->capHigh > 2 * uint64_t(b->count) + 16) Reallocate(b, 0, 0);
}

// front and back are the units missing below and above. Example: minIndex 0, count 5, no spare
// room, grown to [-2, 5). front is 2, total is 7 and capLow becomes 2 + Headroom(7) = 9. After the
// shift, capLow is 7, count is 7 and minIndex is -2.
void GrowTo(DataBlock* b, int64_t newLo, int64_t newHi) {
    size_t unit = UnitSize(b);
    if (b->count == 0) {
        FreeStorage(b, unit);
        AllocStorage(b, uint64_t(newHi - newLo), unit);
        b->minIndex = int32_t(newLo);
        InitUnits(b, newLo, newHi - newLo);
        return;
    }
    int64_t front = std::max<int64_t>(0, b->minIndex - newLo);
    int64_t back = std::max<int64_t>(0, newHi - (int64_t(b->minIndex) + b->count));
    if (front == 0 && back == 0) return;
    if (uint64_t(front) > b->capLow || uint64_t(back) > b->capHigh) {
        uint64_t total = uint64_t(b->count) + front + back;
        uint64_t capLow = uint64_t(front) > b->capLow ? front + Headroom(total, unit) : b->capLow;
        uint64_t capHigh = uint64_t(back) > b->capHigh ? back + Headroom(total, unit) : b->capHigh;
        Reallocate(b, capLow, capHigh);
    }
    // The units gained in front were spare room and are already zero. InitUnits only fills rows or
    // member lists.
    if (front > 0) {
        b->value.storage = static_cast<char*>(b->value.storage) - front * unit;
        b->capLow -= uint32_t(front);
        b->count += uint32_t(front);
        b->minIndex = int32_t(newLo);
        InitUnits(b, newLo, front);
    }
    if (back > 0) {
        // This is computed after the front step, so it uses the updated minIndex and count.
        int64_t oldHi = int64_t(b->minIndex) + b->count;
        b->count += uint32_t(back);
        b->capHigh -= uint32_t(back);
        InitUnits(b, oldHi, back);
    }
}

// Clamps a 64-bit value into the int32_t range.
int32_t Saturate(int64_t v) {
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int32_t(v);
}

}  // namespace

// Arrays of two or more dimensions store ArraySlots, not elements.
size_t UnitSize(const DataBlock* b) {
    return b->dims >= 2 ? sizeof(ArraySlot) : b->elemSize;
}

// Scalars have no units. minIndex survives, so a later grow at the same place keeps the index
// base.
void EmptyBlock(DataBlock* b) {
    if (b->dims == 0) return;
    if (HasStorage(b)) ReleaseUnits(b, b->minIndex, b->count);
    FreeStorage(b, UnitSize(b));
}

// A span beyond 32-bit indexes or 4 GiB could never be stored: that is the
// memory exhaustion of the 32-bit system.
void EnsureSpan(DataBlock* b, int64_t start, int64_t n, bool trim) {
    if (b->dims == 0) return;
    int64_t lo = b->minIndex, hi = lo + b->count;
    // Fast path: the range is already covered and no trim is asked for.
    if (!trim && b->count > 0 && start >= lo && start + n <= hi) return;
    // An empty range with trim empties the array and records start as the new minIndex. Without
    // trim, nothing changes.
    if (n <= 0) {
        if (trim) {
            EmptyBlock(b);
            b->minIndex = Saturate(start);
        }
        return;
    }
    // A trim sets the range exactly; otherwise the union is taken. Example: live [0, 10), start
    // 12, n 3 gives [0, 15), and the gap at 10 and 11 is filled as well.
    int64_t newLo = trim ? start : std::min(lo, start);
    int64_t newHi = trim ? start + n : std::max(hi, start + n);
    if (newLo < INT32_MIN || newHi - 1 > INT32_MAX || uint64_t(newHi - newLo) > UINT32_MAX)
        FatalError(MSG_0003);
    // TrimTo keeps the overlap. GrowTo then adds whatever the new range has beyond it.
    if (trim) TrimTo(b, newLo, newHi);
    GrowTo(b, newLo, newHi);
}

// `dims` is one byte: a deeper array is beyond what the system can hold.
void AddDimensions(DataBlock* b, int target) {
    // The loop raises one level at a time. 0 to 1 turns the scalar into a one-element array at
    // index 0, and its value (a member list for a structure) is dropped. 1 to 2 gives every index
    // a fresh empty row. Higher levels deepen each row.
    if (target > kMaxDims) FatalError(MSG_0003);
    while (b->dims < target) {
        if (b->dims == 0) {
            if (b->type == KRO_STRUCT) FreeMemberList(b->value.members);
            b->value.storage = nullptr;
            b->dims = 1;
            AllocStorage(b, 1, b->elemSize);
            b->minIndex = 0;
            InitUnits(b, 0, 1);
        } else if (b->dims == 1) {
            int32_t lo = b->minIndex;
            uint32_t n = b->count;
            EmptyBlock(b);   // the former elements are lost
            b->dims = 2;
            if (n > 0) {
                AllocStorage(b, n, sizeof(ArraySlot));
                InitUnits(b, lo, n);
            }
        } else {
            b->dims++;
            for (uint32_t i = 0; i < b->count; i++) {
                ArraySlot* slot = static_cast<ArraySlot*>(b->value.storage) + i;
                // b->dims is raised first. When a row then calls back through its parent link, b
                // is already at the target and the loop does nothing.
                AddDimensions(slot->sub, b->dims - 1);
            }
        }
        // A parent always has one dimension more than its rows, so each parent is raised to match.
        for (ParentLink* link = b->parents; link; link = link->next)
            AddDimensions(link->parent, b->dims + 1);
    }
}

// Type codes come from the library's callers too; one outside 0 to 4 would
// index past the element size table.
void SetElementType(DataBlock* b, int type) {
    // Returning on an equal type also ends the recursion. The parent and row updates below call
    // back into blocks whose type is already set.
    if (b->type == type || type < KRO_UNKNOWN || type > KRO_FLOAT) return;
    uint32_t count = 0;
    if (b->dims == 0 && b->type == KRO_STRUCT) FreeMemberList(b->value.members);
    // The same number of units is recreated, zeroed, at the old minIndex, which EmptyBlock keeps.
    if (b->dims == 1) {
        count = b->count;
        EmptyBlock(b);   // the former element values are lost
    }
    b->type = int8_t(type);
    b->elemSize = ElementSize[type];
    if (b->dims == 0) {
        // The scalar's old bytes are cleared for the new type.
        memset(&b->value, 0, sizeof(b->value));
        if (type == KRO_STRUCT) b->value.members = NewMemberList();
    } else if (b->dims == 1 && count > 0) {
        AllocStorage(b, count, b->elemSize);
        InitUnits(b, b->minIndex, count);
    }
    for (ParentLink* link = b->parents; link; link = link->next) SetElementType(link->parent, type);
    if (b->dims >= 2) {
        for (uint32_t i = 0; i < b->count; i++)
            SetElementType((static_cast<ArraySlot*>(b->value.storage) + i)->sub, type);
    }
}

// The new row is held before the old one is released, so storing the row already in the slot
// cannot free it midway. Its old link is removed and one new link is added.
void StoreRow(DataBlock* parent, int32_t index, DataBlock* row, int32_t offset) {
    EnsureSpan(parent, index, 1, false);
    HoldBlock(row);
    ArraySlot* slot = reinterpret_cast<ArraySlot*>(UnitAt(parent, index));
    DataBlock* old = slot->sub;
    slot->sub = row;
    slot->offset = offset;
    if (old) {
        RemoveParentLink(old, parent, index);
        ReleaseBlock(old);
    }
    AddParentLink(row, parent, index);
}

// An element reference into a deeper array is followed through its slot to the row and the slot's
// offset. Resolving can grow arrays back over the offset as a side effect.
Location Resolve(const VarRef* ref) {
    Location loc{ref->block, ref->index};
    // InSpan first: EnsureSpan would do nothing, and this runs on every access.
    if (IsElement(ref)) {
        if (!InSpan(loc.block, loc.offset)) EnsureSpan(loc.block, loc.offset, 1, false);
        if (loc.block->dims > 1) {
            const ArraySlot* slot = reinterpret_cast<const ArraySlot*>(UnitAt(loc.block, loc.offset));
            loc = Location{slot->sub, slot->offset};
        }
    }
    if (HasStorage(loc.block) && !InSpan(loc.block, loc.offset))
        EnsureSpan(loc.block, loc.offset, 1, false);
    return loc;
}

VarRef* DeriveRef(VarRef* newRef, const VarRef* source, int32_t offset, int asElement) {
    VarRef src = *source;   // newRef may be the source itself
    // Asking for an element of a scalar reference turns its block into an array first.
    if (asElement && IsScalarRef(&src)) AddDimensions(src.block, src.block->dims + 1);
    int remaining = RemainingDims(&src);
    if (IsElement(&src)) {
        Location loc = Resolve(&src);
        newRef->block = loc.block;
        newRef->index = loc.offset;
    } else {
        newRef->block = src.block;
        newRef->index = src.index;
    }
    newRef->literal = 0;
    newRef->flags = asElement ? REF_ELEMENT : 0;
    if (remaining != 0) {
        // The offset is added in unsigned arithmetic, so it wraps modulo 2^32 instead of
        // overflowing a signed int. The array is then grown to cover the result.
        newRef->index = int32_t(uint32_t(newRef->index) + uint32_t(offset));
        EnsureSpan(newRef->block, newRef->index, 1, false);
    }
    // The new reference holds its block; it is released when the reference is freed.
    HoldBlock(newRef->block);
    return newRef;
}

VarRef* NewElementRef(const VarRef* source, int32_t offset) {
    return DeriveRef(AllocVarRef(), source, offset, 1);
}

// Bounds are given relative to the resolved offset. Example: minIndex 2, count 5 (indexes 2 to 6),
// offset 3 gives lowest -1 and highest 5 + 2 - 3 - 1 = 3. An empty span gives highest = lowest -
// 1.
int32_t GetSpan(const VarRef* ref, int32_t* lowest) {
    Location loc = Resolve(ref);
    const DataBlock* b = loc.block;
    int64_t count = b->dims >= 1 ? b->count : 0;
    if (lowest) *lowest = Saturate(int64_t(b->minIndex) - loc.offset);
    return Saturate(count + b->minIndex - loc.offset - 1);
}

void SetSpan(VarRef* ref, int32_t low, int32_t high) {
    Location loc = Resolve(ref);
    // high and low are inclusive, so n = high - low + 1. When high < low, n ≤ 0 and the array is
    // emptied with its base moved to low.
    EnsureSpan(loc.block, int64_t(loc.offset) + low, int64_t(high) - low + 1, true);
}

void EmptyArray(VarRef* ref) {
    EmptyBlock(Resolve(ref).block);
}

// Only numeric (or undefined) one-dimensional storage is handed out: slots
// and member lists hold host pointers that no caller may overwrite.
void* GetElementPtr(const VarRef* ref, int32_t offset) {
    // Returns null when the offset lies outside the span; this function never grows the array
    // beyond what Resolve does.
    Location loc = Resolve(ref);
    DataBlock* b = loc.block;
    if (b->dims != 1 || b->type == KRO_STRUCT) return nullptr;
    int64_t index = int64_t(loc.offset) + offset;
    return InSpan(b, index) ? UnitAt(b, index) : nullptr;
}

void* GetDataPtr(const VarRef* ref) {
    // A scalar hands out its value field itself.
    if (ref->block->dims == 0) return &ref->block->value;
    return GetElementPtr(ref, 0);
}

void PutData(VarRef* ref, const void* source, int32_t offset, int32_t n) {
    if (n <= 0) return;
    Location loc = Resolve(ref);
    DataBlock* b = loc.block;
    if (b->dims != 1 || b->type == KRO_STRUCT) return;
    size_t bytes = size_t(n) * b->elemSize;
    // The source may lie in this very array, which growing can move.
    void* copy = nullptr;
    // The check covers the whole allocation, spare room included, because EnsureSpan may
    // reallocate and free it before the memcpy.
    if (HasStorage(b)) {
        const char* base = AllocationBase(b, b->elemSize);
        const char* from = static_cast<const char*>(source);
        if (from + bytes > base && from < base + AllocationBytes(b, b->elemSize)) {
            copy = CheckedAlloc(bytes);
            memcpy(copy, source, bytes);
            source = copy;
        }
    }
    int64_t start = int64_t(loc.offset) + offset;
    EnsureSpan(b, start, n, false);
    memcpy(UnitAt(b, start), source, bytes);
    free(copy);
    // Text arrays get their terminator back after the bytes are written.
    if (b->isText) TerminateText(b);
}

// Whole units move, so structure elements keep their member lists; rows of
// deeper arrays are refused because their parent links name positions.
bool PermuteElements(const VarRef* ref, const uint32_t* order, uint32_t n) {
    // order[k] names the old position that goes to position k. For example, order {2, 0, 1} turns
    // units [a, b, c] into [c, a, b]. The range must already lie in the span; it is not grown.
    if (n == 0) return true;
    Location loc = Resolve(ref);
    DataBlock* b = loc.block;
    int64_t first = loc.offset;
    if (b->dims != 1 || !InSpan(b, first) || !InSpan(b, first + n - 1)) return false;
    for (uint32_t k = 0; k < n; k++)
        if (order[k] >= n) return false;
    size_t unit = UnitSize(b);
    char* base = UnitAt(b, first);
    char* moved = static_cast<char*>(CheckedAlloc(size_t(n) * unit));
    for (uint32_t k = 0; k < n; k++) memcpy(moved + size_t(k) * unit, base + size_t(order[k]) * unit, unit);
    memcpy(base, moved, size_t(n) * unit);
    free(moved);
    if (b->isText) TerminateText(b);
    return true;
}

// True only for a whole (not element) one-dimensional byte array marked as text, whose reference
// index lies in the span and whose last unit is a zero byte.
bool IsPlainText(const VarRef* ref) {
    const DataBlock* b = ref->block;
    if (IsElement(ref) || b->dims != 1 || b->type != KRO_BYTE || !b->isText) return false;
    if (!HasStorage(b) || !InSpan(b, ref->index)) return false;
    return static_cast<const char*>(b->value.storage)[b->count - 1] == 0;
}
