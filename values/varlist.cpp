// Variable lists: entries in creation order, lookups through parent lists
// with names compared regardless of ASCII letter case, and the rule that
// names without a lower-case letter are environment variables.
#include "values/varlist.h"
#include "values/process_state.h"
#include <cstdlib>
#include <cstring>
#include "reports/instance.h"
#include "reports/errors.h"
#include "values/datablock.h"


namespace {

// Only the ASCII letters a to z are folded. Every other byte, including non-ASCII bytes, is left
// unchanged.
char FoldCase(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

// A cached answer of a lookup. `owner` is the list that held the entry. `generation` is a copy of
// the name's generation when the answer was stored, and the answer stays usable only while the two
// match.
struct RememberedLookup {
    NameInfo* info;
    VarEntry* entry;  // null: not found in any parent
    const VarList* owner;
    uint32_t generation;
};

// Each named entry that arrives bumps its name's generation. That makes every remembered lookup of
// the name, in any list, stale.
void NameArrives(const char* name) {
    NameInfo* info = RecordName(name, strlen(name));
    info->variables++;
    info->generation++;
}

// A name with no record is ignored, and the variable count never drops below zero.
void NameLeaves(const char* name) {
    NameInfo* info = FindNameInfo(name, strlen(name));
    if (!info) return;
    if (info->variables) info->variables--;
    info->generation++;
}

void ForgetLookups(VarList* list) {
    for (uint32_t i = 0; i < list->remembered.capacity; i++)
        free(list->remembered.slots[i].item);
    FreeNameIndex(&list->remembered);
}

}  // namespace

// Two nulls are equal and one null is not. The loop stops at the end of `a` or at the first
// difference, and the last test also checks that `b` ends there. So "Abc" equals "aBC", while "ab"
// against "abc" ends comparing '\0' with 'C'.
bool NamesEqual(const char* a, const char* b) {
    if (!a || !b) return a == b;
    while (*a && FoldCase(*a) == FoldCase(*b)) {
        a++;
        b++;
    }
    return FoldCase(*a) == FoldCase(*b);
}

bool IsEnvironmentName(const char* name) {
    for (; *name; name++)
        if (*name >= 'a' && *name <= 'z') return false;
    return true;
}

void InitVarList(VarList* list, VarList* parent) {
    list->head = nullptr;
    // With `tail` pointing at `head`, the first LinkEntry writes into `head`.
    list->tail = &list->head;
    list->parent = parent;
    list->envTable = nullptr;
    list->named = 0;
    InitNameIndex(&list->index);
    InitNameIndex(&list->remembered);
}

void FreeVarList(VarList* list) {
    VarEntry* e = list->head;
    while (e) {
        VarEntry* next = e->next;
        if (e->name) NameLeaves(e->name);
        // Alias entries free neither their name nor their variable, but their names still leave
        // the name counts above.
        if (e->kind == VAR_OWNED) {
            FreeVar(e->ref);
            free(e->name);
        }
        free(e);
        e = next;
    }
    list->head = nullptr;
    list->tail = &list->head;
    list->named = 0;
    FreeNameIndex(&list->index);
    ForgetLookups(list);
}

// The index is built when the list first grows long, and kept up from then.
void LinkEntry(VarList* list, VarEntry* e) {
    e->next = nullptr;
    *list->tail = e;
    list->tail = &e->next;
    // Unnamed entries are linked in order but neither counted nor indexed.
    if (!e->name) return;
    NameArrives(e->name);
    list->named++;
    if (list->index.capacity) {
        AddIndexedName(&list->index, e->name, e);
    } else if (list->named >= kIndexedFrom) {
        for (VarEntry* old = list->head; old; old = old->next)
            if (old->name) AddIndexedName(&list->index, old->name, old);
    }
}

VarEntry* AppendEntry(VarList* list, int kind, char* name, VarRef* ref) {
    VarEntry* e = static_cast<VarEntry*>(CheckedAlloc(sizeof(VarEntry)));
    e->name = name;
    e->ref = ref;
    e->kind = kind;
    LinkEntry(list, e);
    return e;
}

VarRef* CreateVar(VarList* list, const char* name) {
    VarRef* ref = AllocVarRef();
    NewVar(ref, KRO_UNKNOWN, 0);
    ref->flags = 1;
    AppendEntry(list, VAR_OWNED, name ? CheckedStrdup(name) : nullptr, ref);
    return ref;
}

VarEntry* FindEntry(const VarList* list, const char* name) {
    // Once the index exists it answers alone. Otherwise the list is walked in creation order,
    // skipping unnamed entries.
    if (list->index.capacity)
        return static_cast<VarEntry*>(FindIndexedName(&list->index, name, strlen(name)));
    for (VarEntry* e = list->head; e; e = e->next)
        if (e->name && NamesEqual(e->name, name)) return e;
    return nullptr;
}

static RememberedLookup* Remembered(const VarList* list, NameInfo* info) {
    if (!list->remembered.count) return nullptr;
    void* item = FindIndexedName(&list->remembered, info->name, strlen(info->name));
    RememberedLookup* r = static_cast<RememberedLookup*>(item);
    // A stored answer is returned only while its generation matches the name's current one.
    // Otherwise it counts as absent.
    return r && r->generation == info->generation ? r : nullptr;
}

static void Remember(const VarList* list, NameInfo* info, VarEntry* entry, const VarList* owner) {
    // The memo is updated through a const list, and an existing record for the name is overwritten
    // rather than added twice.
    NameIndex* memo = &const_cast<VarList*>(list)->remembered;
    RememberedLookup* r = static_cast<RememberedLookup*>(
        FindIndexedName(memo, info->name, strlen(info->name)));
    if (!r) {
        r = static_cast<RememberedLookup*>(CheckedAlloc(sizeof(RememberedLookup)));
        AddIndexedName(memo, info->name, r);
    }
    *r = {info, entry, owner, info->generation};
}

VarEntry* FindVarEntry(const VarList* start, const char* name, const VarList** owner) {
    *owner = nullptr;
    if (!name || !start) return nullptr;
    NameInfo* info = FindNameInfo(name, strlen(name));
    // A name with no variable in any list is rejected without walking the lists.
    if (!info || !info->variables) return nullptr;
    for (const VarList* list = start; list; list = list->parent) {
        if (list->named)
            if (VarEntry* e = FindEntry(list, name)) {
                *owner = list;
                // Only answers found above `start` are remembered, and only when `start` has a
                // parent.
                if (list != start && start->parent) Remember(start, info, e, list);
                return e;
            }
        // An answer remembered by a list further up is copied down into `start`, so the next
        // lookup from `start` stops at its own memo.
        if (RememberedLookup* r = Remembered(list, info)) {
            *owner = r->owner;
            if (list != start) Remember(start, info, r->entry, r->owner);
            return r->entry;
        }
    }
    // A miss is remembered too, with a null entry. Its next lookup returns null at `start` until
    // the name's generation changes.
    if (start->parent) Remember(start, info, nullptr, nullptr);
    return nullptr;
}

VarRef* FindVar(const VarList* list, const char* name) {
    const VarList* owner;
    VarEntry* e = FindVarEntry(list, name, &owner);
    return e ? e->ref : nullptr;
}

const char* NameOfVar(const VarList* list, const VarRef* ref) {
    // Only this list is searched, and an alias entry holding the same variable can match.
    for (const VarEntry* e = list->head; e; e = e->next)
        if (e->ref == ref) return e->name;
    return nullptr;
}

VarEntry* AddAlias(VarList* list, VarRef* ref, const char* name) {
    // The name is neither copied nor freed by this list, so the caller keeps it alive.
    return AppendEntry(list, VAR_ALIAS, const_cast<char*>(name), ref);
}

VarList* GlobalListFor(Interpreter* interp, const char* name) {
    return IsEnvironmentName(name) ? interp->environment : interp->globals;
}

VarRef* FindGlobal(const char* name, Interpreter* interp) {
    return FindVar(GlobalListFor(interp, name), name);
}

VarRef* CreateGlobal(const char* name, Interpreter* interp) {
    return CreateVar(GlobalListFor(interp, name), name);
}

VarRef* FindOrCreateGlobal(Interpreter* interp, const char* name) {
    // Only a bound program reuses an existing global. Otherwise a new variable is appended even
    // when the name already exists.
    if (RunningBoundProgram)
        if (VarRef* found = FindVar(interp->globals, name)) return found;
    return CreateVar(interp->globals, name);
}
