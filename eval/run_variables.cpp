// Variables of compiled expressions: a node's local, parameter or global,
// the local made on its first use.
#include "eval/calls.h"
#include "eval/run_compiled.h"
#include "eval/run_shared.h"
#include "frontend/token.h"

VarRef* LocalSlot(RunContext& cx, const Node* n) {
    int32_t slot = n->slot;
    if (slot < 0) {
        uint32_t index = static_cast<uint32_t>(-(slot + 1));
        if (index < cx.frame->argCount && cx.frame->argRefs) return cx.frame->argRefs[index];
    } else if (static_cast<uint32_t>(slot) < cx.localCount && cx.locals[slot]) {
        return cx.locals[slot];
    }
    cx.frame->position = n->token;
    return SlotRef(cx.frame, slot);
}

bool IsVariableNode(const Node* n) { return n->kind == NODE_LOCAL || n->kind == NODE_GLOBAL; }

VarRef* VariableRef(RunContext& cx, const Node* n) {
    return n->kind == NODE_LOCAL ? LocalSlot(cx, n) : n->token->operand.ref;
}

