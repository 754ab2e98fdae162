// Name index: open addressing with linear probing, grown at half full.
// Names are never removed one by one, so no deletion markers are needed.
#include "values/nameindex.h"
#include "values/process_state.h"
#include <cstdlib>
#include <cstring>
#include "reports/errors.h"

namespace {

// Must be a power of two: SlotFor and Grow find a slot by masking the hash with capacity minus
// one, and doubling keeps it one.
constexpr uint32_t kFirstCapacity = 32;

// Only ASCII lowercase letters are folded, to uppercase. Every other byte, including those from
// 128 up, compares exactly.
unsigned char FoldCase(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// FNV-1a over the case-folded bytes.
uint32_t HashName(const char* name, size_t length) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < length; i++) {
        h ^= FoldCase(static_cast<unsigned char>(name[i]));
        h *= 16777619u;
    }
    return h;
}

// The stored name is terminated but the probe is not. A zero inside the loop rejects a shorter
// stored name and the last test rejects a longer one, so stored "ABC" matches "abc" with length 3
// but not with length 2.
bool SameName(const char* stored, const char* name, size_t length) {
    for (size_t i = 0; i < length; i++)
        if (stored[i] == 0 || FoldCase(stored[i]) != FoldCase(name[i])) return false;
    return stored[length] == 0;
}

// Returns the matching slot or the first free one. The loop has no other exit, so it relies on
// Grow keeping the table at most half full.
NameSlot* SlotFor(NameSlot* slots, uint32_t capacity, uint32_t hash, const char* name,
                  size_t length) {
    uint32_t mask = capacity - 1;
    for (uint32_t i = hash & mask;; i = (i + 1) & mask) {
        NameSlot* s = &slots[i];
        if (!s->name || (s->hash == hash && SameName(s->name, name, length))) return s;
    }
}

// Reinserts without comparing names, since stored names are already distinct. Only the slot array
// is freed; the borrowed names stay where they are.
void Grow(NameIndex* index) {
    uint32_t capacity = index->capacity ? index->capacity * 2 : kFirstCapacity;
    NameSlot* slots = static_cast<NameSlot*>(CheckedCalloc(capacity, sizeof(NameSlot)));
    for (uint32_t i = 0; i < index->capacity; i++) {
        const NameSlot& old = index->slots[i];
        if (!old.name) continue;
        uint32_t mask = capacity - 1;
        uint32_t j = old.hash & mask;
        while (slots[j].name) j = (j + 1) & mask;
        slots[j] = old;
    }
    free(index->slots);
    index->slots = slots;
    index->capacity = capacity;
}

}  // namespace

void InitNameIndex(NameIndex* index) {
    index->slots = nullptr;
    index->capacity = 0;
    index->count = 0;
}

void FreeNameIndex(NameIndex* index) {
    free(index->slots);
    InitNameIndex(index);
}

void* FindIndexedName(const NameIndex* index, const char* name, size_t length) {
    // Before the first add, slots is null and capacity is 0, so probing would read through a null
    // array.
    if (index->count == 0) return nullptr;
    NameSlot* s = SlotFor(index->slots, index->capacity, HashName(name, length), name, length);
    return s->name ? s->item : nullptr;
}

void AddIndexedName(NameIndex* index, const char* name, void* item) {
    // Grows before inserting. With 32 slots the 16th name still fits (2 × 16 = 32), and the 17th
    // doubles the table to 64.
    if (2 * (index->count + 1) > index->capacity) Grow(index);
    size_t length = strlen(name);
    uint32_t hash = HashName(name, length);
    NameSlot* s = SlotFor(index->slots, index->capacity, hash, name, length);
    // A duplicate keeps the first item and does not raise count.
    if (s->name) return;
    s->name = name;
    s->item = item;
    s->hash = hash;
    index->count++;
}

NameInfo* FindNameInfo(const char* name, size_t length) {
    return static_cast<NameInfo*>(FindIndexedName(&KnownNames, name, length));
}

// Unknown names get a zeroed record, so counts and generation start at 0. The name is copied with
// a terminator because the input need not have one, and that copy is the string the index borrows.
NameInfo* RecordName(const char* name, size_t length) {
    if (NameInfo* known = FindNameInfo(name, length)) return known;
    NameInfo* info = static_cast<NameInfo*>(CheckedCalloc(1, sizeof(NameInfo)));
    info->name = static_cast<char*>(CheckedAlloc(length + 1));
    memcpy(info->name, name, length);
    info->name[length] = 0;
    AddIndexedName(&KnownNames, info->name, info);
    return info;
}
