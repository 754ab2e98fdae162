// Conversions between the numeric element types, from text to values
// (literals of the source and of the environment) and from values to text.
#pragma once
#include <cstdint>

struct VarRef;
struct Interpreter;

// Converts one scalar; leaves the destination untouched when either type is
// not numeric (undefined or structure).
void ConvertScalar(void* destination, int destinationType, const void* source, int sourceType);

// Truncation toward zero; NaN and values outside the signed 32-bit range
// give -2147483648, as the 32-bit system's conversion did.
int32_t DoubleToLong(double value);

// The decimal-only conversion to double of the 32-bit C library: optional
// white space and sign, digits with an optional point, optional exponent;
// no inf, nan or hexadecimal. `end` (may be null) is `text` when nothing
// was read.
double ParseDouble(const char* text, const char** end);

// A run of digits in the radix (letters count 10 to 35, either case). The
// value wraps at 32 bits; exceeding `limit` gives 0 and ends the run.
uint32_t ParseDigits(const char* text, int radix, int maxDigits, uint32_t limit, int* used);

// strtoul as a 32-bit C library saw it, with its own hexadecimal reader.
// `end` (may be null) receives the first character not used.
uint32_t ParseUnsigned(const char* text, const char** end, int base);

// The literal parsers return a new temporary VarRef (free it with FreeVar)
// or null when the text holds no such literal; `end` is just after it.
VarRef* ParseNumber(const char* text, const char** end);
VarRef* ParseQuoted(const char* text, const char** end);
VarRef* ParseNumberList(const char* text, const char** end);

// Parses a number, quoted text or number list and assigns it to
// `destination`. With `whole` set, nothing may follow the literal. Returns 0
// only when the assignment failed (its error is raised); `assigned` tells
// whether a value was stored. `end` may be null.
int ParseLiteral(VarRef* destination, Interpreter* interp, const char* text, int* assigned,
                 int whole, const char** end);

// Text that ParseLiteral (whole) or the plain-text fallback reads back as the
// value. The caller frees it with free().
char* EncodeValueText(const VarRef* ref);
