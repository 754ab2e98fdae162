// The list of built-in tables every root instance starts with, and the hooks
// through which the evaluator (below the library) creates, copies and frees
// an instance's tables and finds and calls a built-in.
#include "lib/os2/builtin_tables.h"
#include "eval/interpreter.h"
#include "lib/core/library.h"
#include "lib/std/stdio_state.h"
#include "lib/std/tables.h"

// Constants of each group live in lib/core/constants.cpp.
void DefineDataLibraryConstants(Interpreter* frame);
void DefineSystemConstants(Interpreter* frame);
void DefineStdioConstants(Interpreter* frame);
void DefineUtilityConstants(Interpreter* frame);
void DefineTimeConstants(Interpreter* frame);

void RegisterBuiltinTables(Interpreter* root) {
    DefineConstant(root, "_OS2_", 1);
    DefineDataLibraryConstants(root);
    RegisterLibrary(root, DataLibraryTable, DataLibraryInit, nullptr);
    RegisterLibrary(root, ScreenTable, nullptr, nullptr);
    RegisterLibrary(root, KeyboardTable, nullptr, nullptr);
    RegisterLibrary(root, CtypeTable, nullptr, nullptr);
    RegisterLibrary(root, MathTable, nullptr, nullptr);
    DefineText(root, "errno", "__errno()");
    RegisterLibrary(root, DiagnosticsTable, nullptr, nullptr);
    DefineSystemConstants(root);
    RegisterLibrary(root, SystemTable, SystemInit, SystemCleanup);
    RegisterLibrary(root, CCallTable, CCallInit, CCallCleanup);
    RegisterLibrary(root, VarArgsTable, nullptr, nullptr);
    DefineStdioConstants(root);
    RegisterLibrary(root, StdioTable, StdioInit, StdioCleanup);
    DefineUtilityConstants(root);
    RegisterLibrary(root, UtilitiesTable, nullptr, nullptr);
    RegisterLibrary(root, StringsTable, StringsInit, StringsCleanup);
    DefineTimeConstants(root);
    RegisterLibrary(root, TimeTable, TimeInit, nullptr);
}

namespace {

constexpr LibraryHooks kLibraryHooks = {
    RegisterBuiltinTables, InheritLibraries, FreeLibraries, NewBuiltinRecord,
    CallLibraryFunction,
};

// In place before main runs, so that every instance, however made, has them.
struct InstallLibraryHooks {
    InstallLibraryHooks() { SetLibraryHooks(&kLibraryHooks); }
} installLibraryHooks;

}  // namespace
