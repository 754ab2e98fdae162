// The scanf family: scanning the standard input (scanf, vscanf), a stream
// (fscanf, vfscanf) or a text (sscanf, vsscanf) into Kro variables.
#include <cstdlib>
#include "reports/errors.h"
#include "lib/core/library.h"
#include "lib/std/format_internal.h"
#include "lib/std/stdio_state.h"
#include "lib/std/stream_access.h"

namespace {

void ScanCall(Interpreter* frame, ScanSource* source, uint32_t formatArg, bool vVariant) {
    VarRef* formatRef = GetArg(frame, formatArg, CHECK_TEXT);
    if (!formatRef) return;
    // A copy: preparing the targets may reshape arrays the format lies in.
    char* format = CheckedStrdup(GetStringPtr(formatRef));
    ArgCursor cursor;
    int32_t result;
    if (InitArgCursor(&cursor, frame, formatArg, vVariant) &&
        ScanWithCursor(&cursor, format, source, &result))
        ReturnLong(frame, result);
    free(format);
}

void ScanStream(Interpreter* frame, FILE* stream, uint32_t formatArg, bool vVariant) {
    if (!BeginRead(stream)) {
        ReturnLong(frame, EOF);
        return;
    }
    ScanSource source{stream, nullptr, 0};
    ScanCall(frame, &source, formatArg, vVariant);
}

void ScanFileArg(Interpreter* frame, bool vVariant) {
    FILE* stream = GetFileArg(frame, 0);
    if (stream) ScanStream(frame, stream, 1, vVariant);
}

void ScanText(Interpreter* frame, bool vVariant) {
    VarRef* textRef = GetArg(frame, 0, CHECK_TEXT);
    if (!textRef) return;
    // A copy: the text may be one of the targets.
    char* text = CheckedStrdup(GetStringPtr(textRef));
    ScanSource source{nullptr, text, 0};
    ScanCall(frame, &source, 1, vVariant);
    free(text);
}

}  // namespace

void LibScanf(Interpreter* frame) { ScanStream(frame, stdin, 0, false); }
void LibVscanf(Interpreter* frame) { ScanStream(frame, stdin, 0, true); }
void LibFscanf(Interpreter* frame) { ScanFileArg(frame, false); }
void LibVfscanf(Interpreter* frame) { ScanFileArg(frame, true); }
void LibSscanf(Interpreter* frame) { ScanText(frame, false); }
void LibVsscanf(Interpreter* frame) { ScanText(frame, true); }
