// The macro table of an instance: #define names and texts (the library's
// constants too), chained to the table of the parent instance.
#pragma once
#include <cstddef>
#include "values/nameindex.h"

struct MacroEntry {
    MacroEntry* next;
    char* name;
    char* text;
};

struct MacroTable {
    MacroEntry* entries;  // newest first
    MacroTable* parent;   // searched after this one; never changed from here
    uint32_t count;
    // Every word the tokenizer reads is looked up here, and the root table
    // holds all the library's constants: a walk per word would dominate.
    NameIndex index;
    // Answers found in the parents, valid while their name's generation
    // stands: each nested program looks the library's constants up again.
    NameIndex remembered;
};

MacroTable* CreateMacroTable(MacroTable* parent);
void FreeMacroTable(MacroTable* table);

// Replaces the text of an entry of the same name in this table (not in the
// parents).
void DefineMacro(MacroTable* table, const char* name, size_t nameLength, const char* text,
                 size_t textLength);
void DefineMacroInt(MacroTable* table, const char* name, long value);
void DefineMacroFloat(MacroTable* table, const char* name, double value);

// First match in this table, then in the parents; null when none.
const char* FindMacro(const MacroTable* table, const char* name);
const char* FindMacroN(const MacroTable* table, const char* name, size_t nameLength);
