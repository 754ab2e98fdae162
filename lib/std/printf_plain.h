// Writing the plain conversions that make up most formats (integers, texts
// and floats with few decimals, with a width and the '-' and '0' flags)
// without the C library, to the same text it would give.
#pragma once

struct FormatBuffer;

// `spec` is a rewritten conversion ("%06ld", "%-8s", "%.2f"); the value
// is the one that conversion takes. False, adding nothing, for any other
// conversion or value: the caller then asks the C library.
bool EmitPlainLong(FormatBuffer* out, const char* spec, long value, unsigned long unsignedValue);
bool EmitPlainText(FormatBuffer* out, const char* spec, const char* text);
bool EmitPlainFloat(FormatBuffer* out, const char* spec, double value);
