// The C-call table's instance data: made empty for every instance and torn
// down with it. Callbacks outlive it, told that their instance is gone.
#include "lib/os2/cstate.h"

#include <cstdlib>

#include "reports/errors.h"
#include "host/cinterface.h"
#include "host/sandbox.h"
#include "lib/core/library.h"
#include "lib/os2/csignature.h"

void* CCallInit(Interpreter*, void*) {
    CCallState* state = new CCallState;
    state->thread = CurrentThreadId();
    return state;
}

// Libraries stay loaded (they were opened not to unload); blocks that C
// may still hold go with the program that made them.
void CCallCleanup(Interpreter*, void* data) {
    CCallState* state = static_cast<CCallState*>(data);
    if (!state) return;
    for (CCallbackRecord* record : state->callbacks) record->state.store(nullptr);
    for (auto& entry : state->signatures) {
        FreeCallPlan(entry.second->plan);
        delete entry.second;
    }
    for (auto& block : state->blocks) free(reinterpret_cast<void*>(block.first));
    delete state;
}

CCallState* CState(Interpreter* frame) { return static_cast<CCallState*>(LibraryData(frame)); }

bool CCallAllowed(Interpreter* frame) {
    if (!Sandboxed()) return true;
    RuntimeError(frame, MSG_6224);
    return false;
}

CSignature* CachedSignature(Interpreter* frame, CCallState* state, const char* text) {
    auto found = state->signatures.find(text);
    if (found != state->signatures.end()) return found->second;
    CSignature* signature = new CSignature;
    const char* problem = nullptr;
    int where = 0;
    if (!ParseSignature(text, signature, &problem, &where)) {
        delete signature;
        RuntimeError(frame, MSG_6213, text, problem, where);
        return nullptr;
    }
    state->signatures[text] = signature;
    return signature;
}
