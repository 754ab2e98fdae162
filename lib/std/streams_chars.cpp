// Character and line I/O on streams: fgetc, getc, getchar, ungetc, fputc,
// putc, putchar, fputs, puts, fgets, gets.
#include <cstdlib>
#include <cstring>

#include "reports/errors.h"
#include "lib/core/library.h"
#include "lib/std/stdio_state.h"
#include "lib/std/stream_access.h"
#include "lib/std/streams.h"

namespace {

// A line read with no length given, or with a length of 0 or below (which
// promises nothing sensible), reads up to this many bytes.
constexpr int32_t DEFAULT_LINE_LENGTH = 1000;

FILE* StandardStream(Interpreter* frame, int which) {
    StdioState* state = CurrentStdio(frame);
    if (state) return state->standard[which].stream;
    return which == STD_IN ? stdin : which == STD_OUT ? stdout : stderr;
}

// Character argument `index` as the int the C library takes.
bool CharacterArg(Interpreter* frame, uint32_t index, int* c) {
    VarRef* ref = GetArg(frame, index, CHECK_NUMERIC);
    if (!ref) return false;
    *c = GetLong(ref);
    return true;
}

int ReadCharacter(FILE* stream) { return BeginRead(stream) ? ReadByte(stream) : EOF; }

void PutAndFlush(Interpreter* frame, int c, FILE* stream) {
    BeginWrite(stream);
    int result = fputc(c, stream);
    if (IsInteractiveOutput(stream)) fflush(stream);
    ReturnLong(frame, result);
}

// As C fgets with a buffer of `length`: at most length - 1 characters, up
// to and including a newline. The buffer grows with the line, so a large
// length costs only what is read. Null at end of input or on an error.
char* ReadLine(FILE* stream, int32_t length, size_t* size) {
    size_t capacity = 128;
    char* line = static_cast<char*>(CheckedAlloc(capacity));
    size_t n = 0;
    bool failed = false;
    while (n + 1 < static_cast<size_t>(length)) {
        int c = ReadByte(stream);
        if (c == EOF) {
            failed = n == 0 || ferror(stream);
            break;
        }
        if (n + 2 > capacity) {
            capacity *= 2;
            line = static_cast<char*>(CheckedRealloc(line, capacity));
        }
        line[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    if (failed) {
        free(line);
        return nullptr;
    }
    line[n] = 0;
    *size = strlen(line);   // as C fgets: the text ends at a zero byte
    return line;
}

// The line as a new text array, assigned to the destination when given;
// the long 0 at end of input (the destination is then left alone).
void ReturnLine(Interpreter* frame, VarRef* destination, FILE* stream, int32_t length,
                bool cutNewline) {
    if (length <= 0) length = DEFAULT_LINE_LENGTH;
    size_t size = 0;
    char* line = BeginRead(stream) ? ReadLine(stream, length, &size) : nullptr;
    if (!line) {
        ReturnLong(frame, 0);
        return;
    }
    if (cutNewline) {
        char* newline = strchr(line, '\n');
        if (newline) {
            *newline = 0;
            size = static_cast<size_t>(newline - line);
        }
    }
    VarRef* text = NewVar(KRO_BYTE, 1);
    PutData(text, line, 0, static_cast<int32_t>(size + 1));
    MakeString(text->block);
    free(line);
    if (destination && !Assign(destination, frame, text)) {
        FreeVar(text);
        return;
    }
    ReturnVar(frame, text, RESULT_HANDED);
}

}  // namespace

void LibFgetc(Interpreter* frame) {
    FILE* stream = GetFileArg(frame, 0);
    if (stream) ReturnLong(frame, ReadCharacter(stream));
}

void LibGetchar(Interpreter* frame) { ReturnLong(frame, ReadCharacter(StandardStream(frame, STD_IN))); }

void LibUngetc(Interpreter* frame) {
    int c = 0;
    if (!CharacterArg(frame, 0, &c)) return;
    FILE* stream = GetFileArg(frame, 1);
    if (stream) ReturnLong(frame, BeginRead(stream) ? ungetc(c, stream) : EOF);
}

void LibFputc(Interpreter* frame) {
    int c = 0;
    if (!CharacterArg(frame, 0, &c)) return;
    FILE* stream = GetFileArg(frame, 1);
    if (stream) PutAndFlush(frame, c, stream);
}

void LibPutchar(Interpreter* frame) {
    int c = 0;
    if (CharacterArg(frame, 0, &c)) PutAndFlush(frame, c, StandardStream(frame, STD_OUT));
}

void LibFputs(Interpreter* frame) {
    VarRef* text = GetArg(frame, 0, CHECK_TEXT);
    if (!text) return;
    FILE* stream = GetFileArg(frame, 1);
    if (!stream) return;
    BeginWrite(stream);
    ReturnLong(frame, fputs(GetStringPtr(text), stream));
}

void LibPuts(Interpreter* frame) {
    VarRef* text = GetArg(frame, 0, CHECK_TEXT);
    if (!text) return;
    FILE* stream = StandardStream(frame, STD_OUT);
    BeginWrite(stream);
    int result = fputs(GetStringPtr(text), stream);
    if (result >= 0) result = fputc('\n', stream) == EOF ? EOF : result;
    ReturnLong(frame, result);
}

void LibFgets(Interpreter* frame) {
    uint32_t argc = ArgCount(frame);
    FILE* stream = GetFileArg(frame, argc - 1);
    if (!stream) return;
    int32_t length = DEFAULT_LINE_LENGTH;
    if (argc == 3) {
        VarRef* given = GetArg(frame, 1, CHECK_NUMERIC);
        if (!given) return;
        length = GetLong(given);
    }
    VarRef* destination = argc >= 2 ? GetArgRaw(frame, 0) : nullptr;
    if (argc >= 2 && !destination) return;
    ReturnLine(frame, destination, stream, length, false);
}

void LibGets(Interpreter* frame) {
    VarRef* destination = ArgCount(frame) == 1 ? GetArgRaw(frame, 0) : nullptr;
    if (ArgCount(frame) == 1 && !destination) return;
    ReturnLine(frame, destination, StandardStream(frame, STD_IN), DEFAULT_LINE_LENGTH, true);
}
