// The standard I/O state of an instance: open-file list, file variables and
// their validation, and the redirection of the three standard streams.
#include "lib/std/stdio_state.h"
#include "lib/std/stream_access.h"
#include <stdio_ext.h>
#include <cstdlib>
#include <cstring>
#include "reports/errors.h"
#include "host/files.h"
#include "lib/core/library.h"
#include "values/datablock.h"
#include "values/varlist.h"

// Fallback file for putting back a standard stream when "/dev/null" cannot be reopened.
const char* const ConsoleDevice = "/dev/tty";

namespace {

// Indexed in the standard-stream order used throughout: 0 is stdin, 1 stdout, 2 stderr. The same
// index selects the process stream and the id STDIN_ID + i.
constexpr const char* kModes[3] = {"rt", "wt+", "wt+"};
constexpr const char* kNames[3] = {"stdin", "stdout", "stderr"};

// Values of opened streams start above the standard ones; each open takes
// the next value not in use, so a value is unique while its stream is open.
constexpr int32_t kFirstFileId = 16;

// The outermost instance holds the one nextFileId counter, so nested instances draw file ids from
// a shared sequence.
StdioState* Outermost(StdioState* state) {
    while (state->parent) state = state->parent;
    return state;
}

// Searches enclosing instances too, because ValidateFileVar accepts an id from any of them.
bool IdInUse(const StdioState* state, int32_t id) {
    for (; state; state = state->parent)
        for (const OpenFile* f = state->openFiles; f; f = f->next)
            if (f->id == id) return true;
    return false;
}

FILE* ProcessStream(int which) {
    return which == STD_IN ? stdin : which == STD_OUT ? stdout : stderr;
}

// In the instance's own list: an enclosing instance keeps its own variable.
void SetStreamGlobal(Interpreter* frame, const char* name, int32_t id) {
    // Only the instance's own list is searched; the variable is created when absent, and the id is
    // stored only if the type change succeeds.
    VarRef* ref = nullptr;
    for (VarEntry* e = frame->globals->head; e && !ref; e = e->next)
        if (NamesEqual(e->name, name)) ref = e->ref;
    if (!ref) ref = CreateVar(frame->globals, name);
    if (SetType(ref, frame, KRO_INT, 0)) SetLong(ref, id);
}

// Drops what is buffered for the stream's current file before its file
// changes underneath it.
void SettleStream(FILE* stream, int which) {
    // Input discards unread buffered bytes; output is flushed, so pending data goes to the old
    // file first.
    if (which == STD_IN)
        __fpurge(stream);
    else
        fflush(stream);
}

// A child starts with its parent's pointer, so it frees a name only when the pointer differs from
// the parent's; a null name owns nothing.
bool OwnsName(const StdioState* state, int which) {
    const char* name = state->standard[which].redirectedName;
    const char* parentName = state->parent ? state->parent->standard[which].redirectedName : nullptr;
    return name && name != parentName;
}

}  // namespace

void* StdioInit(Interpreter* frame, void* inherited) {
    StdioState* parent = static_cast<StdioState*>(inherited);
    StdioState* state = static_cast<StdioState*>(CheckedCalloc(1, sizeof(StdioState)));
    state->parent = parent;
    state->owner = frame;
    state->nextFileId = kFirstFileId;
    for (int i = 0; i < 3; i++) {
        StdStreamEntry* e = &state->standard[i];
        // Inherited names are shared by pointer, not copied; OwnsName keeps the child from freeing
        // them.
        e->redirectedName = parent ? parent->standard[i].redirectedName : nullptr;
        e->mode = kModes[i];
        e->variableName = kNames[i];
        e->stream = ProcessStream(i);
        e->savedFd = -1;
        SetStreamGlobal(frame, kNames[i], STDIN_ID + i);
    }
    return state;
}

void StdioCleanup(Interpreter* frame, void* data) {
    (void)frame;
    StdioState* state = static_cast<StdioState*>(data);
    if (!state) return;
    // Only this instance's files are closed; the stream is forgotten before fclose releases it.
    while (OpenFile* f = state->openFiles) {
        state->openFiles = f->next;
        ForgetStream(f->stream);
        fclose(f->stream);
        free(f);
    }
    for (int i = 0; i < 3; i++) {
        // The stream is restored before its name is freed, since restoring reverts the name to the
        // parent's.
        PutBackStdStream(state, i);
        if (OwnsName(state, i)) free(state->standard[i].redirectedName);
    }
    free(state);
}

