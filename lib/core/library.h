// The library framework: built-in tables, their registration in an instance,
// and the accessors through which every built-in reads its arguments, checks
// their types, makes values, calls script code and gives its result.
#pragma once
#include <cstdint>
#include "eval/interpreter.h"
#include "values/datablock.h"

struct OperandStack;
struct FunctionRecord;

// A handler gets the call frame made for its call; its result is given with
// ReturnVar, ReturnLong or ReturnFloat (a handler that gives none makes the
// call void).
typedef void (*LibHandler)(Interpreter* frame);

// The maximum of a table entry that accepts any number of arguments.
constexpr int8_t ARGS_ANY = -1;

// One built-in. A table is an array of these ended by an entry whose name is
// null; tables are constant data.
struct LibFunction {
    const char* name;
    LibHandler handler;
    int8_t min;
    int8_t max;   // ARGS_ANY: no limit
    // Arguments (bit i for argument i, bit 31 for 31 and above) that the
    // handler only reads and hands out no reference into: a text literal
    // there is passed as it stands instead of as a copy. A handler that
    // writes into such an argument would change the program's literal.
    uint32_t lends = 0;
};

constexpr uint32_t LENDS_ALL = 0xFFFFFFFFu;
constexpr uint32_t Lends(int argument) { return 1u << argument; }
constexpr uint32_t LendsFrom(int argument) { return LENDS_ALL << argument; }

// init(frame, inherited data) -> this instance's data: inherited is null at
// the root and the parent entry's data in an instance made by InitFrame.
typedef void* (*LibInit)(Interpreter* frame, void* inherited);
typedef void (*LibCleanup)(Interpreter* frame, void* data);

// One registered table in one instance (new entries go at the head).
struct LibraryEntry {
    LibraryEntry* next;
    const LibFunction* table;
    LibInit init;
    LibCleanup cleanup;
    void* data;
};

// Argument checks of GetArg and CheckVar; used one at a time.
enum CheckCode {
    CHECK_NONE = 0,
    CHECK_WHOLE = 1,     // a byte or long scalar
    CHECK_NUMERIC = 2,   // a byte, long or float scalar
    CHECK_LONG = 4,      // a long scalar
    CHECK_TEXT = 8,      // a one-dimensional byte array with storage, made text
    CHECK_BYTES = 16,    // as CHECK_TEXT, left as it is
    CHECK_ARRAY = 32,    // defined, with at least one dimension left
    CHECK_STRUCT = 64    // a structure scalar
};

// --- the data library's table ----------------------------------------------
// Every table is declared by the layer that defines it (lib/std/tables.h,
// lib/os2/builtin_tables.h, the shell's in driver/); lib/os2 registers all
// but the shell's, which the shell registers in its own instance.
extern const LibFunction DataLibraryTable[];                  // init
void* DataLibraryInit(Interpreter* frame, void* inherited);

// --- registration -----------------------------------------------------------
// The list of tables of a root instance: lib/os2/builtin_tables.h.
void RegisterLibrary(Interpreter* frame, const LibFunction* table, LibInit init,
                     LibCleanup cleanup);
// InitFrame of an instance: each entry of the parent's list registered again
// in the parent's list order, init(record, parent entry's data).
void InheritLibraries(Interpreter* record, const Interpreter* parent);
// DestroyInterpreter: every cleanup, newest entry first, then the entries.
void FreeLibraries(Interpreter* record);
// FindFunction: the first entry named `name` (ignoring case) among the
// instance's tables, newest first; `owner` receives its LibraryEntry.
const LibFunction* FindLibraryFunction(const Interpreter* frame, const char* name,
                                       LibraryEntry** owner);
// FindFunction's fallback: a new record for the built-in named `name`, or null.
FunctionRecord* NewBuiltinRecord(const Interpreter* frame, const char* name);
// CallFunction for a built-in: the count check (5001), then the handler with
// frame->libraryData set. The frame is the call's own, made by InitFrame.
void CallLibraryFunction(Interpreter* frame, const LibFunction* entry, void* libraryData);

// #define name as the decimal text of the value, or as the text itself.
void DefineConstant(Interpreter* frame, const char* name, int32_t value);
void DefineText(Interpreter* frame, const char* name, const char* text);
// Writes the environment-variable globals back into the process environment.
void ExportEnvironment(Interpreter* frame);

// --- arguments and checks ---------------------------------------------------
uint32_t ArgCount(const Interpreter* frame);
// Raises 1404 and returns null when index >= ArgCount.
VarRef* GetArgRaw(Interpreter* frame, uint32_t index);
// GetArgRaw, then the check; raises 5002 and returns null when it fails.
VarRef* GetArg(Interpreter* frame, uint32_t index, int check);
bool CheckVar(Interpreter* frame, VarRef* ref, int check);
Interpreter* ParentInterp(const Interpreter* frame);
void* LibraryData(const Interpreter* frame);
// The name of the function run in the frame (a built-in's as its table has it).
const char* FunctionName(const Interpreter* frame);

// --- reading values (besides those of values/datablock.h) -------------------
bool IsNumeric(const VarRef* ref);
int DataTypeOf(const VarRef* ref);
int Dimensions(const VarRef* ref);

// --- making values: a new temporary VarRef, released with FreeVar -----------
VarRef* NewVar(int type, int dims);
VarRef* NewLong(int32_t value);

// --- results ----------------------------------------------------------------
// mode RESULT_HANDED: the frame takes ref over; RESULT_COPIED: the result is
// a new variable assigned from ref (the handler keeps ref); RESULT_BORROWED:
// the result is ref itself, an lvalue the caller may assign to.
void ReturnVar(Interpreter* frame, VarRef* ref, int mode);
void ReturnLong(Interpreter* frame, int32_t value);
void ReturnFloat(Interpreter* frame, double value);

// --- calling script code ----------------------------------------------------
OperandStack* NewArgList();
void PushArg(OperandStack* stack, VarRef* ref, bool owned);
// CallFunction with the stack's items as arguments; `result` (may be null)
// receives the returned value, still owned by the stack, or null. False when
// the frame's status is set afterwards (error or exit: return at once).
bool CallWithResult(Interpreter* frame, FunctionRecord* function, OperandStack* stack,
                    VarRef** result);
void FreeArgList(OperandStack* stack);
