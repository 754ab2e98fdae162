// Making and freeing the evaluator's working state of a root instance.
#include "eval/runstate.h"
#include <cstdlib>
#include "values/datablock.h"

RunState* NewRunState() { return new RunState{}; }

void FreeRunState(RunState* state) {
    if (!state) return;
    for (uint32_t i = 0; i < state->spareCount; i++) FreeVar(state->spareCells[i]);
    free(state->held);
    delete state;
}
