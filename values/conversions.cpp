// Numeric conversions between element types, and number parsing with the
// results a 32-bit C library gave (32-bit saturation, decimal-only floats).
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include "reports/errors.h"
#include "values/conversions.h"
#include "values/datablock.h"

// Only values strictly between -2147483649 and 2147483648 convert. So -2147483648.9 truncates to
// -2147483648, 2147483647.9 truncates to 2147483647, and 2147483648.0 fails the test.
int32_t DoubleToLong(double value) {
    // The comparison is false for a NaN, so it lands on the fixed result.
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
    return int32_t(value);
}

namespace {

double LoadDouble(const void* p) {
    double v;
    memcpy(&v, p, sizeof v);
    return v;
}

int32_t LoadLong(const void* p) {
    int32_t v;
    memcpy(&v, p, sizeof v);
    return v;
}

// The source value as a 32-bit integer (bytes zero-extended).
int32_t SourceAsLong(const void* source, int sourceType) {
    switch (sourceType) {
    case KRO_BYTE: return *static_cast<const uint8_t*>(source);
    case KRO_INT: return LoadLong(source);
    // Floats truncate through DoubleToLong, so 3.9 gives 3 and 1e10 gives -2147483648.
    default: return DoubleToLong(LoadDouble(source));
    }
}

bool IsNumericType(int type) { return type >= KRO_BYTE && type <= KRO_FLOAT; }

// The C library's white space: space and codes 9 to 13, which adds vertical tab and form feed to
// IsBlank's set.
bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    // 99 is at least any accepted base, so a non-digit always ends the digit loop.
    return 99;
}

// strtoul of a C library whose unsigned long has 32 bits: too large a
// magnitude gives 4294967295, a minus sign negates modulo 2^32.
uint32_t CStrToUL32(const char* text, const char** end, int base) {
    const char* p = text;
    while (IsCSpace(*p)) p++;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // An invalid base reads nothing, even after white space and a sign were skipped: end is put
    // back at the start.
    if (base < 0 || base == 1 || base > 36) {
        if (end) *end = text;
        return 0;
    }
    // The 0x prefix is taken only when a hex digit follows. With base 0, "0x" alone reads as the
    // octal number 0 and ends at the x.
    if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
        DigitValue(p[2]) < 16) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        base = p[0] == '0' ? 8 : 10;
    }
    const char* digits = p;
    uint64_t value = 0;
    bool overflow = false;
    // The value is clamped after every digit, so the 64-bit product never overflows. Digits after
    // an overflow are still consumed.
    for (int d; (d = DigitValue(*p)) < base; p++) {
        value = value * base + d;
        if (value > UINT32_MAX) {
            overflow = true;
            value = UINT32_MAX;
        }
    }
    if (p == digits) {
        if (end) *end = text;
        return 0;
    }
    if (end) *end = p;
    if (overflow) return UINT32_MAX;
    // Negation wraps, so "-1" gives 4294967295. An overflowing magnitude returns 4294967295 before
    // the sign is applied.
    return negative ? 0u - uint32_t(value) : uint32_t(value);
}

const char* SkipDigits(const char* p) {
    while (*p >= '0' && *p <= '9') p++;
    return p;
}

}  // namespace

void ConvertScalar(void* destination, int destinationType, const void* source, int sourceType) {
    if (!IsNumericType(destinationType) || !IsNumericType(sourceType)) return;
    if (destinationType == sourceType) {
        memcpy(destination, source, ElementSize[sourceType]);
        return;
    }
    switch (destinationType) {
    case KRO_BYTE:
        *static_cast<uint8_t*>(destination) = uint8_t(SourceAsLong(source, sourceType));
        break;
    case KRO_INT: {
        int32_t v = SourceAsLong(source, sourceType);
        memcpy(destination, &v, sizeof v);
        break;
    }
    default: {
        // A byte widens unsigned; any other source is read as a 32-bit integer.
        double v = sourceType == KRO_BYTE ? *static_cast<const uint8_t*>(source)
                                          : LoadLong(source);
        memcpy(destination, &v, sizeof v);
        break;
    }
    }
}

