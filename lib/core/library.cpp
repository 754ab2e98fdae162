// Registration of a built-in table in an instance, inheritance by nested
// instances, lookup by name and the guarded call of a handler; the evaluator
// reaches these through the hooks installed with the table list.
#include "lib/core/library.h"
#include <cstdlib>
#include "reports/errors.h"
#include "frontend/functiontable.h"

namespace {

// ASCII-only, as every Kro name comparison.
bool SameName(const char* a, const char* b) {
    // Only A to Z are folded, by adding 32, so 'K' (75) matches 'k' (107) and other bytes must be
    // equal. The result is true only when both strings reach their terminating zero at the same
    // step; a shorter string meets a nonzero byte and gives false.
    for (;; a++, b++) {
        unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y) return false;
        if (x == 0) return true;
    }
}

}  // namespace

void RegisterLibrary(Interpreter* frame, const LibFunction* table, LibInit init,
                     LibCleanup cleanup) {
    // The entry goes at the head of the list, so a table registered later is searched before
    // earlier ones by FindLibraryFunction.
    LibraryEntry* entry = static_cast<LibraryEntry*>(CheckedCalloc(1, sizeof(LibraryEntry)));
    entry->table = table;
    entry->init = init;
    entry->cleanup = cleanup;
    entry->next = frame->libraries;
    frame->libraries = entry;
    // init runs after the entry is linked and receives null as inherited data, because a
    // registration made here has no parent entry.
    entry->data = init ? init(frame, nullptr) : nullptr;
}

void InheritLibraries(Interpreter* record, const Interpreter* parent) {
    record->libraries = nullptr;
    for (LibraryEntry* p = parent->libraries; p; p = p->next) {
        LibraryEntry* entry = static_cast<LibraryEntry*>(CheckedCalloc(1, sizeof(LibraryEntry)));
        entry->table = p->table;
        entry->init = p->init;
        entry->cleanup = p->cleanup;
        // Walking the parent newest first and pushing each copy at the head reverses the order: a
        // parent list A, B, C gives the child C, B, A. Each init still runs in the parent's order
        // and gets that parent entry's data.
        entry->next = record->libraries;
        record->libraries = entry;
        entry->data = p->init ? p->init(record, p->data) : nullptr;
    }
}

void FreeLibraries(Interpreter* record) {
    LibraryEntry* entry = record->libraries;
    // The list is detached before any cleanup runs, so a lookup made from inside a cleanup finds
    // no tables.
    record->libraries = nullptr;
    while (entry) {
        LibraryEntry* next = entry->next;
        if (entry->cleanup) entry->cleanup(record, entry->data);
        free(entry);
        entry = next;
    }
}

const LibFunction* FindLibraryFunction(const Interpreter* frame, const char* name,
                                       LibraryEntry** owner) {
    // The first match wins, searching newest table first, so a name in a later table hides the
    // same name in an earlier one. Each inner walk stops at the entry whose name is null.
    for (LibraryEntry* entry = frame->libraries; entry; entry = entry->next) {
        for (const LibFunction* f = entry->table; f->name; f++) {
            if (SameName(f->name, name)) {
                if (owner) *owner = entry;
                return f;
            }
        }
    }
    if (owner) *owner = nullptr;
    return nullptr;
}

FunctionRecord* NewBuiltinRecord(const Interpreter* frame, const char* name) {
    LibraryEntry* owner = nullptr;
    const LibFunction* entry = FindLibraryFunction(frame, name, &owner);
    if (!entry) return nullptr;
    // The record keeps the owning table's data; a table registered without init gives null here.
    FunctionRecord* record = NewBuiltinFunction(entry->name, entry, owner ? owner->data : nullptr);
    // The lends bits go with the record, so the evaluator can pass text literals to those
    // arguments without copying them.
    record->lends = entry->lends;
    return record;
}

void CallLibraryFunction(Interpreter* frame, const LibFunction* entry, void* libraryData) {
    uint32_t count = frame->argCount;
    // The cast of max happens only after ARGS_ANY (-1) is ruled out. With min 1 and max 2, a count
    // of 3 is too many and a count of 0 too few; either raises 5001 and the handler never runs.
    bool tooMany = entry->max != ARGS_ANY && count > static_cast<uint32_t>(entry->max);
    if (count < static_cast<uint32_t>(entry->min) || tooMany) {
        RuntimeError(frame, MSG_5001, static_cast<int>(count), entry->name);
        return;
    }
    // The data is set before the handler runs, so LibraryData(frame) gives the data of the table
    // that owns this entry.
    frame->libraryData = libraryData;
    entry->handler(frame);
}
