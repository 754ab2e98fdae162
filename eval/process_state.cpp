// The definitions of eval/'s process-wide state (see process_state.h).
#include "eval/process_state.h"

const char* StackBase = nullptr;
ptrdiff_t StackBudget = 8 << 20;
bool ProgramInterrupted = false;
const LibraryHooks* InstalledLibraries = nullptr;
void (*BindRunnersHook)(CompiledFunction* code) = nullptr;
