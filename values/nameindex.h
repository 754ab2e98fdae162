// A hashed index from names, compared regardless of ASCII letter case, to the
// records that hold them: what keeps lookups in long variable lists and macro
// tables from walking every entry.
#pragma once
#include <cstddef>
#include <cstdint>

struct NameSlot {
    const char* name;  // borrowed from the record; null marks a free slot
    void* item;
    uint32_t hash;
};

// Starts empty and allocates nothing until the first name is added.
struct NameIndex {
    NameSlot* slots;
    uint32_t capacity;  // a power of two, or 0
    uint32_t count;
};

// Lists shorter than this are walked instead: a handful of comparisons beats
// hashing, and most lists (a frame's aliases, a nested program's globals)
// stay that small.
constexpr uint32_t kIndexedFrom = 8;

void InitNameIndex(NameIndex* index);
void FreeNameIndex(NameIndex* index);
// The first item added under the name (lists keep their first match); the
// name need not be terminated.
void* FindIndexedName(const NameIndex* index, const char* name, size_t length);
// Adds the name unless it is indexed already; the name must outlive the index.
void AddIndexedName(NameIndex* index, const char* name, void* item);

// What the whole process knows of one name, kept from its first use to the
// end: how many variable entries and macros of that name exist anywhere, and
// a generation that changes whenever a variable of the name comes or goes.
// Lookups through long chains of nested lists remember their answers
// against the generation, and names that exist nowhere cost one probe.
struct NameInfo {
    char* name;             // the first spelling seen
    uint32_t variables;     // an upper bound: never less than the true count
    uint32_t macros;
    uint32_t generation;
};

// Null when the name was never recorded.
NameInfo* FindNameInfo(const char* name, size_t length);
NameInfo* RecordName(const char* name, size_t length);
