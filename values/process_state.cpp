// The process-wide state of values/ (see process_state.h for why each is the
// process's and not an instance's).
#include "values/process_state.h"
#include "values/nameindex.h"

bool RunningBoundProgram = false;
bool (*VariableNamerHook)(Interpreter* frame, const VarRef* target, char* path) = nullptr;
NameIndex KnownNames = {nullptr, 0, 0};
EnvTable* PublishedEnvironment = nullptr;
char** OriginalEnvironment = nullptr;
OrphanList Orphans = {nullptr, 0, 0, false};
