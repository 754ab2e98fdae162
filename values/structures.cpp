// Structure members: the ordered, case-insensitive list of named values that
// a structure scalar or structure element holds.
#include <cstdlib>
#include <cstring>
#include "reports/errors.h"
#include "values/process_state.h"
#include "values/datablock_internal.h"
#include "values/varlist.h"

// A stale element reference gets its element back (as creating the reference
// did) rather than reaching outside storage.
MemberList* GetMembers(const VarRef* ref) {
    DataBlock* b = ref->block;
    if (b->type != KRO_STRUCT) return nullptr;
    if (!IsElement(ref)) return b->dims == 0 ? b->value.members : nullptr;
    if (b->dims != 1) return nullptr;
    EnsureSpan(b, ref->index, 1, false);
    return *reinterpret_cast<MemberList**>(UnitAt(b, ref->index));
}

VarRef* NextMember(MemberList* list, VarRef* previous, const char** name) {
    if (!list) return nullptr;
    Member* m = list->first;
    if (previous) {
        while (m && m->ref != previous) m = m->next;
        if (m) m = m->next;
    }
    if (!m) return nullptr;
    if (name) *name = m->name;
    return m->ref;
}

VarRef* FindMember(MemberList* list, const char* name, int create, int type, int dims) {
    if (!list) return nullptr;
    for (Member* m = list->first; m; m = m->next)
        if (NamesEqual(m->name, name)) return m->ref;
    if (!create) return nullptr;
    return NewMember(list, name, type, dims);
}

VarRef* NewMember(MemberList* list, const char* name, int type, int dims) {
    VarRef* ref = AppendMember(list, name);
    NewVar(ref, type, dims);
    ref->flags = 1;
    ref->inMember = 1;
    return ref;
}

VarRef* AppendMember(MemberList* list, const char* name) {
    Member* m = AllocMember();
    size_t length = strlen(name);
    if (length < kInlineMemberName) {
        memcpy(m->shortName, name, length + 1);
        m->name = m->shortName;
    } else {
        m->name = CheckedStrdup(name);
    }
    m->ref = AllocVarRef();
    if (list->last) list->last->next = m;
    else list->first = m;
    list->last = m;
    return m->ref;
}

namespace {

// Members that a running call still holds as an argument when their
// structure lets them go (f(g.x) where f assigns g anew): the call's
// parameter keeps the old member, detached, until no call holds it any
// more; freeing it at once would leave the call reading freed memory. They
// are kept in Orphans (values/process_state.h).
void KeepOrphan(VarRef* ref) {
    if (Orphans.count == Orphans.capacity) {
        Orphans.capacity = Orphans.capacity ? Orphans.capacity * 2 : 16;
        Orphans.refs = static_cast<VarRef**>(
            CheckedRealloc(Orphans.refs, Orphans.capacity * sizeof(VarRef*)));
    }
    Orphans.refs[Orphans.count++] = ref;
}

// Frees the orphans no call holds any more. Freeing one may let go of
// structures it holds, which may orphan more: the list is taken out first.
void SweepOrphans() {
    if (Orphans.sweeping) return;
    Orphans.sweeping = true;
    VarRef** list = Orphans.refs;
    size_t count = Orphans.count;
    Orphans.refs = nullptr;
    Orphans.count = Orphans.capacity = 0;
    for (size_t i = 0; i < count; i++) {
        if (Holders(list[i]) == 0) FreeVar(list[i]);
        else KeepOrphan(list[i]);
    }
    free(list);
    Orphans.sweeping = false;
}

}  // namespace

void ClearMembers(MemberList* list) {
    if (!list) return;
    if (Orphans.count) SweepOrphans();
    Member* m = list->first;
    list->first = nullptr;
    list->last = nullptr;
    while (m) {
        Member* next = m->next;
        VarRef* ref = m->ref;
        // The structure's own hold is 1; more are calls holding the member.
        if (Holders(ref) > 1) {
            ref->flags--;
            ref->inMember = 0;
            KeepOrphan(ref);
        } else {
            FreeVar(ref);
        }
        if (m->name != m->shortName) free(m->name);
        FreeMemberRecord(m);
        m = next;
    }
}
