// Reading a scan's input one character at a time, and the floating field,
// which is read here so that it accepts what a 32-bit C library accepted:
// a sign, digits with an optional point, an optional exponent (no inf, nan
// or hexadecimal forms).
#include <cctype>
#include <climits>
#include <cstdlib>
#include "lib/std/format_internal.h"
#include "lib/std/scanf_internal.h"
#include "lib/std/stream_access.h"

int ScanGet(ScanSource* source) {
    if (source->stream) return ReadByte(source->stream);
    unsigned char c = static_cast<unsigned char>(source->text[source->offset]);
    if (!c) return EOF;
    source->offset++;
    return c;
}

void ScanUnget(ScanSource* source, int c) {
    if (c == EOF) return;
    if (source->stream)
        ungetc(c, source->stream);
    else
        source->offset--;
}

namespace {

// The field's characters so far, within the width.
struct Field {
    ScanSource* source;
    FormatBuffer text;
    int32_t limit;
    int32_t used;
    int c;   // the current character, EOF when none (end of input or width)

    void Accept() {
        char ch = static_cast<char>(c);
        AppendText(&text, &ch, 1);
        used++;
        c = used < limit ? ScanGet(source) : EOF;
    }
    bool AtDigit() const { return c != EOF && isdigit(c); }
    int32_t Digits() {
        int32_t n = 0;
        for (; AtDigit(); n++) Accept();
        return n;
    }
};

}  // namespace

int ScanFloatField(ScanSource* source, int32_t width, double* value) {
    int c = ScanGet(source);
    while (c != EOF && isspace(c)) c = ScanGet(source);
    if (c == EOF) return EOF;
    char local[64];   // most fields fit: no allocation
    Field f{source, {}, width > 0 ? width : INT32_MAX, 0, c};
    InitFormatBufferIn(&f.text, local, sizeof local);
    if (f.c == '+' || f.c == '-') f.Accept();
    int32_t digits = f.Digits();
    if (f.c == '.') {
        f.Accept();
        digits += f.Digits();
    }
    bool valid = digits > 0;
    if (valid && (f.c == 'e' || f.c == 'E')) {
        f.Accept();
        if (f.c == '+' || f.c == '-') f.Accept();
        valid = f.Digits() > 0;
    }
    ScanUnget(source, f.c);
    if (valid) *value = strtod(f.text.data, nullptr);
    FreeFormatBuffer(&f.text);
    return valid ? 1 : 0;
}
