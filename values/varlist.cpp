// Variable lists: entries in creation order, lookups through parent lists
// with names compared regardless of ASCII letter case, and the rule that
// names without a lower-case letter are environment variables.
#include "values/varlist.h"
#include <cstdlib>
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
}

VarEntry* AppendEntry(VarList* list, int kind, char* name, VarRef* ref) {
    VarEntry* e = static_cast<VarEntry*>(CheckedAlloc(sizeof(VarEntry)));
    e->next = nullptr;
    e->name = name;
    e->ref = ref;
    e->kind = kind;
    *list->tail = e;
    list->tail = &e->next;
    return e;
}

VarRef* CreateVar(VarList* list, const char* name) {
    VarRef* ref = AllocVarRef();
    NewVar(ref, KRO_UNKNOWN, 0);
    ref->flags = 1;
    AppendEntry(list, VAR_OWNED, name ? CheckedStrdup(name) : nullptr, ref);
    return ref;
}

VarRef* FindVar(const VarList* list, const char* name) {
    for (; list; list = list->parent)
        for (const VarEntry* e = list->head; e; e = e->next)
            if (e->name && NamesEqual(e->name, name)) return e->ref;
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
