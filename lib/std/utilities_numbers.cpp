// Number parsing built-ins of the utilities table: atoi, atol, atof, strtol
// and strtod, with end positions given back as references into the text.
#include <cstdlib>
#include <cstring>
#include "reports/errors.h"
#include "lib/core/library.h"
#include "lib/std/strings.h"
#include "lib/std/utilities.h"
#include "values/conversions.h"

static bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int32_t ParseLong32(const char* text) {
    while (IsCSpace(*text)) text++;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') text++;
    int64_t value = 0;
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    for (; IsDigit(*text); text++) {
        value = value * 10 + (*text - '0');
        if (value > limit) value = limit;   // saturates, and stays bounded
    }
    return (int32_t)(negative ? -value : value);
}

static const char* SkipDigits(const char* p) {
    while (IsDigit(*p)) p++;
    return p;
}

double ParseDouble32(const char* text, uint32_t* used) {
    const char* start = text;
    while (IsCSpace(*text)) text++;
    const char* p = text;
    if (*p == '-' || *p == '+') p++;
    const char* digits = p;
    p = SkipDigits(p);
    size_t count = (size_t)(p - digits);
    if (*p == '.') {
        const char* fraction = p + 1;
        p = SkipDigits(fraction);
        count += (size_t)(p - fraction);
    }
    if (count == 0) {
        *used = 0;
        return 0.0;
    }
    if (*p == 'e' || *p == 'E') {
        const char* e = p + 1;
        if (*e == '-' || *e == '+') e++;
        if (IsDigit(*e)) p = SkipDigits(e);
    }
    // Only the accepted characters reach strtod, which would read more.
    size_t length = (size_t)(p - text);
    char* number = static_cast<char*>(CheckedAlloc(length + 1));
    memcpy(number, text, length);
    number[length] = 0;
    double value = strtod(number, nullptr);
    free(number);
    *used = (uint32_t)(p - start);
    return value;
}

// The end argument receives a reference into s (a NULL passed there is a
// copy made for the call, so assigning to it is harmless).
static bool GiveEnd(Interpreter* frame, VarRef* s, uint32_t used) {
    VarRef* end = GetArgRaw(frame, 1);
    if (end == nullptr) return false;
    VarRef* at = AllocVarRef();
    DeriveRef(at, s, (int32_t)used, 0);
    MakeString(at->block);
    bool ok = Assign(end, frame, at) != 0;
    FreeVar(at);
    return ok;
}

void LibAtoi(Interpreter* frame) {
    VarRef* s = GetArg(frame, 0, CHECK_TEXT);
    if (s != nullptr) ReturnLong(frame, ParseLong32(TextOf(BytesFrom(s))));
}

void LibAtof(Interpreter* frame) {
    VarRef* s = GetArg(frame, 0, CHECK_TEXT);
    if (s == nullptr) return;
    uint32_t used;
    ReturnFloat(frame, ParseDouble32(TextOf(BytesFrom(s)), &used));
}

void LibStrtod(Interpreter* frame) {
    VarRef* s = GetArg(frame, 0, CHECK_TEXT);
    if (s == nullptr) return;
    uint32_t used;
    double value = ParseDouble32(TextOf(BytesFrom(s)), &used);
    if (ArgCount(frame) == 2 && !GiveEnd(frame, s, used)) return;
    ReturnFloat(frame, value);
}

// A base outside 2 to 36 (other than 0) converts nothing, as C does.
void LibStrtol(Interpreter* frame) {
    VarRef* s = GetArg(frame, 0, CHECK_TEXT);
    if (s == nullptr) return;
    int32_t base = 0;
    if (ArgCount(frame) == 3) {
        VarRef* b = GetArg(frame, 2, CHECK_NUMERIC);
        if (b == nullptr) return;
        base = GetLong(b);
    }
    const char* text = TextOf(BytesFrom(s));
    uint32_t value = 0;
    uint32_t used = 0;
    if (base == 0 || (base >= 2 && base <= 36)) {
        const char* end = text;
        value = ParseUnsigned(text, &end, base);
        used = (uint32_t)(end - text);
    }
    if (ArgCount(frame) >= 2 && !GiveEnd(frame, s, used)) return;
    ReturnLong(frame, (int32_t)value);
}
