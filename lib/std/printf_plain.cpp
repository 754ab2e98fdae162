// The plain conversions of the printf walk written here: a decimal integer,
// a text, and a fixed float of at most three decimals, which a long double
// holds exactly once scaled, so rounding it to an integer rounds as the C
// library rounds the exact decimal expansion.
#include "lib/std/printf_plain.h"
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include "lib/std/format.h"
#include "lib/std/format_internal.h"

namespace {

struct Plain {
    bool left;        // '-'
    bool zeros;       // '0'
    long width;
    long precision;   // -1: none
    char letter;
    bool isLong;      // an 'l' before the letter
};

// The flags, width and precision of a spec; false for '+', ' ', '#' and '*'.
bool ParsePlain(const char* spec, Plain* p) {
    const char* s = spec + 1;
    *p = Plain{false, false, 0, -1, 0, false};
    for (;; s++) {
        if (*s == '-') p->left = true;
        else if (*s == '0') p->zeros = true;
        else break;
    }
    for (; *s >= '0' && *s <= '9'; s++) {
        if (p->width > 100000) return false;
        p->width = p->width * 10 + (*s - '0');
    }
    if (*s == '.') {
        p->precision = 0;
        for (s++; *s >= '0' && *s <= '9'; s++) {
            if (p->precision > 100000) return false;
            p->precision = p->precision * 10 + (*s - '0');
        }
    }
    if (*s == 'l') {
        p->isLong = true;
        s++;
    }
    p->letter = *s;
    return p->letter && s[1] == 0;
}

// The body padded to the width: spaces before (or after, with '-'), or
// zeros after the sign with '0'.
void EmitPadded(FormatBuffer* out, const Plain& p, const char* body, size_t length,
                bool zerosAllowed) {
    size_t width = static_cast<size_t>(p.width);
    if (width <= length) {
        AppendText(out, body, length);
        return;
    }
    size_t pad = width - length;
    char* at = ReserveText(out, length + pad);
    if (p.left) {
        memcpy(at, body, length);
        memset(at + length, ' ', pad);
    } else if (p.zeros && zerosAllowed) {
        size_t sign = length && body[0] == '-' ? 1 : 0;
        memcpy(at, body, sign);
        memset(at + sign, '0', pad);
        memcpy(at + sign + pad, body + sign, length - sign);
    } else {
        memset(at, ' ', pad);
        memcpy(at + pad, body, length);
    }
    out->length += length + pad;
    out->data[out->length] = 0;
}

// Decimal digits of `magnitude` ending at `end`; the first digit's place.
char* Digits(uint64_t magnitude, char* end) {
    // Kro's integers take the cheaper 32-bit division.
    if (magnitude <= UINT32_MAX) {
        uint32_t small = static_cast<uint32_t>(magnitude);
        do {
            *--end = static_cast<char>('0' + small % 10);
            small /= 10;
        } while (small);
        return end;
    }
    do {
        *--end = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    return end;
}

}  // namespace

bool EmitPlainLong(FormatBuffer* out, const char* spec, long value, unsigned long unsignedValue) {
    Plain p;
    if (!ParsePlain(spec, &p) || !p.isLong || p.precision >= 0) return false;
    bool isSigned = p.letter == 'd' || p.letter == 'i';
    if (!isSigned && p.letter != 'u') return false;
    bool negative = isSigned && value < 0;
    uint64_t magnitude = !isSigned ? unsignedValue
                       : negative  ? 0 - static_cast<uint64_t>(value)
                                   : static_cast<uint64_t>(value);
    char digits[24];
    char* end = digits + sizeof digits;
    char* first = Digits(magnitude, end);
    if (negative) *--first = '-';
    EmitPadded(out, p, first, static_cast<size_t>(end - first), true);
    return true;
}

bool EmitPlainText(FormatBuffer* out, const char* spec, const char* text) {
    Plain p;
    if (!ParsePlain(spec, &p) || p.isLong || p.letter != 's' || p.zeros) return false;
    size_t length = p.precision >= 0 ? strnlen(text, static_cast<size_t>(p.precision))
                                     : strlen(text);
    EmitPadded(out, p, text, length, false);
    return true;
}

bool EmitPlainFloat(FormatBuffer* out, const char* spec, double value) {
    Plain p;
    if (!ParsePlain(spec, &p) || p.isLong || p.letter != 'f') return false;
    if (p.precision < 0 || p.precision > 3) return false;
    // Scaled by at most 1000 the 53 bits of a double take at most 63 of a
    // long double's 64: exact, and an integer below 2^63 once rounded.
    if (!std::isfinite(value) || std::fabs(value) >= 1e15) return false;
    if (fegetround() != FE_TONEAREST) return false;
    static const uint64_t kScale[] = {1, 10, 100, 1000};
    uint64_t scale = kScale[p.precision];
    long double scaled = static_cast<long double>(std::fabs(value)) * scale;
    uint64_t rounded = static_cast<uint64_t>(nearbyintl(scaled));
    char text[48];
    char* end = text + sizeof text;
    char* first = end;
    if (p.precision > 0) {
        uint64_t fraction = rounded % scale;
        for (long i = 0; i < p.precision; i++) {
            *--first = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        *--first = '.';
    }
    first = Digits(rounded / scale, first);
    if (std::signbit(value)) *--first = '-';
    EmitPadded(out, p, first, static_cast<size_t>(end - first), true);
    return true;
}
