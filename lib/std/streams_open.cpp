// Opening and closing streams (fopen, freopen, fclose, tmpfile) and the
// file-name built-ins remove, rename and tmpnam.
#include <cstdlib>
#include <cstring>

#include "host/files.h"
#include "host/process_list.h"
#include "host/sandbox.h"
#include "lib/core/library.h"
#include "lib/std/process_state.h"
#include "lib/std/stdio_state.h"
#include "lib/std/stream_access.h"
#include "lib/std/streams.h"

namespace {

// A mode of more characters cannot be one, and its working copy (with an
// added '+' and the terminating zero) must fit the buffer.
constexpr size_t MAX_MODE_LENGTH = 19;

bool IsTextAppend(const char* mode) { return strchr(mode, 'a') && !strchr(mode, 'b'); }

// Name and mode (arguments 0 and 1) as texts; false after a raised error.
bool NameAndMode(Interpreter* frame, const char** name, const char** mode) {
    VarRef* nameRef = GetArg(frame, 0, CHECK_TEXT);
    if (!nameRef) return false;
    VarRef* modeRef = GetArg(frame, 1, CHECK_TEXT);
    if (!modeRef) return false;
    *name = GetStringPtr(nameRef);
    *mode = GetStringPtr(modeRef);
    return true;
}

}  // namespace

// Copies the mode into working and, for a text append (an 'a' anywhere and no 'b'), adds a '+'
// when none is present: "a" becomes "a+" and "at" becomes "at+", while "ab" and "a+" pass
// unchanged. The '+' lets TrimAppendEnd read the final byte back.
bool WorkingMode(const char* mode, char working[MODE_BUFFER]) {
    size_t n = strlen(mode);
    // At the limit of 19 characters the copy takes those 19 bytes, then the '+' and the zero, 21
    // in all, which is exactly MODE_BUFFER.
    if (n > MAX_MODE_LENGTH) return false;
    memcpy(working, mode, n + 1);
    if (IsTextAppend(mode) && !strchr(mode, '+')) {
        working[n] = '+';
        working[n + 1] = 0;
    }
    return true;
}

void TrimAppendEnd(FILE* stream) {
    // An empty file fails the seek to one byte before the end and is left alone. Only one final
    // byte is ever dropped: a 10-byte file ending in 0x1A has last = 9 and is cut to 9 bytes, and
    // a file ending in a carriage return then 0x1A keeps its carriage return.
    if (fseek(stream, -1, SEEK_END) != 0) return;
    long last = ftell(stream);
    int c = fgetc(stream);
    if (last >= 0 && (c == 0x1A || c == '\r')) {
        // The stream is flushed before its file is cut beneath it. If the cut fails, its error
        // indicator is cleared, so the open still succeeds with the file uncut.
        fflush(stream);
        if (!TruncateStreamFile(stream, last)) clearerr(stream);
    }
    fseek(stream, 0, SEEK_END);
}

void LibFopen(Interpreter* frame) {
    const char* name = nullptr;
    const char* mode = nullptr;
    if (!NameAndMode(frame, &name, &mode)) return;
    char working[MODE_BUFFER];
    StdioState* state = CurrentStdio(frame);
    FILE* stream = nullptr;
    // An empty name, an instance without standard I/O state, a path the sandbox refuses or an
    // overlong mode each answer 0 with no error raised, as a failed fopen does.
    if (name[0] && state && SandboxAllowsPath(name) && WorkingMode(mode, working))
        stream = fopen(name, working);
    if (!stream) {
        ReturnLong(frame, 0);
        return;
    }
    int32_t id = AddOpenFile(state, stream);
    // The working mode is recorded, so a stream opened as "a" is known to allow reading as well.
    RecordStreamMode(stream, working);
    if (IsTextAppend(mode)) TrimAppendEnd(stream);
    ReturnLong(frame, id);
}

