// Error nodes of compiled functions: the errors of text that forms no valid
// construct, raised when control reaches them, and found by --check.
#include <unordered_set>
#include "eval/compiled_internal.h"
#include "eval/run_compiled.h"
#include "eval/stackcheck.h"
#include "reports/errors.h"
#include "reports/messages.h"
#include "frontend/token.h"

void RaiseErrorNode(Interpreter* frame, const Node* error) {
    frame->position = error->at;
    switch (error->code) {
    case MSG_8000: StackSpaceError(frame); break;
    case MSG_1501: RuntimeError(frame, MSG_1501, static_cast<int>(error->integer)); break;
    case MSG_1506: RuntimeError(frame, MSG_1506, TokenText(error->integer)); break;
    case MSG_0002:
        RuntimeError(frame, MSG_0002, static_cast<int>(error->integer), TokenText(error->integer));
        break;
    default: RuntimeError(frame, error->code); break;
    }
}

// What came before the error in its construct runs first; a chain (code 0)
// ends in the error its right side raises.
bool RunErrorNode(RunContext& cx, const Node* n, Want, Value*) {
    const Node* parts[] = {n->left, n->right};
    for (const Node* part : parts) {
        if (!part) continue;
        Value v;
        if (!Evaluate(cx, part, WANT_ITEM, &v)) return false;
        ReleaseValue(v);
    }
    if (n->code) RaiseErrorNode(cx.frame, n);
    else if (!cx.frame->status) RuntimeError(cx.frame, MSG_1504);
    return false;
}

// Deep trees check the machine stack at every few levels.
bool RunCheckedNode(RunContext& cx, const Node* n, Want want, Value* out) {
    if (!CheckStackSpace(cx.frame)) return false;
    return n->inner(cx, n, want, out);
}

const Node* FirstError(const CompiledFunction* code) {
    std::unordered_set<const Token*> at;
    for (const Node* n : code->nodes)
        if (n->kind == NODE_ERROR && n->code) at.insert(n->at);
    if (at.empty()) return nullptr;
    const Token* first = nullptr;
    for (const Token* t = code->begin; t && !first; t = t->next)
        if (at.count(t)) first = t;
    for (const Node* n : code->nodes)
        if (n->kind == NODE_ERROR && n->code && n->at == first) return n;
    for (const Node* n : code->nodes)
        if (n->kind == NODE_ERROR && n->code) return n;
    return nullptr;
}
