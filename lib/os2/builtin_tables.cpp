// The list of built-in tables every root instance starts with, and the hooks
// through which the evaluator (below the library) creates, copies and frees
// an instance's tables and finds and calls a built-in.
#include "lib/os2/builtin_tables.h"
#include "eval/interpreter.h"
#include "lib/core/library.h"
#include "lib/std/stdio_state.h"

namespace {

// A missing (weak) table is skipped, so the program runs before all tables
// are written.
void RegisterIfPresent(Interpreter* frame, const LibFunction* table, LibInit init,
                       LibCleanup cleanup) {
    if (table) RegisterLibrary(frame, table, init, cleanup);
}

}  // namespace

// Constants of each group live in lib/core/constants.cpp.
void DefineDataLibraryConstants(Interpreter* frame);
void DefineSystemConstants(Interpreter* frame);
void DefineStdioConstants(Interpreter* frame);
void DefineUtilityConstants(Interpreter* frame);
void DefineTimeConstants(Interpreter* frame);

void RegisterBuiltinTables(Interpreter* root) {
    DefineConstant(root, "_OS2_", 1);
    DefineDataLibraryConstants(root);
    RegisterIfPresent(root, DataLibraryTable, DataLibraryInit, nullptr);
    RegisterIfPresent(root, KeyboardTable, nullptr, nullptr);
    RegisterIfPresent(root, CtypeTable, nullptr, nullptr);
    RegisterIfPresent(root, MathTable, nullptr, nullptr);
    DefineText(root, "errno", "__errno()");
    RegisterIfPresent(root, DiagnosticsTable, nullptr, nullptr);
    DefineSystemConstants(root);
    RegisterIfPresent(root, SystemTable, SystemInit, SystemCleanup);
    RegisterIfPresent(root, CCallTable, CCallInit, CCallCleanup);
    RegisterIfPresent(root, VarArgsTable, nullptr, nullptr);
    DefineStdioConstants(root);
    RegisterIfPresent(root, StdioTable, StdioInit, StdioCleanup);
    DefineUtilityConstants(root);
    RegisterIfPresent(root, UtilitiesTable, nullptr, nullptr);
    RegisterIfPresent(root, StringsTable, StringsInit, StringsCleanup);
    DefineTimeConstants(root);
    RegisterIfPresent(root, TimeTable, TimeInit, nullptr);
}

void RegisterShellTable(Interpreter* root) {
    DefineConstant(root, "_SHELL_", 1);
    RegisterIfPresent(root, ShellTable, nullptr, nullptr);
}


namespace {

const LibraryHooks kLibraryHooks = {
    RegisterBuiltinTables, InheritLibraries, FreeLibraries, NewBuiltinRecord,
    CallLibraryFunction,
};

// In place before main runs, so that every instance, however made, has them.
struct InstallLibraryHooks {
    InstallLibraryHooks() { SetLibraryHooks(&kLibraryHooks); }
} installLibraryHooks;

}  // namespace