void LibFreopen(Interpreter* frame) {
    const char* name = nullptr;
    const char* mode = nullptr;
    if (!NameAndMode(frame, &name, &mode)) return;
    FileRef file;
    if (!GetFileArg(frame, 2, &file)) return;
    char working[MODE_BUFFER];
    if (!SandboxAllowsPath(name) || !WorkingMode(mode, working)) {
        ReturnLong(frame, 0);
        return;
    }
    bool reopened;
    if (file.standard != STD_NONE) {
        // A standard stream is redirected through its state rather than reopened here, so fclose
        // can later put it back.
        reopened = RedirectStdStream(file.list, file.standard, name, working);
    } else {
        reopened = freopen(name, working, file.stream) != nullptr;
        if (!reopened) {
            // A failed reopen has closed the file; the C library still
            // holds the stream object itself until fclose.
            ForgetStream(file.stream);
            // The file variable then names nothing. The access record goes before fclose because
            // it is keyed by the FILE address, which a later stream may be given.
            fclose(file.stream);
            RemoveOpenFile(&file);
        }
    }
    if (!reopened) {
        ReturnLong(frame, 0);
        return;
    }
    RecordStreamMode(file.stream, working);
    if (IsTextAppend(mode)) TrimAppendEnd(file.stream);
    ReturnLong(frame, file.id);
}

void LibFclose(Interpreter* frame) {
    FileRef file;
    if (!GetFileArg(frame, 0, &file)) return;
    // A standard stream is not closed: it is put back as this instance found it, and the answer is
    // 0. An opened stream's node is unlinked whatever fclose answers.
    if (file.standard != STD_NONE) {
        PutBackStdStream(file.list, file.standard);
        ReturnLong(frame, 0);
        return;
    }
    ForgetStream(file.stream);
    int result = fclose(file.stream);
    RemoveOpenFile(&file);
    ReturnLong(frame, result);
}

void LibTmpfile(Interpreter* frame) {
    StdioState* state = CurrentStdio(frame);
    FILE* stream = state ? tmpfile() : nullptr;
    // Recorded as "w+b", so the temporary file may be both read and written. Without standard I/O
    // state no file is created and the answer is 0.
    if (stream) RecordStreamMode(stream, "w+b");
    ReturnLong(frame, stream ? AddOpenFile(state, stream) : 0);
}

void LibRemove(Interpreter* frame) {
    VarRef* name = GetArg(frame, 0, CHECK_TEXT);
    if (!name) return;
    const char* path = GetStringPtr(name);
    ReturnLong(frame, SandboxAllowsPath(path) ? remove(path) : -1);
}

void LibRename(Interpreter* frame) {
    VarRef* from = GetArg(frame, 0, CHECK_TEXT);
    if (!from) return;
    VarRef* to = GetArg(frame, 1, CHECK_TEXT);
    if (!to) return;
    const char* oldName = GetStringPtr(from);
    const char* newName = GetStringPtr(to);
    bool allowed = SandboxAllowsPath(oldName) && SandboxAllowsPath(newName);
    ReturnLong(frame, allowed && rename(oldName, newName) == 0 ? 0 : -1);
}

namespace {

// Names in the temporary directory made from the process id and a counter
// (TemporaryNameCounter); a name that exists already is skipped.
void MakeTemporaryName(char* out, size_t size) {
    const char* dir = getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. With process id 4321 and counter 7, the first
    // try is /tmp/kro4321.7. The counter advances on every try, so names that were skipped are not
    // offered again.
    if (!dir || !dir[0]) dir = "/tmp";
    do {
        snprintf(out, size, "%s/kro%ld.%u", dir, static_cast<long>(OwnProcessId()),
                 unsigned(TemporaryNameCounter++));
    } while (FileExists(out));
}

}  // namespace

void LibTmpnam(Interpreter* frame) {
    char name[512];
    MakeTemporaryName(name, sizeof name);
    VarRef* text = NewVar(KRO_BYTE, 1);
    PutData(text, name, 0, static_cast<int32_t>(strlen(name) + 1));
    MakeString(text->block);
    // The name is built before the argument is fetched, so each early return frees it. A null or
    // zero argument still gets the name as the answer, but nothing is assigned to it.
    if (ArgCount(frame) == 1) {
        VarRef* destination = GetArgRaw(frame, 0);
        if (!destination) {
            FreeVar(text);
            return;
        }
        if (!IsNullOrZero(destination) && !Assign(destination, frame, text)) {
            FreeVar(text);
            return;
        }
    }
    ReturnVar(frame, text, RESULT_HANDED);
}
