// The process-wide state of the front end (see process_state.h for why each
// is the process's and not an instance's).
#include "frontend/process_state.h"

char* ProgramDir = nullptr;
char* ProgramName = nullptr;
char* BindTarget = nullptr;
void (*ReleaseCompiledHook)(CompiledFunction* code) = nullptr;