StdioState* CurrentStdio(const Interpreter* frame) {
    // The state is found by matching StdioInit among the frame's library entries.
    for (LibraryEntry* e = frame->libraries; e; e = e->next)
        if (e->init == StdioInit) return static_cast<StdioState*>(e->data);
    return nullptr;
}

bool ValidateFileVar(Interpreter* frame, const VarRef* ref, FileRef* out) {
    StdioState* state = CurrentStdio(frame);
    if (state && IsScalarRef(ref) && ref->block->type == KRO_INT) {
        int32_t id = GetLong(ref);
        // Standard ids always resolve to this instance's streams, even when an enclosing instance
        // redirected them.
        if (id >= STDIN_ID && id <= STDERR_ID) {
            *out = FileRef{state->standard[id - STDIN_ID].stream, id, id - STDIN_ID, state, nullptr};
            return true;
        }
        for (StdioState* s = state; s; s = s->parent) {
            for (OpenFile** link = &s->openFiles; *link; link = &(*link)->next) {
                if ((*link)->id == id) {
                    *out = FileRef{(*link)->stream, id, STD_NONE, s, link};
                    return true;
                }
            }
        }
    }
    // Every failure path reports 5102, including a frame with no stdio state.
    ReportError(frame, MSG_5102);
    return false;
}

FILE* GetFileArg(Interpreter* frame, uint32_t index, FileRef* out) {
    FileRef local;
    if (!out) out = &local;
    VarRef* ref = GetArgRaw(frame, index);
    if (!ref || !ValidateFileVar(frame, ref, out)) return nullptr;
    return out->stream;
}

int32_t AddOpenFile(StdioState* state, FILE* stream) {
    int32_t* next = &Outermost(state)->nextFileId;
    int32_t id = *next;
    while (id <= STDERR_ID || IdInUse(state, id)) id = id == INT32_MAX ? kFirstFileId : id + 1;
    *next = id == INT32_MAX ? kFirstFileId : id + 1;
    OpenFile* f = static_cast<OpenFile*>(CheckedAlloc(sizeof(OpenFile)));
    *f = OpenFile{state->openFiles, stream, id};
    state->openFiles = f;
    return id;
}

void RemoveOpenFile(FileRef* file) {
    // A null link marks a standard stream or a node already removed. The FILE is not closed here.
    if (!file->link) return;
    OpenFile* node = *file->link;
    *file->link = node->next;
    free(node);
    file->link = nullptr;
}

bool RedirectStdStream(StdioState* state, int which, const char* name, const char* mode) {
    StdStreamEntry* e = &state->standard[which];
    SettleStream(e->stream, which);
    // The original file is saved only on the first redirection, so repeated redirections still put
    // back the process's own file.
    if (e->savedFd < 0) e->savedFd = KeepStreamFile(e->stream);
    if (!freopen(name, mode, e->stream)) {
        PutBackStdStream(state, which);
        return false;
    }
    RecordStreamMode(e->stream, mode);
    if (OwnsName(state, which)) free(e->redirectedName);
    e->redirectedName = CheckedStrdup(name);
    return true;
}

// A savedFd of -1 means the stream was never redirected, or was already put back.
void PutBackStdStream(StdioState* state, int which) {
    StdStreamEntry* e = &state->standard[which];
    if (e->savedFd < 0) return;
    // A failed freopen has closed the stream: give it a file again first.
    if (StreamHasNoFile(e->stream)) {
        if (!freopen("/dev/null", e->mode, e->stream) &&
            !freopen(ConsoleDevice, e->mode, e->stream))
            return;
        RecordStreamMode(e->stream, e->mode);
    } else {
        SettleStream(e->stream, which);
        StreamRepositioned(e->stream);
    }
    RestoreStreamFile(e->stream, e->savedFd);
    e->savedFd = -1;
    ClearStreamError(e->stream);
    if (OwnsName(state, which)) free(e->redirectedName);
    // The name reverts to the enclosing instance's redirection, or to null at the outermost level.
    e->redirectedName = state->parent ? state->parent->standard[which].redirectedName : nullptr;
}

// Compares with the process streams themselves, so a redirected stdout still counts.
bool IsInteractiveOutput(FILE* stream) { return stream == stdout || stream == stderr; }
