// Values written as text that reads back as the same value: numbers, brace
// lists, bare text, and quoted bytes with escapes.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "reports/errors.h"
#include "values/conversions.h"
#include "values/datablock.h"

namespace {

// A growable buffer kept NUL-terminated after every addition. Reserve leaves room for the
// terminator and doubles the needed size, and Take hands the buffer to the caller to free.
struct TextBuilder {
    char* data = nullptr;
    size_t length = 0;
    size_t capacity = 0;

    void Reserve(size_t extra) {
        if (length + extra + 1 <= capacity) return;
        capacity = (length + extra + 1) * 2;
        data = static_cast<char*>(CheckedRealloc(data, capacity));
    }
    void Add(char c) {
        Reserve(1);
        data[length++] = c;
        data[length] = 0;
    }
    void Add(const char* s, size_t n) {
        Reserve(n);
        memcpy(data + length, s, n);
        length += n;
        data[length] = 0;
    }
    // "%f" of a large double runs to hundreds of digits.
    void AddFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
    char* Take() {
        // Reserve(0) allocates when nothing was added, so an empty result is "" rather than null.
        Reserve(0);
        data[length] = 0;
        return data;
    }
};

void TextBuilder::AddFormatted(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Measures first with no buffer, then restarts the argument list to write. A zero or failed
    // length adds nothing.
    int n = vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n <= 0) return;
    Reserve(size_t(n));
    va_start(args, format);
    vsnprintf(data + length, size_t(n) + 1, format, args);
    va_end(args);
    length += size_t(n);
}

void AddNumber(TextBuilder& text, int type, int32_t whole, double real) {
    // "%f" keeps six decimals, so 1.5 becomes "1.500000", whose point makes ParseNumber read it
    // back as a float.
    if (type == KRO_FLOAT) text.AddFormatted("%f", real);
    else text.AddFormatted("%d", whole);
}

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// One byte inside quotes; `next` is the following byte or -1.
void AddEscaped(TextBuilder& text, uint8_t c, int next) {
    static constexpr char kLetters[] = "abtnvfr";   // 7 to 13
    // Bytes 32 to 254 are literal except backslash and quote. Bytes 7 to 13 take the letter
    // escapes DecodeEscape undoes, and the others are written in octal.
    if (c >= 32 && c != '\\' && c != 255 && c != '\'') {
        text.Add(char(c));
        return;
    }
    text.Add('\\');
    if (c == '\\') text.Add('\\');
    else if (c >= 7 && c <= 13) text.Add(kLetters[c - 7]);
    else if (IsDigit(next)) text.AddFormatted("%03o", c);
    else text.AddFormatted("%o", c);
}

void AddQuotedBytes(TextBuilder& text, const uint8_t* bytes, size_t n) {
    text.Add('\'');
    for (size_t i = 0; i < n; i++) AddEscaped(text, bytes[i], i + 1 < n ? bytes[i + 1] : -1);
    text.Add('\'');
}

void EncodeArray(TextBuilder& text, VarRef* ref) {
    DataBlock* b = Resolve(ref).block;
    int32_t highest = GetSpan(ref, nullptr);
    // Only one-dimensional number or byte arrays are written; anything else adds nothing.
    if (b->dims != 1 || b->type < KRO_BYTE) return;
    if (b->type != KRO_BYTE) {
        text.Add('{');
        for (int32_t i = 0; i <= highest; i++) {
            if (i) text.Add(',');
            // Both readings are fetched, and AddNumber uses the one matching the element type,
            // giving text such as {1,2,3}.
            AddNumber(text, b->type, GetLongAt(ref, i), GetFloatAt(ref, i));
        }
        text.Add('}');
        return;
    }
    const char* chars = static_cast<const char*>(GetElementPtr(ref, 0));
    size_t n = chars && highest >= 0 ? size_t(highest) + 1 : 0;
    // Text is written bare up to its first NUL or the span's end; other byte arrays are quoted.
    if (b->isText) text.Add(chars ? chars : "", chars ? strnlen(chars, n) : 0);
    else AddQuotedBytes(text, reinterpret_cast<const uint8_t*>(chars), n);
}

}  // namespace

char* EncodeValueText(const VarRef* ref) {
    TextBuilder text;
    VarRef* r = const_cast<VarRef*>(ref);   // resolving may grow the span
    if (!IsScalarRef(r)) {
        if (IsNullOrZero(r)) text.Add("0", 1);
        else EncodeArray(text, r);
        return text.Take();
    }
    switch (r->block->type) {
    case KRO_INT: AddNumber(text, KRO_INT, GetLong(r), 0); break;
    case KRO_FLOAT: AddNumber(text, KRO_FLOAT, 0, GetFloat(r)); break;
    case KRO_BYTE: {
        uint8_t c = GetByte(r);
        AddQuotedBytes(text, &c, 1);
        break;
    }
    // Undefined or structure scalars give an empty string.
    default: break;
    }
    return text.Take();
}
