// Copying built-ins of the string table: strcpy, strncpy, strcat, strncat,
// memcpy, memmove and memset. Destinations grow to take what is written and
// are never shortened; the result is the destination itself.
#include <cstdlib>
#include <cstring>
#include "reports/errors.h"
#include "lib/core/library.h"
#include "lib/std/strings.h"

static void WriteFill(VarRef* dst, uint8_t value, int32_t k, int32_t n) {
    if (n <= 0) return;
    uint8_t* fill = static_cast<uint8_t*>(CheckedAlloc((size_t)n));
    memset(fill, value, (size_t)n);
    PutData(dst, fill, k, n);
    free(fill);
}

// The optional count argument read as an integer; false after an error.
static bool CountArg(Interpreter* frame, uint32_t index, int32_t* n) {
    VarRef* count = GetArg(frame, index, CHECK_NUMERIC);
    if (count == nullptr) return false;
    *n = GetLong(count);
    return true;
}

// strcpy produces the text and its zero (m = length + 1); strncpy exactly m
// = n bytes: at most n - 1 characters, then zeros up to offset n - 1.
void LibStrcpy(Interpreter* frame) {
    VarRef* src = GetArg(frame, 1, CHECK_TEXT);
    if (src == nullptr) return;
    int32_t m = 0;
    bool counted = ArgCount(frame) == 3;
    if (counted && !CountArg(frame, 2, &m)) return;
    VarRef* dst = GetArgRaw(frame, 0);
    if (dst == nullptr || !PrepareDestination(frame, dst)) return;
    MakeString(dst->block);
    ByteView text = BytesFrom(src);
    int32_t length = (int32_t)TextLength(text);
    if (!counted) m = length + 1;
    if (m > 0) {
        int32_t copied = length < m - 1 ? length : m - 1;
        WriteBytes(dst, text.data, 0, copied);
        WriteFill(dst, 0, copied, m - copied);
    }
    ReturnVar(frame, dst, RESULT_COPIED);
}

// Appends the text of `src`, at most `limit` bytes, at offset *k of dst.
static bool Append(Interpreter* frame, VarRef* dst, uint32_t index, uint32_t limit, int32_t* k) {
    VarRef* src = GetArg(frame, index, CHECK_TEXT);
    if (src == nullptr) return false;
    ByteView text = BytesFrom(src);
    uint32_t length = TextLength(text);
    if (length > limit) length = limit;
    WriteBytes(dst, text.data, *k, (int32_t)length);
    *k += (int32_t)length;
    PutByte(dst, 0, *k);
    return true;
}

void LibStrcat(Interpreter* frame) {
    VarRef* dst = GetArg(frame, 0, CHECK_TEXT);
    if (dst == nullptr) return;
    int32_t k = (int32_t)TextLength(BytesFrom(dst));
    for (uint32_t i = 1; i < ArgCount(frame); i++) {
        if (!Append(frame, dst, i, UINT32_MAX, &k)) return;
    }
    ReturnVar(frame, dst, RESULT_COPIED);
}

// The count is compared as C compares a size: a negative one sets no limit.
void LibStrncat(Interpreter* frame) {
    VarRef* dst = GetArg(frame, 0, CHECK_TEXT);
    if (dst == nullptr) return;
    int32_t n;
    if (!CountArg(frame, 2, &n)) return;
    int32_t k = (int32_t)TextLength(BytesFrom(dst));
    if (!Append(frame, dst, 1, (uint32_t)n, &k)) return;
    ReturnVar(frame, dst, RESULT_COPIED);
}

// A count beyond the source's end copies only what the source holds.
void LibMemcpy(Interpreter* frame) {
    VarRef* src = GetArg(frame, 1, CHECK_BYTES);
    if (src == nullptr) return;
    int32_t n = 0;
    bool counted = ArgCount(frame) == 3;
    if (counted && !CountArg(frame, 2, &n)) return;
    VarRef* dst = GetArgRaw(frame, 0);
    if (dst == nullptr || !PrepareDestination(frame, dst)) return;
    ByteView bytes = BytesFrom(src);
    uint32_t count = bytes.size;
    if (counted) count = n < 0 ? 0 : ((uint32_t)n < count ? (uint32_t)n : count);
    WriteBytes(dst, bytes.data, 0, (int32_t)count);
    ReturnVar(frame, dst, RESULT_COPIED);
}

void LibMemset(Interpreter* frame) {
    VarRef* c = GetArg(frame, 1, CHECK_NUMERIC);
    if (c == nullptr) return;
    int32_t n = 0;
    bool counted = ArgCount(frame) == 3;
    if (counted && !CountArg(frame, 2, &n)) return;
    VarRef* buf = GetArgRaw(frame, 0);
    if (buf == nullptr || !PrepareDestination(frame, buf)) return;
    if (!counted) n = (int32_t)BytesFrom(buf).size;
    if (n > 0) {
        PutByte(buf, 0, n - 1);
        WriteFill(buf, GetByte(c), 0, n);
    }
    ReturnVar(frame, buf, RESULT_COPIED);
}
