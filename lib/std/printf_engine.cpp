// The printf walk: each conversion's argument is checked and converted to the
// C type its rewritten conversion needs (%d becomes %ld of a 32-bit value),
// then formatted by the C library into text sized by measuring it first.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include "reports/errors.h"
#include "lib/core/library.h"
#include "lib/std/format_internal.h"
#include "lib/std/printf_plain.h"

namespace {

enum ValueKind { VALUE_LONG, VALUE_UNSIGNED, VALUE_DOUBLE, VALUE_CHAR, VALUE_TEXT };

struct Conversion {
    int stars;           // values taken by '*' width and precision
    int starValues[2];
    ValueKind kind;
    long l;
    unsigned long u;
    double d;
    int c;
    const char* s;
};

// The characters of a conversion, tested without a search of a string
// (this runs for every character of every conversion).
bool IsFlag(char c) { return c == '+' || c == '-' || c == ' ' || c == '#'; }

bool IsFloatLetter(char c) {
    return c == 'e' || c == 'E' || c == 'f' || c == 'g' || c == 'G';
}

bool IsConversionLetter(char c) {
    switch (c) {
    case 'd': case 'i': case 'o': case 'u': case 'x': case 'X': case 'c': case 's': return true;
    default: return IsFloatLetter(c);
    }
}

template <typename T>
int CallC(char* buffer, size_t size, const char* spec, const Conversion& c, T value) {
    switch (c.stars) {
    case 0: return snprintf(buffer, size, spec, value);
    case 1: return snprintf(buffer, size, spec, c.starValues[0], value);
    default: return snprintf(buffer, size, spec, c.starValues[0], c.starValues[1], value);
    }
}

int Render(char* buffer, size_t size, const char* spec, const Conversion& c) {
    switch (c.kind) {
    case VALUE_LONG: return CallC(buffer, size, spec, c, c.l);
    case VALUE_UNSIGNED: return CallC(buffer, size, spec, c, c.u);
    case VALUE_DOUBLE: return CallC(buffer, size, spec, c, c.d);
    case VALUE_CHAR: return CallC(buffer, size, spec, c, c.c);
    default: return CallC(buffer, size, spec, c, c.s);
    }
}

// A plain %d, %i or %u (no flags, width or precision): the most common
// conversion by far, and simple enough to write without the C library.
bool EmitPlainInteger(FormatBuffer* out, const char* spec, const Conversion& c) {
    if (spec[1] != 'l' || spec[3] != 0) return false;
    uint64_t magnitude;
    bool negative = false;
    if (spec[2] == 'u') {
        magnitude = c.u;
    } else if (spec[2] == 'd' || spec[2] == 'i') {
        negative = c.l < 0;
        magnitude = negative ? 0 - static_cast<uint64_t>(c.l) : static_cast<uint64_t>(c.l);
    } else {
        return false;
    }
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (negative) *--p = '-';
    AppendText(out, p, static_cast<size_t>(end - p));
    return true;
}

// The plain conversions are written without the C library.
bool EmitPlain(FormatBuffer* out, const char* spec, const Conversion& c) {
    if (c.stars) return false;
    switch (c.kind) {
    case VALUE_LONG:
    case VALUE_UNSIGNED: return EmitPlainInteger(out, spec, c) || EmitPlainLong(out, spec, c.l, c.u);
    case VALUE_TEXT: return EmitPlainText(out, spec, c.s);
    case VALUE_DOUBLE: return EmitPlainFloat(out, spec, c.d);
    default: return false;
    }
}

// No width, precision or value can pass the end of the buffer: a text that
// does not fit the first try is measured and written again.
bool Emit(FormatBuffer* out, const char* spec, const Conversion& c) {
    if (EmitPlain(out, spec, c)) return true;
    char* at = ReserveText(out, 63);
    int n = Render(at, 64, spec, c);
    if (n < 0) {
        *at = 0;
        return false;
    }
    if (n > 63) {
        at = ReserveText(out, static_cast<size_t>(n));
        Render(at, static_cast<size_t>(n) + 1, spec, c);
    }
    out->length += static_cast<size_t>(n);
    return true;
}

// A '*' (taking a numeric argument) or a run of digits, copied into the conversion text.
bool ReadCount(ArgCursor* cursor, const char** p, char** w, Conversion* c) {
    if (**p == '*') {
        VarRef* ref = NextArgument(cursor, CHECK_NUMERIC);
        if (!ref) return false;
        c->starValues[c->stars++] = GetLong(ref);
        *(*w)++ = *(*p)++;
        return true;
    }
    while (isdigit(static_cast<unsigned char>(**p))) *(*w)++ = *(*p)++;
    return true;
}

// Fetches the value of conversion `letter` and adds its rewritten letter.
bool TakeValue(ArgCursor* cursor, char letter, char** w, Conversion* c) {
    bool isText = letter == 's';
    VarRef* ref = NextArgument(cursor, isText ? CHECK_TEXT : CHECK_NUMERIC);
    if (!ref) return false;
    if (isText) {
        c->kind = VALUE_TEXT;
        c->s = GetStringPtr(ref);
    } else if (IsFloatLetter(letter)) {
        c->kind = VALUE_DOUBLE;
        c->d = GetFloat(ref);
    } else if (letter == 'c') {
        c->kind = VALUE_CHAR;
        c->c = GetByte(ref);
    } else {
        // Integer conversions format the 32-bit value: %u of -1 is 4294967295.
        int32_t value = GetLong(ref);
        bool isSigned = letter == 'd' || letter == 'i';
        c->kind = isSigned ? VALUE_LONG : VALUE_UNSIGNED;
        c->l = value;
        c->u = static_cast<uint32_t>(value);
        *(*w)++ = 'l';
    }
    *(*w)++ = letter;
    **w = 0;
    return true;
}

// One conversion from its '%' on; `spec` has room for it rewritten.
bool OneConversion(ArgCursor* cursor, const char** at, char* spec, FormatBuffer* out,
                   bool* refused) {
    const char* p = *at;
    char* w = spec;
    *w++ = *p++;
    Conversion c{};
    while (IsFlag(*p)) *w++ = *p++;
    if (!ReadCount(cursor, &p, &w, &c)) return false;
    if (*p == '.') {
        *w++ = *p++;
        if (!ReadCount(cursor, &p, &w, &c)) return false;
    }
    char letter = *p;
    if (!IsConversionLetter(letter)) {
        RaiseLetterError(cursor->frame, MSG_5103, letter);
        return false;
    }
    if (!TakeValue(cursor, letter, &w, &c)) return false;
    if (!Emit(out, spec, c)) {
        *refused = true;
        return false;
    }
    *at = p + 1;
    return true;
}

}  // namespace

