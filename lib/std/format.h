// The formatted I/O engine: the printf and scanf families over Kro values,
// and the format walk that other built-ins (system) use to build text.
#pragma once
#include <cstddef>
#include <cstdint>

struct Interpreter;

// Growable text; `data` is zero-terminated whenever it is not null.
struct FormatBuffer {
    char* data;
    size_t length;
    size_t capacity;
    bool borrowed;   // data is the caller's storage: never freed, moved out when outgrown
};

void InitFormatBuffer(FormatBuffer* buffer);
// Starts in the caller's storage (most texts are short), which must outlive
// the buffer's use.
void InitFormatBufferIn(FormatBuffer* buffer, char* storage, size_t size);
void FreeFormatBuffer(FormatBuffer* buffer);
void AppendText(FormatBuffer* buffer, const char* text, size_t length);

// Formats the frame's arguments from `firstArg` on with the printf format
// that is argument `formatArg`, appending the text to `out`. Returns false
// when an error has been raised or the C library refused a conversion (a
// width or precision beyond its range); `out` then holds no new text.
bool FormatArguments(Interpreter* frame, uint32_t formatArg, uint32_t firstArg,
                     FormatBuffer* out);

// Handlers of the standard I/O table.
void LibPrintf(Interpreter* frame);
void LibFprintf(Interpreter* frame);
void LibSprintf(Interpreter* frame);
void LibVprintf(Interpreter* frame);
void LibVfprintf(Interpreter* frame);
void LibVsprintf(Interpreter* frame);
void LibScanf(Interpreter* frame);
void LibFscanf(Interpreter* frame);
void LibSscanf(Interpreter* frame);
void LibVscanf(Interpreter* frame);
void LibVfscanf(Interpreter* frame);
void LibVsscanf(Interpreter* frame);
