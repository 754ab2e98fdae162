// The standard I/O table's per-instance state: the streams a program opened,
// the redirections of the three standard streams, and the file variables
// (long values) through which scripts name streams.
#pragma once
#include <cstdint>
#include <cstdio>

struct Interpreter;
struct VarRef;

// File-variable values of the standard streams (the globals stdin, stdout,
// stderr hold them). Opened streams get other non-zero values, unique while
// the stream is open.
enum StdStreamId : int32_t { STDIN_ID = 1, STDOUT_ID = 2, STDERR_ID = 3 };
enum StdStreamIndex { STD_IN = 0, STD_OUT = 1, STD_ERR = 2, STD_NONE = -1 };

struct OpenFile {
    OpenFile* next;
    FILE* stream;
    int32_t id;
};

struct StdStreamEntry {
    char* redirectedName;       // null: as inherited; owned unless it is the
                                // very text of the parent's entry
    const char* mode;           // used when the stream is put back
    const char* variableName;   // "stdin", "stdout", "stderr"
    FILE* stream;               // the process's own stream
    int savedFd;                // -1, or a copy of the stream's file as it
                                // was before this instance first redirected it
};

struct StdioState {
    StdioState* parent;
    OpenFile* openFiles;        // newest first
    // The value the next opened stream tries first. Only the outermost
    // instance's is used: values must differ across the whole chain, which
    // validation searches, and a closed stream's value is not soon reused.
    int32_t nextFileId;
    Interpreter* owner;
    StdStreamEntry standard[3];
};

// A validated file variable.
struct FileRef {
    FILE* stream;
    int32_t id;
    int standard;               // STD_IN..STD_ERR, or STD_NONE for an opened stream
    StdioState* list;           // the state whose open-file list holds it
    OpenFile** link;            // the link word that points at its node
};

// Init and cleanup callbacks of the standard I/O table.
void* StdioInit(Interpreter* frame, void* inherited);
void StdioCleanup(Interpreter* frame, void* data);

// The state of the instance the frame runs in (any built-in's frame), or
// null when the standard I/O table is not registered.
StdioState* CurrentStdio(const Interpreter* frame);

// Validates a file variable; raises "5102: File variable is not valid" and
// returns false when it names no stream of this state or its ancestors.
bool ValidateFileVar(Interpreter* frame, const VarRef* ref, FileRef* out);
// Argument `index` as a stream (GetArgRaw + ValidateFileVar); null after an
// error has been raised.
FILE* GetFileArg(Interpreter* frame, uint32_t index, FileRef* out = nullptr);

// Puts a newly opened stream at the head of the state's open-file list and
// returns its file-variable value.
int32_t AddOpenFile(StdioState* state, FILE* stream);
// Unlinks a validated opened stream from its list (it is not closed).
void RemoveOpenFile(FileRef* file);
// freopen of standard stream `which` on `name` with the working mode: on
// success the redirection is recorded for this instance; on failure the
// stream is put back. Returns the success.
bool RedirectStdStream(StdioState* state, int which, const char* name, const char* mode);
// Puts standard stream `which` back as this instance found it: onto the
// parent's file (its position kept) or the process's own (the console).
void PutBackStdStream(StdioState* state, int which);

// True for the process's standard output and error streams, which built-ins
// flush after writing.
bool IsInteractiveOutput(FILE* stream);

// The console device ("CON").
extern const char* const ConsoleDevice;
