// The Interpreter record: one type for a program instance and for a call
// frame. Fields 1 to 9 are shared: a new record copies them from its parent.
// A call frame is then a cheap copy that still reaches its instance's
// globals, macros and tables, and a nested instance (a program run from a
// program) is a frame that owns some of those lists instead of sharing them;
// `owns` says which, so that destruction frees exactly those.
//
// Only the record lives here, as plain data with opaque pointers, so that
// every layer (error reports included) can read an instance's status and
// position; what creates, runs and destroys instances is the evaluator's.
#pragma once
#include <cstdint>

struct MacroTable;
struct VarList;
struct FunctionTable;
struct FunctionRecord;
struct LibraryEntry;
struct OperandStack;
struct VarRef;
struct Token;
struct Interpreter;
struct RunState;

// The instance status. Statement completion codes (eval/statements.h) keep
// these two low bits free, so that a status can travel as a completion code
// and one test of STATUS_MASK stops every walk.
enum Status : int16_t {
    STATUS_RUNNING = 0,
    STATUS_ERROR = 1,
    STATUS_EXIT = 2,
    STATUS_MASK = 3
};

enum OwnsBits : uint8_t {
    OWNS_MACROS = 1,
    OWNS_GLOBALS = 2,
    OWNS_FUNCTIONS = 4,
    OWNS_LIBRARIES = 8,
    OWNS_EXITLIST = 16,
    OWNS_ALL = 31
};

// How RunProgram takes its text. The low two bits are the source kind: a
// file (with its arguments), code, or either (0 or both bits), decided by the
// first words; the driver and the Interpret built-in share them.
enum RunFlags {
    INTERP_FILE = 1,
    INTERP_TEXT = 2,
    INTERP_GUESS = INTERP_FILE | INTERP_TEXT,
    INTERP_KIND_MASK = INTERP_GUESS,
    INTERP_NOINHERIT_LOCAL = 4,
    INTERP_LOAD = 8,
    INTERP_NOINHERIT_GLOBAL = 32
};

enum ResultMode { RESULT_HANDED = 0, RESULT_COPIED = 1, RESULT_BORROWED = 2 };

// A script function's integer or float result handed straight to a compiled
// caller, sparing a block for a value that is read once and dropped.
struct ImmediateResult {
    uint8_t kind;   // 0 none, 1 integer, 2 float
    int32_t integer;
    double number;
};

struct ExitCallback {
    ExitCallback* next;
    void (*callback)(Interpreter* interp, void* data);
    void* data;
};

struct Interpreter {
    // shared part
    MacroTable* macros;
    VarList* globals;
    VarList* environment;
    FunctionTable* functions;
    LibraryEntry* libraries;
    ExitCallback* exitList;
    Token* position;
    const char* sourceName;
    uint32_t sourceLine;
    RunState* run;          // the evaluator's working state, the root's
    // own part
    Interpreter* parent;
    Interpreter* child;
    uint8_t owns;
    int32_t resultMode;
    OperandStack* args;
    uint32_t argCount;
    FunctionRecord* function;
    VarRef* result;
    VarRef** locals;
    // Errors and exits travel here, not by unwinding: every step that can
    // fail sets it and returns, and every walk tests it after each step.
    int16_t status;
    int32_t exitCode;
    void* libraryData;
    // host additions
    int32_t depth;          // call depth, for the stack-space check
    uint64_t serial;        // unique per frame (validates va_list values)
    VarRef** argRefs;       // script frames: the arguments in order, for slot access
    Interpreter* nextFree;  // frame records are recycled through a free list
    ImmediateResult* immediateResult;  // set when the caller takes a number as such
};
