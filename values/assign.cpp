// Giving values a type and shape, and assignment: scalars and structures are
// copied, arrays shared, text copied character by character.
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include "reports/errors.h"
#include "values/datablock_internal.h"

int SetType(VarRef* ref, Interpreter* interp, int type, int dims) {
    DataBlock* b = ref->block;
    int remaining = RemainingDims(ref);
    if (b->type == type && remaining == dims) return 1;
    // The commonest case, an undefined scalar getting its first value, in
    // place (SetElementType's work for it).
    if (b->type == KRO_UNKNOWN && b->dims == 0 && dims == 0 && !IsElement(ref) && !b->parents &&
        type >= KRO_STRUCT && type <= KRO_FLOAT) {
        b->type = int8_t(type);
        b->elemSize = ElementSize[type];
        memset(&b->value, 0, sizeof b->value);
        if (type == KRO_STRUCT) b->value.members = NewMemberList();
        return 1;
    }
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

// Does a structure member of the list, at any depth, hold `inner`?
bool HoldsList(const MemberList* list, const MemberList* inner) {
    if (!list || !inner) return false;
    for (const Member* m = list->first; m; m = m->next) {
        const DataBlock* b = m->ref->block;
        if (b->type != KRO_STRUCT || b->dims != 0 || IsElement(m->ref)) continue;
        if (b->value.members == inner || HoldsList(b->value.members, inner)) return true;
    }
    return false;
}

// A structure variable whose block others still hold while a statement
// runs (a member of it was handed out as a place, to be written or passed
// yet): it takes a new, empty structure, and the holders keep the old one
// with its members, which clearing would free under them.
void DetachHeldStructure(VarRef* destination) {
    DataBlock* old = destination->block;
    if (IsElement(destination) || old->refCount <= 1) return;
    VarRef fresh;
    NewVar(&fresh, KRO_STRUCT, 0);
    destination->block = fresh.block;
    destination->index = 0;
    ReleaseBlock(old);
}

// A member that can take the source member's value where it stands, with
// the same result as freeing it and copying the source afresh: a number of
// the same type, or a structure of the same layout, that nothing else
// holds or shares.
bool Overwritable(const VarRef* to, const VarRef* from) {
    const DataBlock* d = to->block;
    const DataBlock* s = from->block;
    return d->type == s->type && d->dims == 0 && s->dims == 0 && d->type != KRO_UNKNOWN &&
           !IsElement(to) && !IsElement(from) && Holders(to) == 1 && d->refCount == 1 &&
           !d->isText && !d->parents;
}

// Names spelt alike, byte for byte (member names are short: no call).
inline bool SameSpelling(const char* a, const char* b) {
    while (*a && *a == *b) {
        a++;
        b++;
    }
    return *a == *b;
}

// Copies `from` over `to` member by member when `to` already has the
// defined members of `from`, in their order and spelling, and no others
// (a structure assigned again from one like it). False when the layouts
// differ: members written before the difference was found are rewritten
// by the full copy that follows.
bool OverwriteSameLayout(MemberList* to, const MemberList* from, int depth) {
    if (!to || !from || depth > 8) return false;
    Member* d = to->first;
    for (const Member* m = from->first; m; m = m->next) {
        const DataBlock* s = m->ref->block;
        if (s->type == KRO_UNKNOWN) continue;
        if (!d || !SameSpelling(d->name, m->name) || !Overwritable(d->ref, m->ref)) return false;
        DataBlock* b = d->ref->block;
        if (s->type == KRO_STRUCT) {
            if (!OverwriteSameLayout(b->value.members, s->value.members, depth + 1)) return false;
        } else {
            memcpy(&b->value, &s->value, ElementSize[s->type]);
        }
        d = d->next;
    }
    return d == nullptr;
}

// A copy of a defined member into a fresh member record. A plain number
// is made with its type at once (what assigning it to an undefined
// variable gives).
bool CopyMember(VarRef* copy, Interpreter* interp, VarRef* source) {
    const DataBlock* s = source->block;
    bool number = !IsElement(source) && s->dims == 0 && s->type >= KRO_BYTE;
    NewVar(copy, number ? int(s->type) : int(KRO_UNKNOWN), 0);
    copy->flags = 1;
    copy->inMember = 1;
    if (!number) return Assign(copy, interp, source);
    memcpy(&copy->block->value, &s->value, ElementSize[s->type]);
    return true;
}

int AssignStructure(VarRef* destination, Interpreter* interp, VarRef* source) {
    MemberList* from = GetMembers(source);
    if (IsWithin(from, destination)) {
        ReportError(interp, MSG_1510);
        return 0;
    }
    MemberList* to = GetMembers(destination);
    if (to == from) return 1;
    DetachHeldStructure(destination);
    to = GetMembers(destination);
    // s = s.inner: clearing the target would free the source first (and
    // writing over it in place could change the source before it is read),
    // so the source is copied aside and its copy moved in.
    if (HoldsList(to, from)) {
        VarRef aside;
        NewVar(&aside, KRO_STRUCT, 0);
        aside.flags = 1;
        int ok = AssignStructure(&aside, interp, source);
        MemberList* copied = aside.block->value.members;
        if (ok) {
            ClearMembers(to);
            *to = *copied;
            copied->first = nullptr;
            copied->last = nullptr;
        }
        ReleaseBlock(aside.block);
        return ok;
    }
    if (OverwriteSameLayout(to, from, 0)) return 1;
    ClearMembers(to);
    // Names of one list differ from each other: no search is needed.
    for (Member* m = from ? from->first : nullptr; m; m = m->next) {
        if (m->ref->block->type == KRO_UNKNOWN) continue;
        if (!CopyMember(AppendMember(to, m->name), interp, m->ref)) return 0;
    }
    return 1;
}

// What a shared array must not reach: the reference it is stored in, or,
// for a slot, the array that holds the slot.
struct CycleTarget {
    const VarRef* ref;
    const DataBlock* block;
    std::unordered_set<const DataBlock*> seen;
};

bool ListReaches(const MemberList* list, CycleTarget* t);

// Only structure elements can hold references, so other arrays end the walk.
bool BlockReaches(const DataBlock* b, CycleTarget* t) {
    if (b == t->block) return true;
    if (b->type != KRO_STRUCT || !t->seen.insert(b).second) return false;
    if (b->dims == 0) return ListReaches(b->value.members, t);
    if (!HasStorage(b)) return false;
    for (int64_t i = b->minIndex; i < int64_t(b->minIndex) + b->count; i++) {
        if (b->dims >= 2) {
            const DataBlock* row = reinterpret_cast<const ArraySlot*>(UnitAt(b, i))->sub;
            if (row && BlockReaches(row, t)) return true;
        } else if (ListReaches(*reinterpret_cast<MemberList* const*>(UnitAt(b, i)), t)) {
            return true;
        }
    }
    return false;
}

bool ListReaches(const MemberList* list, CycleTarget* t) {
    for (const Member* m = list ? list->first : nullptr; m; m = m->next)
        if (m->ref == t->ref || BlockReaches(m->ref->block, t)) return true;
    return false;
}

// Sharing an array into a place inside itself (a[0].x = a) would make a
// cycle of references that is never freed.
// Only a member or a slot can lie inside an array, so sharing into a plain
// variable costs no walk.
bool SharingMakesCycle(const VarRef* destination, const VarRef* source) {
    CycleTarget t{destination, nullptr, {}};
    if (IsElement(destination) && destination->block->dims > 1) t.block = destination->block;
    else if (!destination->inMember) return false;
    return BlockReaches(Resolve(source).block, &t);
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
    if (!IsScalarRef(source) && SharingMakesCycle(destination, source)) {
        ReportError(interp, MSG_1510);
        return 0;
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

namespace {

// Copying a structure leaves out undefined members, at every level; a moved
// structure must look the same.
void DropUndefinedMembers(MemberList* list) {
    Member** link = &list->first;
    list->last = nullptr;
    while (Member* m = *link) {
        DataBlock* b = m->ref->block;
        if (b->type == KRO_UNKNOWN) {
            *link = m->next;
            m->next = nullptr;
            MemberList single{m, m};
            ClearMembers(&single);
            continue;
        }
        if (b->type == KRO_STRUCT && b->dims == 0) DropUndefinedMembers(b->value.members);
        list->last = m;
        link = &m->next;
    }
}

// A structure scalar that only the temporary holds, whose members nothing
// else can reach.
bool IsMovableStructure(const VarRef* source) {
    const DataBlock* b = source->block;
    return source->flags == 0 && !source->literal && !IsElement(source) &&
           b->type == KRO_STRUCT && b->dims == 0 && b->refCount == 1 && b->value.members;
}

}  // namespace

int AssignMoving(VarRef* destination, Interpreter* interp, VarRef* source) {
    if (!IsMovableStructure(source) || IsNumericScalar(destination))
        return Assign(destination, interp, source);
    if (!SetType(destination, interp, KRO_STRUCT, 0)) return 0;
    if (!IsScalarRef(destination)) return Assign(destination, interp, source);
    MemberList* to = GetMembers(destination);
    MemberList* from = source->block->value.members;
    if (!to || to == from) return Assign(destination, interp, source);
    DetachHeldStructure(destination);
    to = GetMembers(destination);
    DropUndefinedMembers(from);
    ClearMembers(to);
    *to = *from;
    from->first = nullptr;
    from->last = nullptr;
    return 1;
}

bool MoveStructureOut(VarRef* from, VarRef* into) {
    const DataBlock* b = from->block;
    if (IsElement(from) || Holders(from) != 1 || b->type != KRO_STRUCT || b->dims != 0 ||
        b->refCount != 1 || !b->value.members)
        return false;
    NewVar(into, KRO_STRUCT, 0);
    MemberList* list = into->block->value.members;
    *list = *from->block->value.members;
    from->block->value.members->first = nullptr;
    from->block->value.members->last = nullptr;
    DropUndefinedMembers(list);
    return true;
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
    // A structure block others still hold keeps its members for them; the
    // variable's own is released below.
    if (b->type == KRO_STRUCT && IsScalarRef(ref) && (IsElement(ref) || b->refCount == 1))
        ClearMembers(GetMembers(ref));
    if (IsElement(ref)) return;
    DataBlock* fresh = AllocBlock(KRO_UNKNOWN);
    fresh->refCount = 1;
    ReleaseBlock(b);
    ref->block = fresh;
    ref->index = 0;
}
