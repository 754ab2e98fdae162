// The printf family: formatted text delivered to a stream (printf, fprintf,
// vprintf, vfprintf) or into a byte array (sprintf, vsprintf).
#include <cstdlib>
#include "reports/errors.h"
#include "lib/core/library.h"
#include "lib/std/format_internal.h"
#include "lib/std/stdio_state.h"
#include "lib/std/stream_access.h"

namespace {

// Texts up to this size are formatted on the stack, without an allocation.
constexpr size_t kLocalText = 256;

// Formats with the format at `formatArg`; false after a raised error, and
// `refused` when the C library would not format a conversion.
bool FormatCall(Interpreter* frame, uint32_t formatArg, bool vVariant, FormatBuffer* out,
                bool* refused) {
    *refused = false;
    VarRef* formatRef = GetArg(frame, formatArg, CHECK_TEXT);
    if (!formatRef) return false;
    // A copy, as checking later arguments may reshape arrays the format lies
    // in; a literal of the program is never reshaped.
    char* copy = formatRef->literal ? nullptr : CheckedStrdup(GetStringPtr(formatRef));
    const char* format = copy ? copy : GetStringPtr(formatRef);
    ArgCursor cursor;
    bool ok = InitArgCursor(&cursor, frame, formatArg, vVariant) &&
              FormatWithCursor(&cursor, format, out, refused);
    free(copy);
    return ok;
}

void PrintToStream(Interpreter* frame, FILE* stream, uint32_t formatArg, bool vVariant) {
    char local[kLocalText];
    FormatBuffer out;
    InitFormatBufferIn(&out, local, sizeof local);
    bool refused;
    if (FormatCall(frame, formatArg, vVariant, &out, &refused)) {
        BeginWrite(stream);
        size_t written = out.length ? fwrite(out.data, 1, out.length, stream) : 0;
        if (IsInteractiveOutput(stream)) fflush(stream);
        ReturnLong(frame, written == out.length ? static_cast<int32_t>(out.length) : -1);
    } else if (refused) {
        ReturnLong(frame, -1);
    }
    FreeFormatBuffer(&out);
}

void PrintToArray(Interpreter* frame, bool vVariant) {
    VarRef* destination = GetArgRaw(frame, 0);
    if (!destination || !SetType(destination, frame, KRO_BYTE, 1)) return;
    char local[kLocalText];
    FormatBuffer out;
    InitFormatBufferIn(&out, local, sizeof local);
    bool refused;
    if (FormatCall(frame, 1, vVariant, &out, &refused) && out.length < INT32_MAX) {
        MakeString(Resolve(destination).block);
        PutData(destination, out.data, 0, static_cast<int32_t>(out.length) + 1);
        ReturnLong(frame, static_cast<int32_t>(out.length));
    } else if (refused || frame->status == STATUS_RUNNING) {
        ReturnLong(frame, -1);
    }
    FreeFormatBuffer(&out);
}

void PrintToFileArg(Interpreter* frame, bool vVariant) {
    FILE* stream = GetFileArg(frame, 0);
    if (stream) PrintToStream(frame, stream, 1, vVariant);
}

}  // namespace

void LibPrintf(Interpreter* frame) { PrintToStream(frame, stdout, 0, false); }
void LibVprintf(Interpreter* frame) { PrintToStream(frame, stdout, 0, true); }
void LibFprintf(Interpreter* frame) { PrintToFileArg(frame, false); }
void LibVfprintf(Interpreter* frame) { PrintToFileArg(frame, true); }
void LibSprintf(Interpreter* frame) { PrintToArray(frame, false); }
void LibVsprintf(Interpreter* frame) { PrintToArray(frame, true); }
