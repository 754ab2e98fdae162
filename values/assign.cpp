// Giving values a type and shape, and assignment: scalars and structures are
// copied, arrays shared, text copied character by character.
#include <cstdlib>
#include <cstring>
#include "frontend/errors.h"
#include "values/datablock_internal.h"

int SetType(VarRef* ref, Interpreter* interp, int type, int dims) {
    DataBlock* b = ref->block;
    int remaining = RemainingDims(ref);
    if (b->type == type && remaining == dims) return 1;
    if (b->type == KRO_UNKNOWN) {
        int extra = dims - remaining;
        if (extra < 0) {
            ReportError(interp, MSG_1609);
            return 0;
        }
        if (extra > 0) AddDimensions(b, b->dims + extra);
        SetElementType(b, type);
        return 1;
    }
    if (IsElement(ref)) {
        ReportError(interp, MSG_1610);
        return 0;
    }
    // Others sharing the old block keep its old shape and value.
    DataBlock* fresh = AllocBlock(KRO_UNKNOWN);
    fresh->refCount = 1;
    AddDimensions(fresh, dims);
    SetElementType(fresh, type);
    ReleaseBlock(b);
    ref->block = fresh;
    ref->index = 0;
    return 1;
}

namespace {

bool IsNumericScalar(const VarRef* r) {
    return IsScalarRef(r) && uint8_t(r->block->type) >= KRO_BYTE;
}

// Is `target` a member of the list, or of a structure scalar below it?
bool IsWithin(MemberList* list, const VarRef* target) {
    for (Member* m = list ? list->first : nullptr; m; m = m->next) {
        if (m->ref == target) return true;
        if (m->ref->block->type == KRO_STRUCT && IsScalarRef(m->ref) &&
            IsWithin(GetMembers(m->ref), target))
            return true;
    }
    return false;
}

int AssignStructure(VarRef* destination, Interpreter* interp, VarRef* source) {
    MemberList* from = GetMembers(source);
    if (IsWithin(from, destination)) {
        ReportError(interp, MSG_1510);
        return 0;
    }
    MemberList* to = GetMembers(destination);
    if (to == from) return 1;
    ClearMembers(to);
    for (Member* m = from ? from->first : nullptr; m; m = m->next) {
        if (m->ref->block->type == KRO_UNKNOWN) continue;
        VarRef* copy = FindMember(to, m->name, 1, KRO_UNKNOWN, 0);
        if (!Assign(copy, interp, m->ref)) return 0;
    }
    return 1;
}

void ShareArray(VarRef* destination, VarRef* source) {
    Location loc = Resolve(source);
    if (IsElement(destination)) {
        StoreRow(destination->block, destination->index, loc.block, loc.offset);
        return;
    }
    DataBlock* old = destination->block;
    HoldBlock(loc.block);
    destination->block = loc.block;
    destination->index = loc.offset;
    ReleaseBlock(old);
}

}  // namespace

int Assign(VarRef* destination, Interpreter* interp, VarRef* source) {
    DataBlock* d = destination->block;
    if (d->type != KRO_UNKNOWN && IsElement(destination) && d->dims > 1 &&
        IsNumericScalar(source) && GetLong(source) == 0) {
        EmptyBlock(Resolve(destination).block);   // m[3] = 0 empties row 3
        return 1;
    }
    if (!(IsNumericScalar(destination) && IsNumericScalar(source)) &&
        !SetType(destination, interp, source->block->type, RemainingDims(source)))
        return 0;
    if (source->block->isText && !IsScalarRef(destination)) MakeString(destination->block);
    if (IsScalarRef(destination)) {
        if (destination->block->type == KRO_STRUCT) return AssignStructure(destination, interp, source);
        uint8_t value[8] = {};
        int type = destination->block->type;
        ReadValue(source, type, value);
        WriteValue(destination, type, value);
        return 1;
    }
    ShareArray(destination, source);
    return 1;
}

int AssignText(VarRef* destination, Interpreter* interp, VarRef* source) {
    const char* chars = GetStringPtr(source);
    size_t length = 0;
    if (chars) {
        // Text may lack its terminator: stop at the end of the stored span.
        int32_t lowest;
        int32_t highest = GetSpan(source, &lowest);
        length = strnlen(chars, size_t(int64_t(highest) + 1));
    }
    // The destination may share the source's array, which SetType can
    // release and growth can move: work from a copy (short texts on the
    // stack, so that assigning constants allocates nothing).
    char local[256];
    char* copy = length < sizeof local ? local : static_cast<char*>(CheckedAlloc(length + 1));
    if (length) memcpy(copy, chars, length);
    copy[length] = 0;
    int ok = SetType(destination, interp, KRO_BYTE, 1);
    if (ok) {
        MakeString(destination->block);
        PutData(destination, copy, 0, int32_t(length + 1));
    }
    if (copy != local) free(copy);
    return ok;
}

void Undefine(VarRef* ref) {
    DataBlock* b = ref->block;
    if (b->type == KRO_UNKNOWN) return;
    if (b->type == KRO_STRUCT && IsScalarRef(ref)) ClearMembers(GetMembers(ref));
    if (IsElement(ref)) return;
    DataBlock* fresh = AllocBlock(KRO_UNKNOWN);
    fresh->refCount = 1;
    ReleaseBlock(b);
    ref->block = fresh;
    ref->index = 0;
}