bool FormatWithCursor(ArgCursor* cursor, const char* format, FormatBuffer* out, bool* refused) {
    *refused = false;
    size_t start = out->length;
    char small[128];
    size_t need = 2 * strlen(format) + 2;
    char* spec = need <= sizeof small ? small : static_cast<char*>(CheckedAlloc(need));
    const char* p = format;
    bool ok = true;
    while (ok && *p) {
        const char* literal = p;
        while (*p && *p != '%') p++;
        AppendText(out, literal, static_cast<size_t>(p - literal));
        if (!*p) break;
        if (p[1] == '%') {
            AppendText(out, "%", 1);
            p += 2;
            continue;
        }
        ok = OneConversion(cursor, &p, spec, out, refused);
    }
    if (spec != small) free(spec);
    if (!ok) {
        out->length = start;
        if (out->data) out->data[start] = 0;
    }
    return ok;
}

bool FormatArguments(Interpreter* frame, uint32_t formatArg, uint32_t firstArg,
                     FormatBuffer* out) {
    VarRef* formatRef = GetArg(frame, formatArg, CHECK_TEXT);
    if (!formatRef) return false;
    // A copy, as checking later arguments may reshape arrays the format lies
    // in; a literal of the program is never reshaped.
    char* copy = formatRef->literal ? nullptr : CheckedStrdup(GetStringPtr(formatRef));
    const char* format = copy ? copy : GetStringPtr(formatRef);
    ArgCursor cursor{frame, firstArg, false, {}};
    bool refused = false;
    bool ok = FormatWithCursor(&cursor, format, out, &refused);
    free(copy);
    return ok;
}
