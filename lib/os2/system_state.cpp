// The system-services table's instance data: made empty for every instance
// (a nested instance loads its own modules and starts its own companion)
// and torn down with it.
#include <cstdlib>

#include "reports/errors.h"
#include "lib/core/library.h"
#include "lib/os2/builtin_tables.h"
#include "lib/os2/modulecache.h"
#include "lib/os2/os2state.h"
#include "lib/os2/pmclient.h"

void* SystemInit(Interpreter* frame, void*) {
    Os2LibState* state = static_cast<Os2LibState*>(CheckedCalloc(1, sizeof(Os2LibState)));
    state->owner = frame;
    state->companion.regionFd = -1;
    return state;
}

// Modules go first: those in the companion are freed by its requests.
void SystemCleanup(Interpreter*, void* data) {
    Os2LibState* state = static_cast<Os2LibState*>(data);
    if (!state) return;
    FreeModules(state);
    PmShutdown(&state->companion);
    free(state);
}

Os2LibState* SystemState(Interpreter* frame) {
    return static_cast<Os2LibState*>(LibraryData(frame));
}
