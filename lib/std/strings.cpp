// The string table: its entries, the helpers every string built-in shares,
// and the simple whole-text built-ins (strlen, strlwr, strupr, strerror).
#include "lib/std/strings.h"
#include <cstring>
#include <cstdlib>
#include "lib/core/library.h"
#include "lib/std/tables.h"
#include "reports/errors.h"

// One Resolve for both the first byte and the span (GetElementPtr and
// GetSpan would each make it): every string built-in starts here.
ByteView BytesFrom(const VarRef* ref) {
    // Gives an empty view for a null reference, for elements not one byte wide, for a reference
    // with other than one dimension left, for a structure or an empty block, or for a position
    // outside the block. For example, minIndex 0, count 10 and offset 3 give data at byte 3 and
    // size 7.
    ByteView view{nullptr, 0};
    if (ref == nullptr || ref->block->elemSize != 1 || RemainingDims(ref) != 1) return view;
    Location at = Resolve(ref);
    const DataBlock* b = at.block;
    if (b->dims != 1 || b->type == KRO_STRUCT || b->count == 0) return view;
    int64_t first = int64_t(at.offset) - b->minIndex;
    if (first < 0 || first >= int64_t(b->count)) return view;
    view.data = static_cast<uint8_t*>(b->value.storage) + first;
    view.size = uint32_t(int64_t(b->count) - first);
    return view;
}

uint32_t TextLength(ByteView view) {
    if (view.data == nullptr) return 0;
    // The length stops at the first zero byte in the view. A view with no zero counts whole, so
    // the length never reaches past the block.
    const void* zero = memchr(view.data, 0, view.size);
    return zero ? (uint32_t)((const uint8_t*)zero - view.data) : view.size;
}

// The destination is reshaped in place into a one-dimensional byte array, and the answer is false
// when that fails.
bool PrepareDestination(Interpreter* frame, VarRef* dst) {
    return SetType(dst, frame, KRO_BYTE, 1) != 0;
}

// The source is copied first when it lies in the destination's storage,
// since growing may move that storage.
void WriteBytes(VarRef* dst, const void* source, int32_t k, int32_t n) {
    if (n <= 0) return;
    Location where = Resolve(dst);
    const uint8_t* from = static_cast<const uint8_t*>(source);
    const uint8_t* storage = static_cast<const uint8_t*>(where.block->value.storage);
    // A source inside the destination's own storage, as when a text is appended to itself, is
    // copied first so it stays readable if PutData grows and moves that storage. A count of 0 or
    // below writes nothing.
    if (where.block->dims >= 1 && storage != nullptr && from >= storage &&
        from < storage + where.block->count) {
        uint8_t* copy = static_cast<uint8_t*>(CheckedAlloc((size_t)n));
        memcpy(copy, from, (size_t)n);
        PutData(dst, copy, k, n);
        free(copy);
        return;
    }
    PutData(dst, from, k, n);
}

void ReturnReference(Interpreter* frame, const VarRef* base, int32_t offset) {
    // The answer is a new reference derived from base and shifted by offset, handed to the frame,
    // so it points into base's data instead of copying it.
    VarRef* ref = AllocVarRef();
    DeriveRef(ref, base, offset, 0);
    ReturnVar(frame, ref, RESULT_HANDED);
}

VarRef* NewText(const char* text, size_t length) {
    VarRef* ref = NewVar(KRO_BYTE, 1);
    MakeString(ref->block);
    // The copy adds the terminating zero and length + 1 bytes are stored, so the new text always
    // ends in a zero byte.
    char* copy = static_cast<char*>(CheckedAlloc(length + 1));
    memcpy(copy, text, length);
    copy[length] = 0;
    PutData(ref, copy, 0, (int32_t)length + 1);
    free(copy);
    return ref;
}

void ReturnText(Interpreter* frame, const char* text, size_t length) {
    ReturnVar(frame, NewText(text, length), RESULT_HANDED);
}