double ParseDouble(const char* text, const char** end) {
    const char* p = text;
    while (IsCSpace(*p)) p++;
    const char* start = p;
    if (*p == '+' || *p == '-') p++;
    const char* mantissa = p;
    p = SkipDigits(p);
    bool digits = p > mantissa;
    // A point counts when digits stand on either side of it, so ".5" and "5." parse but "." alone
    // does not.
    if (*p == '.') {
        const char* fraction = p + 1;
        const char* after = SkipDigits(fraction);
        if (digits || after > fraction) {
            digits = true;
            p = after;
        }
    }
    if (!digits) {
        if (end) *end = text;
        return 0.0;
    }
    // The exponent is taken only with at least one digit, so "1e" and "1e+" end at the e.
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-') q++;
        const char* exponent = SkipDigits(q);
        if (exponent > q) p = exponent;
    }
    if (end) *end = p;
    // strtod would also take hexadecimal and inf/nan: hand it only the
    // validated decimal text.
    size_t length = size_t(p - start);
    char local[64];
    char* copy = length < sizeof local ? local : static_cast<char*>(CheckedAlloc(length + 1));
    memcpy(copy, start, length);
    copy[length] = 0;
    // The copy stops at the validated end, so "1.5e3x" yields 1500 with end on the x.
    double value = strtod(copy, nullptr);
    if (copy != local) free(copy);
    return value;
}

uint32_t ParseDigits(const char* text, int radix, int maxDigits, uint32_t limit, int* used) {
    uint32_t value = 0;
    int n = 0;
    for (; n < maxDigits; n++) {
        unsigned char c = static_cast<unsigned char>(text[n]);
        // Lowercase becomes uppercase, after which c - 55 maps 'A' to 10 and 'Z' to 35. Characters
        // above 'Z' give 36 or more and fail the radix test.
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
        uint32_t digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c < 'A') break;
        else digit = c - 55u;
        if (digit >= uint32_t(radix)) break;
        uint32_t next = value * uint32_t(radix) + digit;
        // The failing digit is not counted. Octal "400" with limit 255 reaches 256 on its third
        // digit, so 0 is returned with two digits used. With limit UINT32_MAX the test never fires
        // and the value wraps.
        if (next > limit) {
            value = 0;
            break;
        }
        value = next;
    }
    if (used) *used = n;
    return value;
}

uint32_t ParseUnsigned(const char* text, const char** end, int base) {
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') p++;
    bool prefixed = (base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    // Decimal and octal, with a sign, go through CStrToUL32. Hexadecimal takes no sign, so base 16
    // "-1" reads nothing.
    if (!prefixed && base != 16) return CStrToUL32(text, end, base);
    if (prefixed) p += 2;
    int used = 0;
    uint32_t value = ParseDigits(p, 16, 32, UINT32_MAX, &used);
    // A bare "0x" reads no digit, giving 0 with end at the start. More than eight hex digits wrap,
    // so "0x100000000" gives 0.
    if (end) *end = used ? p + used : text;
    return value;
}

// Both readings run, the longer wins, and a tie goes to the integer. "0x1F" gives 31, "010" gives
// octal 8, "1.5" and "1e3" give floats, and "-5" wraps to 4294967291, stored as -5.
VarRef* ParseNumber(const char* text, const char** end) {
    const char* unsignedEnd;
    const char* doubleEnd;
    uint32_t whole = ParseUnsigned(text, &unsignedEnd, 0);
    double real = ParseDouble(text, &doubleEnd);
    if (unsignedEnd == text && doubleEnd == text) return nullptr;
    VarRef* result = AllocVarRef();
    if (doubleEnd > unsignedEnd) {
        NewVar(result, KRO_FLOAT, 0);
        result->block->value.f = real;
        if (end) *end = doubleEnd;
    } else {
        NewLong(result, int32_t(whole));
        if (end) *end = unsignedEnd;
    }
    return result;
}
