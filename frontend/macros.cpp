// Macro table: #define entries, newest first, names compared ignoring case
// and indexed by hash once a table grows.
#include "frontend/macros.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "reports/errors.h"
#include "values/nameindex.h"

// Folds only ASCII 'A' to 'Z'; every other byte, including non-ASCII letters, must match exactly.
static char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

// The name need not end in a NUL (it may be a word inside a source line), so the entry must end
// exactly at length: entry "PI" matches "pix" with length 2 but not with length 3, where entry[2]
// is 0 and the loop returns false.
static bool SameName(const char* entry, const char* name, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (entry[i] == 0 || Lower(entry[i]) != Lower(name[i])) return false;
    return entry[length] == 0;
}

// Turns a length-bounded slice, such as a word cut from a line, into its own NUL-terminated
// string.
static char* CopyText(const char* text, size_t length) {
    char* copy = static_cast<char*>(CheckedAlloc(length + 1));
    memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

// Zeroed, so the entry list is empty and count is 0; FindInTable uses the index only once its
// capacity is nonzero.
MacroTable* CreateMacroTable(MacroTable* parent) {
    MacroTable* table = static_cast<MacroTable*>(CheckedCalloc(1, sizeof(MacroTable)));
    table->parent = parent;
    InitNameIndex(&table->index);
    InitNameIndex(&table->remembered);
    return table;
}

namespace {

// A parent lookup's answer, cached in a child's remembered index under the name; it holds only
// while the name's generation equals the stored one.
struct RememberedMacro {
    const char* text;  // null: no parent defines it
    uint32_t generation;
};

// info->macros counts the entries of this name across all tables, so FindMacroN can skip words no
// table defines. Every define, redefine (arriving 0) or free bumps the generation, which makes
// every table's remembered answer for the name stale.
void MacroChanges(const char* name, int arriving) {
    NameInfo* info = RecordName(name, strlen(name));
    if (arriving > 0) info->macros++;
    if (arriving < 0 && info->macros) info->macros--;
    info->generation++;
}

}  // namespace

// Uses the hash index once it is active; before that, a walk newest-first, so the most recent
// entry of a name is found.
static MacroEntry* FindInTable(const MacroTable* table, const char* name, size_t length) {
    if (table->index.capacity)
        return static_cast<MacroEntry*>(FindIndexedName(&table->index, name, length));
    for (MacroEntry* entry = table->entries; entry; entry = entry->next)
        if (SameName(entry->name, name, length)) return entry;
    return nullptr;
}

// Must run after the entry is linked in. When count reaches kIndexedFrom, the whole list, the new
// head included, is indexed in one pass; after that each new entry is added as it comes.
static void IndexEntry(MacroTable* table, MacroEntry* entry) {
    table->count++;
    if (table->index.capacity) {
        AddIndexedName(&table->index, entry->name, entry);
    } else if (table->count >= kIndexedFrom) {
        for (MacroEntry* e = table->entries; e; e = e->next)
            AddIndexedName(&table->index, e->name, e);
    }
}

// The count and generation change before the name is freed, since MacroChanges looks the name up
// by its text.
static void FreeEntry(MacroEntry* entry) {
    MacroChanges(entry->name, -1);
    free(entry->name);
    free(entry->text);
    free(entry);
}

void FreeMacroTable(MacroTable* table) {
    if (!table) return;
    MacroEntry* entry = table->entries;
    while (entry) {
        MacroEntry* next = entry->next;
        FreeEntry(entry);
        entry = next;
    }
    FreeNameIndex(&table->index);
    // Remembered items are RememberedMacro blocks owned by this table; free of a null item in an
    // unused slot does nothing.
    for (uint32_t i = 0; i < table->remembered.capacity; i++) free(table->remembered.slots[i].item);
    FreeNameIndex(&table->remembered);
    free(table);
}

void DefineMacro(MacroTable* table, const char* name, size_t nameLength, const char* text,
                 size_t textLength) {
    // A redefinition keeps the entry and its first spelling of the name. Generation still moves,
    // so a child does not go on returning the old text from its cache.
    if (MacroEntry* old = FindInTable(table, name, nameLength)) {
        MacroChanges(old->name, 0);
        free(old->text);
        old->text = CopyText(text, textLength);
        return;
    }
    MacroEntry* entry = static_cast<MacroEntry*>(CheckedAlloc(sizeof(MacroEntry)));
    entry->name = CopyText(name, nameLength);
    entry->text = CopyText(text, textLength);
    entry->next = table->entries;
    table->entries = entry;
    IndexEntry(table, entry);
    MacroChanges(entry->name, 1);
}

// 32 bytes hold any long in decimal.
void DefineMacroInt(MacroTable* table, const char* name, long value) {
    char text[32];
    int n = snprintf(text, sizeof text, "%ld", value);
    DefineMacro(table, name, strlen(name), text, size_t(n));
}

void DefineMacroFloat(MacroTable* table, const char* name, double value) {
    char text[400];  // "%f" of the largest double has over 300 digits
    int n = snprintf(text, sizeof text, "%f", value);
    // On truncation snprintf returns the length it wanted, so the length is taken from what the
    // buffer actually holds.
    if (n < 0 || size_t(n) >= sizeof text) n = int(strlen(text));
    DefineMacro(table, name, strlen(name), text, size_t(n));
}

// The lookup happens only when something is cached. A hit whose text is null is a remembered "no
// such macro", which is as valid as a text.
static RememberedMacro* Remembered(const MacroTable* table, const NameInfo* info) {
    if (!table->remembered.count) return nullptr;
    void* item = FindIndexedName(&table->remembered, info->name, strlen(info->name));
    RememberedMacro* r = static_cast<RememberedMacro*>(item);
    return r && r->generation == info->generation ? r : nullptr;
}

static const char* Remember(const MacroTable* table, const NameInfo* info, const char* text) {
    // Lookups go through a const table but still fill its cache, hence the cast; an existing slot
    // for the name is overwritten rather than added again.
    NameIndex* memo = &const_cast<MacroTable*>(table)->remembered;
    void* item = FindIndexedName(memo, info->name, strlen(info->name));
    RememberedMacro* r = static_cast<RememberedMacro*>(item);
    if (!r) {
        r = static_cast<RememberedMacro*>(CheckedAlloc(sizeof(RememberedMacro)));
        AddIndexedName(memo, info->name, r);
    }
    *r = {text, info->generation};
    return text;
}

// Every word the tokenizer reads comes here; most name no macro at all.
const char* FindMacroN(const MacroTable* table, const char* name, size_t nameLength) {
    // Words that no table defines leave here without touching any table. Otherwise each level is
    // tried from this table upward: first a real entry, then that level's remembered answer.
    // Anything found above this table is copied into this table's cache. For example, with PI
    // defined in root R and child C: the first lookup misses in C, finds PI in R and remembers it
    // in C. The next lookup returns C's remembered text at the first level, until R redefines PI
    // and its generation moves.
    const NameInfo* info = FindNameInfo(name, nameLength);
    if (!info || !info->macros || !table) return nullptr;
    for (const MacroTable* t = table; t; t = t->parent) {
        if (t->count)
            if (const MacroEntry* entry = FindInTable(t, name, nameLength))
                return t == table || !table->parent ? entry->text : Remember(table, info, entry->text);
        if (const RememberedMacro* r = Remembered(t, info))
            return t == table ? r->text : Remember(table, info, r->text);
    }
    // A miss through the whole chain is remembered as null too, so the next miss stops at this
    // table.
    return table->parent ? Remember(table, info, nullptr) : nullptr;
}

const char* FindMacro(const MacroTable* table, const char* name) {
    return FindMacroN(table, name, strlen(name));
}
