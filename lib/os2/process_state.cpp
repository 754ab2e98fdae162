// The process-wide state of the system services (see process_state.h for
// why each is the process's and not an instance's).
#include "lib/os2/process_state.h"

int PendingScanCode = 0;
