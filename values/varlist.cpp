// Variable lists: entries in creation order, lookups through parent lists
// with names compared regardless of ASCII letter case, and the rule that
// names without a lower-case letter are environment variables.
#include "values/varlist.h"
#include <cstdlib>
#include <cstring>
#include "frontend/instance.h"
#include "frontend/errors.h"
#include "values/datablock.h"


namespace {

char FoldCase(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

}  // namespace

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
    list->tail = &list->head;
    list->parent = parent;
    list->envTable = nullptr;
    list->named = 0;
    InitNameIndex(&list->index);
}

void FreeVarList(VarList* list) {
    VarEntry* e = list->head;
    while (e) {
        VarEntry* next = e->next;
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
}

// The index is built when the list first grows long, and kept up from then.
void LinkEntry(VarList* list, VarEntry* e) {
    e->next = nullptr;
    *list->tail = e;
    list->tail = &e->next;
    if (!e->name) return;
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
    if (list->index.capacity)
        return static_cast<VarEntry*>(FindIndexedName(&list->index, name, strlen(name)));
    for (VarEntry* e = list->head; e; e = e->next)
        if (e->name && NamesEqual(e->name, name)) return e;
    return nullptr;
}

VarRef* FindVar(const VarList* list, const char* name) {
    if (!name) return nullptr;
    for (; list; list = list->parent)
        if (list->named)
            if (VarEntry* e = FindEntry(list, name)) return e->ref;
    return nullptr;
}

const char* NameOfVar(const VarList* list, const VarRef* ref) {
    for (const VarEntry* e = list->head; e; e = e->next)
        if (e->ref == ref) return e->name;
    return nullptr;
}

VarEntry* AddAlias(VarList* list, VarRef* ref, const char* name) {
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
    if (RunningBoundProgram)
        if (VarRef* found = FindVar(interp->globals, name)) return found;
    return CreateVar(interp->globals, name);
}