void LibStrlen(Interpreter* frame) {
    VarRef* s = GetArg(frame, 0, CHECK_TEXT);
    if (s == nullptr) return;
    ReturnLong(frame, (int32_t)TextLength(BytesFrom(s)));
}

static void ChangeCase(Interpreter* frame, char from, char to) {
    VarRef* s = GetArg(frame, 0, CHECK_TEXT);
    if (s == nullptr) return;
    ByteView view = BytesFrom(s);
    uint32_t length = TextLength(view);
    // Only the 26 codes starting at from are shifted, by to - from: for strlwr, 'Q' (81) becomes
    // 113, which is 'q'. The argument's own bytes change, and that same variable is the answer.
    for (uint32_t i = 0; i < length; i++) {
        if (view.data[i] >= from && view.data[i] < from + 26) view.data[i] += to - from;
    }
    ReturnVar(frame, s, RESULT_COPIED);
}

void LibStrlwr(Interpreter* frame) { ChangeCase(frame, 'A', 'a'); }
void LibStrupr(Interpreter* frame) { ChangeCase(frame, 'a', 'A'); }

void LibStrerror(Interpreter* frame) {
    VarRef* n = GetArg(frame, 0, CHECK_NUMERIC);
    if (n == nullptr) return;
    // strerror's text is copied at once, since its buffer may be overwritten by a later call.
    const char* text = strerror(GetLong(n));
    ReturnText(frame, text, strlen(text));
}

// --- the strtok state of an instance ----------------------------------------

void* StringsInit(Interpreter*, void*) {
    // The state starts zeroed, so no saved variable exists until strtok stores one.
    return CheckedCalloc(1, sizeof(StrtokState));
}

void StringsCleanup(Interpreter*, void* data) {
    StrtokState* state = static_cast<StrtokState*>(data);
    if (state == nullptr) return;
    // A null state is tolerated. The saved variable is freed before the state that holds it.
    if (state->saved != nullptr) FreeVar(state->saved);
    free(state);
}

// The list ends at the entry with a null name. memmove shares memcpy's handler, and strcmp and
// strncmp share a handler that can tell them apart only by the argument count, 2 against 3.
extern const LibFunction StringsTable[] = {
    {"memchr", LibMemchr, 2, 3},     {"memcmp", LibMemcmp, 2, 3},
    {"memcpy", LibMemcpy, 2, 3},     {"memicmp", LibMemicmp, 2, 3},
    {"memmove", LibMemcpy, 2, 3},    {"memset", LibMemset, 2, 3},
    {"strcat", LibStrcat, 2, ARGS_ANY, LendsFrom(1)}, {"strchr", LibStrchr, 2, 2},
    {"strcmp", LibStrcmp, 2, 2, Lends(0) | Lends(1)},     {"strcmpi", LibStricmp, 2, 2, Lends(0) | Lends(1)},
    {"strcpy", LibStrcpy, 2, 2, Lends(1)},     {"strcspn", LibStrcspn, 2, 2, Lends(0) | Lends(1)},
    {"strerror", LibStrerror, 1, 1}, {"stricmp", LibStricmp, 2, 2, Lends(0) | Lends(1)},
    {"strlen", LibStrlen, 1, 1, Lends(0)},     {"strlwr", LibStrlwr, 1, 1},
    {"strncat", LibStrncat, 3, 3, Lends(1)},   {"strncmp", LibStrcmp, 3, 3, Lends(0) | Lends(1)},
    {"strncmpi", LibStricmp, 3, 3, Lends(0) | Lends(1)},  {"strncpy", LibStrcpy, 3, 3, Lends(1)},
    {"strnicmp", LibStricmp, 3, 3, Lends(0) | Lends(1)},  {"strpbrk", LibStrpbrk, 2, 2, Lends(1)},
    {"strrchr", LibStrrchr, 2, 2},   {"strspn", LibStrspn, 2, 2, Lends(0) | Lends(1)},
    {"strstr", LibStrstr, 2, 2, Lends(1)},     {"strtok", LibStrtok, 2, 2, Lends(1)},
    {"strupr", LibStrupr, 1, 1},     {nullptr, nullptr, 0, 0}};
