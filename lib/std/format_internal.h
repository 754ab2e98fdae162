// Shared pieces of the printf and scanf engines: the argument cursor (plain
// arguments or a va_list) and the report of a bad conversion letter.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include "lib/std/format.h"
#include "lib/std/varargs.h"

struct VarRef;

// Where converted arguments come from: the frame's arguments from `next` on,
// or (v-variants) the walked function's arguments from the va_list's
// position + `next` on. The script's va_list itself never advances.
struct ArgCursor {
    Interpreter* frame;
    uint32_t next;
    bool fromVaList;
    VaList va;
};

// Room for `extra` more bytes (and a terminating zero) at the end of the
// text; the caller writes them and adds them to `length`.
char* ReserveText(FormatBuffer* buffer, size_t extra);

// Plain arguments start after the format; a v-variant takes the va_list that
// follows the format (5108 when it is not one). False after a raised error.
bool InitArgCursor(ArgCursor* cursor, Interpreter* frame, uint32_t formatArg, bool vVariant);
// The next argument with the check (1404, 5109 or 5002 raised; null then).
VarRef* NextArgument(ArgCursor* cursor, int check);

// Raises a format-letter error (5103 or 5106) for `letter`; at the end of
// the format (letter 0) the message shows no letter.
void RaiseLetterError(Interpreter* frame, int message, char letter);

// The printf walk: formats the cursor's arguments with `format` into `out`.
// False after a raised error, or with `*refused` set when the C library
// refused a conversion (a width or precision beyond its range).
bool FormatWithCursor(ArgCursor* cursor, const char* format, FormatBuffer* out, bool* refused);

// Result of a scanf call (the number of assigned fields, or -1); false
// after a raised error (then nothing was stored).
// The input of a scan: a C stream, or a text read from `offset` on.
struct ScanSource {
    FILE* stream;
    const char* text;
    size_t offset;
};
bool ScanWithCursor(ArgCursor* cursor, const char* format, ScanSource* source, int32_t* result);
