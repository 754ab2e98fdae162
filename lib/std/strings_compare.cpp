// Comparison built-ins of the string table: strcmp and strncmp, their
// case-insensitive forms, memcmp and memicmp.
#include <cstdint>
#include "lib/core/library.h"
#include "lib/std/strings.h"

static int Fold(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// The C comparison of two texts over at most `limit` bytes; bytes past a
// view's text read as its terminating zero.
static int32_t CompareTexts(ByteView a, ByteView b, uint32_t limit, bool ignoreCase) {
    uint32_t la = TextLength(a), lb = TextLength(b);
    for (uint32_t i = 0; i < limit; i++) {
        int ca = i < la ? a.data[i] : 0;
        int cb = i < lb ? b.data[i] : 0;
        if (ignoreCase) {
            ca = Fold(ca);
            cb = Fold(cb);
        }
        if (ca != cb) return ca - cb;
        if (ca == 0) return 0;
    }
    return 0;
}

// Both arguments as characters, then both marked as text; the optional third
// is the count, taken as C takes a size (a negative one sets no limit).
static void CompareStrings(Interpreter* frame, bool ignoreCase) {
    VarRef* a = GetArg(frame, 0, CHECK_BYTES);
    if (a == nullptr) return;
    VarRef* b = GetArg(frame, 1, CHECK_BYTES);
    if (b == nullptr) return;
    uint32_t limit = UINT32_MAX;
    if (ArgCount(frame) == 3) {
        VarRef* n = GetArg(frame, 2, CHECK_NUMERIC);
        if (n == nullptr) return;
        limit = (uint32_t)GetLong(n);
    }
    MakeString(a->block);
    MakeString(b->block);
    ReturnLong(frame, CompareTexts(BytesFrom(a), BytesFrom(b), limit, ignoreCase));
}

void LibStrcmp(Interpreter* frame) { CompareStrings(frame, false); }
void LibStricmp(Interpreter* frame) { CompareStrings(frame, true); }

static int32_t Sign(int d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

static int32_t CompareBytes(const uint8_t* a, const uint8_t* b, uint32_t n, bool ignoreCase) {
    for (uint32_t i = 0; i < n; i++) {
        int ca = ignoreCase ? Fold(a[i]) : a[i];
        int cb = ignoreCase ? Fold(b[i]) : b[i];
        if (ca != cb) return Sign(ca - cb);
    }
    return 0;
}

// Each array's size runs from its reference to its end. A count beyond the
// shorter array compares one more byte: the longer array's next byte against
// a zero standing for the shorter one.
static void CompareMemory(Interpreter* frame, bool ignoreCase) {
    VarRef* a = GetArg(frame, 0, CHECK_BYTES);
    if (a == nullptr) return;
    VarRef* b = GetArg(frame, 1, CHECK_BYTES);
    if (b == nullptr) return;
    ByteView va = BytesFrom(a), vb = BytesFrom(b);
    uint32_t shorter = va.size < vb.size ? va.size : vb.size;
    uint32_t requested = shorter;
    if (ArgCount(frame) == 3) {
        VarRef* n = GetArg(frame, 2, CHECK_NUMERIC);
        if (n == nullptr) return;
        requested = (uint32_t)GetLong(n);
        if (requested < shorter) shorter = requested;
    }
    int32_t result = CompareBytes(va.data, vb.data, shorter, ignoreCase);
    if (result == 0 && requested != shorter && va.size != vb.size) {
        int ca = va.size > shorter ? va.data[shorter] : 0;
        int cb = vb.size > shorter ? vb.data[shorter] : 0;
        if (ignoreCase) {
            ca = Fold(ca);
            cb = Fold(cb);
        }
        result = Sign(ca - cb);
    }
    ReturnLong(frame, result);
}

void LibMemcmp(Interpreter* frame) { CompareMemory(frame, false); }
void LibMemicmp(Interpreter* frame) { CompareMemory(frame, true); }
