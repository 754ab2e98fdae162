// Literals of the tokenizer: numbers and quoted text become constant
// values, and adjacent byte literals join into one.
#include <cstdlib>
#include <cstring>
#include "reports/instance.h"
#include "reports/errors.h"
#include "frontend/tokenizer_internal.h"
#include "values/conversions.h"
#include "values/datablock.h"

namespace tokenizer {

namespace {

// --- literals -----------------------------------------------------------------

void MarkLiteral(VarRef* ref) {
    if (ref->block->isText) ref->literal = 1;
}

// The bytes of a byte literal: one for a scalar, every element otherwise.
void CollectBytes(const VarRef* ref, char** bytes, size_t* length, size_t* capacity) {
    size_t count = 1;
    const uint8_t* data;
    uint8_t scalar;
    if (ref->block->dims == 0) {
        scalar = GetByte(ref);
        data = &scalar;
    } else {
        count = size_t(GetSpan(ref, nullptr) + 1);
        data = static_cast<const uint8_t*>(GetElementPtr(ref, 0));
        if (!data) count = 0;
    }
    if (*length + count > *capacity) {
        *capacity = (*length + count) * 2;
        *bytes = static_cast<char*>(CheckedRealloc(*bytes, *capacity));
    }
    if (count) memcpy(*bytes + *length, data, count);
    *length += count;
}

// Appends a literal to the byte value before it. A character constant counts
// as one element, so "ab" 'c' is "abc" and 'a' 'b' is the array {'a','b'}.
void JoinLiteral(Token* previous, VarRef* added) {
    VarRef* old = previous->operand.ref;
    bool wasText = old->block->isText;
    bool text = wasText || added->block->isText;
    char* bytes = nullptr;
    size_t length = 0, capacity = 0;
    CollectBytes(old, &bytes, &length, &capacity);
    if (wasText && length > 0) --length;  // its terminating zero is overwritten
    CollectBytes(added, &bytes, &length, &capacity);
    VarRef* joined = AllocVarRef();
    NewVar(joined, KRO_BYTE, 1);
    PutData(joined, bytes, 0, int32_t(length));
    if (text) MakeString(joined->block);
    MarkLiteral(joined);
    free(bytes);
    FreeVar(old);
    FreeVar(added);
    previous->operand.ref = joined;
}

void WriteValue(Translation& tr, VarRef* value) {
    Token* p = Prev(tr.pending);
    if (p && p->code == TK_VALUE && Holders(p->operand.ref) == 0 &&
        p->operand.ref->block->type == KRO_BYTE && value->block->type == KRO_BYTE) {
        JoinLiteral(p, value);
        return;
    }
    MarkLiteral(value);
    Emit(tr, TK_VALUE)->operand.ref = value;
}

}  // namespace

// Returns the characters taken.
size_t Literal(Translation& tr, char* start) {
    char quote = *start;
    char* p = start + 1;
    while (*p && *p != quote) {
        if (*p == '\\' && quote != '`' && p[1]) ++p;
        ++p;
    }
    if (!*p) {
        ReportError(tr.interp, MSG_1105, quote, start);
        Fail(tr);
        return 0;
    }
    char saved = p[1];
    p[1] = 0;  // the literal ends at its quote whatever the parser would read on
    const char* end;
    VarRef* value = ParseQuoted(start, &end);
    p[1] = saved;
    if (value) WriteValue(tr, value);
    return size_t(p + 1 - start);
}

size_t Number(Translation& tr, char* start) {
    const char* end = start;
    VarRef* value = ParseNumber(start, &end);
    if (!value || end <= start) {
        if (value) FreeVar(value);
        return 0;
    }
    Emit(tr, TK_VALUE)->operand.ref = value;
    return size_t(end - start);
}


}  // namespace tokenizer
