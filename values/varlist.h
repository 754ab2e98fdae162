// Named variables: the global, environment and alias lists of an instance,
// searched through parent links with names compared regardless of case.
#pragma once
#include <cstdint>
#include "values/nameindex.h"

struct VarRef;
struct Interpreter;
struct EnvTable;

struct VarEntry {
    VarEntry* next;
    char* name;      // owned when kind is 0
    VarRef* ref;     // owned when kind is 0
    int32_t kind;    // VAR_OWNED or VAR_ALIAS
};

enum VarEntryKind { VAR_OWNED = 0, VAR_ALIAS = 1 };

// `tail` points at the link word to write the next entry into: `head` while
// the list is empty, else the last entry's `next`. The environment list
// carries its EnvTable in `envTable` (null in every other list); the table
// is owned and freed by the environment code, never by FreeVarList.
struct VarList {
    VarEntry* head;
    VarEntry** tail;
    VarList* parent;
    EnvTable* envTable;
    uint32_t named;    // entries with a name
    NameIndex index;   // first entry of each name, once the list is long
    // Answers of lookups that went on to the parents, each valid while the
    // generation of its name stands: nested programs look up the outer ones'
    // names again at every level, and a walk per level made deep nesting
    // quadratic.
    NameIndex remembered;
};

void InitVarList(VarList* list, VarList* parent);
void FreeVarList(VarList* list);
VarEntry* AppendEntry(VarList* list, int kind, char* name, VarRef* ref);
// Appends an entry taken out of another list.
void LinkEntry(VarList* list, VarEntry* entry);
// The first entry of the name in this list only (parents are not searched).
VarEntry* FindEntry(const VarList* list, const char* name);
VarRef* CreateVar(VarList* list, const char* name);
VarRef* FindVar(const VarList* list, const char* name);
// FindVar's entry, and the list that holds it.
VarEntry* FindVarEntry(const VarList* list, const char* name, const VarList** owner);
const char* NameOfVar(const VarList* list, const VarRef* ref);
VarEntry* AddAlias(VarList* list, VarRef* ref, const char* name);

// True when the name has no lower-case letter a to z: an environment name.
bool IsEnvironmentName(const char* name);
// ASCII-only case-insensitive equality, the one name comparison of Kro.
bool NamesEqual(const char* a, const char* b);

VarList* GlobalListFor(Interpreter* interp, const char* name);
VarRef* FindGlobal(const char* name, Interpreter* interp);
VarRef* CreateGlobal(const char* name, Interpreter* interp);
VarRef* FindOrCreateGlobal(Interpreter* interp, const char* name);
