// The evaluator's working state of a root instance: making and freeing it,
// and what its alias stack tells about a list of globals.
#include "eval/runstate.h"
#include <cstdlib>
#include "eval/calls.h"
#include "values/datablock.h"
#include "values/varlist.h"

RunState* NewRunState() { return new RunState{}; }

void FreeRunState(RunState* state) {
    if (!state) return;
    for (uint32_t i = 0; i < state->spareCount; i++) FreeVar(state->spareCells[i]);
    while (state->heldCount > 0) ReleaseBlock(state->held[--state->heldCount]);
    free(state->held);
    delete state;
}

VarList* GlobalsForNewNames(Interpreter* frame) {
    VarList* list = frame->globals;
    for (;;) {
        bool alias = false;
        for (const AliasScope& a : frame->run->aliases) alias = alias || a.list == list;
        if (!alias || !list->parent) return list;
        list = list->parent;
    }
}

bool AliasesBindFunctionsOf(const VarList* aliases, const Interpreter* frame) {
    for (const AliasScope& a : frame->run->aliases)
        if (a.list == aliases) return a.kept != frame->functions;
    return true;
}
