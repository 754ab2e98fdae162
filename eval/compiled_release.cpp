// Lends the function table, below the evaluator, the release of a compiled
// form, so that a record goes whole; in place before main runs.
#include "eval/compiled.h"
#include "frontend/functiontable.h"

namespace {
struct InstallCompiledRelease {
    InstallCompiledRelease() { SetCompiledRelease(FreeCompiledFunction); }
} installCompiledRelease;
}  // namespace
