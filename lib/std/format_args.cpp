// The growable output text of the format engine, the argument cursor of the
// printf and scanf families, and the report of a bad conversion letter.
#include <cstdlib>
#include <cstring>
#include "reports/errors.h"
#include "lib/core/library.h"
#include "lib/std/format_internal.h"

void InitFormatBuffer(FormatBuffer* buffer) { *buffer = FormatBuffer{nullptr, 0, 0, false}; }

void InitFormatBufferIn(FormatBuffer* buffer, char* storage, size_t size) {
    *buffer = FormatBuffer{storage, 0, size, true};
    // Terminated at once so data is a valid empty text; storage must hold at least one byte.
    storage[0] = 0;
}

void FreeFormatBuffer(FormatBuffer* buffer) {
    // Borrowed storage stays the caller's; the reset leaves an empty buffer ready for reuse.
    if (!buffer->borrowed) free(buffer->data);
    InitFormatBuffer(buffer);
}

// Makes room for `extra` more bytes and the terminating zero.
static void Reserve(FormatBuffer* buffer, size_t extra) {
    size_t need = buffer->length + extra + 1;
    if (need <= buffer->capacity) return;
    // Capacity doubles from 64, or from the current capacity, until it fits: length 60 plus 10
    // needs 71, so 64 grows to 128.
    size_t capacity = buffer->capacity ? buffer->capacity : 64;
    while (capacity < need) capacity *= 2;
    if (buffer->borrowed) {
        char* moved = static_cast<char*>(CheckedAlloc(capacity));
        // Borrowed text is copied out with its terminating zero; from then on the caller's storage
        // is no longer used.
        memcpy(moved, buffer->data, buffer->length + 1);
        buffer->data = moved;
        buffer->borrowed = false;
    } else {
        buffer->data = static_cast<char*>(CheckedRealloc(buffer->data, capacity));
    }
    buffer->capacity = capacity;
}

char* ReserveText(FormatBuffer* buffer, size_t extra) {
    Reserve(buffer, extra);
    // Returns where new text goes; length is not advanced here, so the caller advances it after
    // writing.
    return buffer->data + buffer->length;
}

void AppendText(FormatBuffer* buffer, const char* text, size_t length) {
    Reserve(buffer, length);
    memcpy(buffer->data + buffer->length, text, length);
    buffer->length += length;
    buffer->data[buffer->length] = 0;
}

bool InitArgCursor(ArgCursor* cursor, Interpreter* frame, uint32_t formatArg, bool vVariant) {
    cursor->frame = frame;
    cursor->fromVaList = vVariant;
    // Plain variants read arguments straight after the format; v variants read from index 0 of the
    // list that follows the format.
    cursor->next = vVariant ? 0 : formatArg + 1;
    if (!vVariant) return true;
    VarRef* list = GetArgRaw(frame, formatArg + 1);
    return list && GetVaList(frame, list, &cursor->va);
}

VarRef* NextArgument(ArgCursor* cursor, int check) {
    // next advances even when the argument fails its check.
    if (!cursor->fromVaList) return GetArg(cursor->frame, cursor->next++, check);
    VarRef* ref = VaListArg(cursor->frame, &cursor->va, static_cast<int32_t>(cursor->next++));
    if (!ref || !CheckVar(cursor->frame, ref, check)) return nullptr;
    return ref;
}

void RaiseLetterError(Interpreter* frame, int message, char letter) {
    if (letter) {
        ReportError(frame, message, letter);
        return;
    }
    // A NUL in the message would cut the report short: show no letter.
    if (frame->status != STATUS_RUNNING) return;
    const char* text = MessageString(message);
    const char* mark = strstr(text, "%c");
    size_t head = mark ? static_cast<size_t>(mark - text) : strlen(text);
    // Reports the message's text before %c followed by its text after, so the NUL never reaches
    // the formatted report.
    ReportErrorText(frame, "%.*s%s", static_cast<int>(head), text, mark ? mark + 2 : "");
}
