// Evaluation of compiled expressions: the runners of logical operators,
// conditionals, constants, variables and commas, and the binding that gives
// every node of a translated body its runner and its numeric fast path.
#include "eval/compiled_internal.h"
#include "eval/run_compiled.h"
#include "eval/run_shared.h"
#include "eval/calls.h"
#include "eval/element_access.h"
#include "eval/stackcheck.h"
#include "frontend/functiontable.h"
#include "eval/intops.h"
#include "eval/numeric_ops.h"
#include "eval/temporaries.h"
#include "reports/errors.h"
#include "frontend/token.h"
#include "values/varlist.h"

namespace {

bool Logical(RunContext& cx, const Node* n, Want, Value* out) {
    if (n->quick && !(n->flags & NODE_QUICK_TRIED) && n->quick(cx, n, out)) return true;
    Value a;
    if (!Evaluate(cx, n->left, WANT_VALUE, &a)) return false;
    bool test = false;
    cx.frame->position = n->token;
    bool ok = TruthOf(cx, a, &test);
    ReleaseValue(a);
    if (!ok) return false;
    if (n->code == TK_AND ? test : !test) {
        Value b;
        if (!Evaluate(cx, n->right, WANT_VALUE, &b)) {
            RuntimeError(cx.frame, MSG_1508);
            return false;
        }
        cx.frame->position = n->at;
        ok = TruthOf(cx, b, &test);
        ReleaseValue(b);
        if (!ok) return false;
    } else if (n->right->skipError) {
        RaiseErrorNode(cx.frame, n->right->skipError);
        return false;
    }
    *out = IntValue(test ? 1 : 0);
    return true;
}

bool Conditional(RunContext& cx, const Node* n, Want want, Value* out) {
    if (want == WANT_VALUE && n->quick && !(n->flags & NODE_QUICK_TRIED) && n->quick(cx, n, out))
        return true;
    Value a;
    if (!Evaluate(cx, n->left, WANT_VALUE, &a)) return false;
    bool test = false;
    cx.frame->position = n->token;
    bool ok = TruthOf(cx, a, &test);
    ReleaseValue(a);
    if (!ok) return false;
    // The untaken branch is read too: a parse error in it is raised, before
    // the second branch or after the first, as it stands in the text.
    if (!test && n->right->skipError) {
        RaiseErrorNode(cx.frame, n->right->skipError);
        return false;
    }
    if (!Evaluate(cx, test ? n->right : n->third, want, out)) {
        RuntimeError(cx.frame, MSG_1507);
        return false;
    }
    if (test && n->third->skipError) {
        ReleaseValue(*out);
        RaiseErrorNode(cx.frame, n->third->skipError);
        return false;
    }
    return true;
}

bool RunConstant(RunContext&, const Node* n, Want want, Value* out) {
    if (want == WANT_VALUE && LoadScalar(n->token->operand.ref, out)) return true;
    *out = ItemValue(n->token, ITEM_BORROWED);
    return true;
}

bool RunGlobal(RunContext&, const Node* n, Want want, Value* out) {
    return Variable(n->token->operand.ref, want, out);
}

bool RunLocal(RunContext& cx, const Node* n, Want want, Value* out) {
    VarRef* ref = LocalSlot(cx, n);
    return ref && Variable(ref, want, out);
}

bool Comma(RunContext& cx, const Node* n, Want want, Value* out) {
    Value a;
    if (!Evaluate(cx, n->left, WANT_NOTHING, &a)) return false;
    ReleaseValue(a);
    return Evaluate(cx, n->right, want, out);
}

} // namespace

namespace {

// Only members hold blocks for the statement (and calls may run anything).
bool HoldsNoBlocks(const Node* n) {
    if (!n) return true;
    if (n->depth > kCheckedDepth) return false;
    if (n->kind == NODE_MEMBER || n->kind == NODE_CALL || n->kind == NODE_INITIALIZER) return false;
    return HoldsNoBlocks(n->left) && HoldsNoBlocks(n->right) && HoldsNoBlocks(n->third);
}

} // namespace

void BindNodeRunner(Node* n) {
    NodeRunner update = QuickUpdateRunner(n);
    if (update && HoldsNoBlocks(n)) n->flags |= NODE_PLAIN_UPDATE;
    if (!update) update = ElementStepRunner(n);
    if (update) {
        n->run = update;
        return;
    }
    switch (n->kind) {
    case NODE_CONSTANT:
        n->run = RunConstant;
        SetImmediate(n);
        break;
    case NODE_GLOBAL: n->run = RunGlobal; break;
    case NODE_LOCAL: n->run = RunLocal; break;
    case NODE_CALL: n->run = CallOf; break;
    case NODE_PREFIX: n->run = Prefix; break;
    case NODE_POSTFIX: n->run = Postfix; break;
    case NODE_BINARY:
        if (n->right->flags & NODE_HAS_EFFECTS) n->flags |= NODE_READ_LATE;
        n->run = BinaryRunner(n->code);
        break;
    case NODE_ASSIGN: {
        const Node* target = n->left;
        bool plainTarget = target->kind == NODE_LOCAL || target->kind == NODE_GLOBAL;
        NodeRunner compound = plainTarget ? CompoundRunner(n->code) : nullptr;
        NodeRunner element = compound ? nullptr : ElementAssignRunner(n);
        NodeRunner variable = plainTarget && n->code == TK_ASSIGN ? AssignVariable : nullptr;
        n->run = compound ? compound : element ? element : variable ? variable : AssignNode;
        break;
    }
    case NODE_LOGICAL: n->run = Logical; break;
    case NODE_CONDITIONAL: n->run = Conditional; break;
    case NODE_INDEX: n->run = IndexRunner(n); break;
    case NODE_MEMBER: n->run = MemberOf; break;
    case NODE_COMMA: n->run = Comma; break;
    case NODE_ERROR: n->run = RunErrorNode; break;
    default: n->run = RunInitializer; break;
    }
}

void BindRunner(Node* n) {
    BindNodeRunner(n);
    if (n->depth > kCheckedDepth && n->depth % 8 == 0) {
        n->inner = n->run;
        n->run = RunCheckedNode;
    }
}

namespace {

// Conditions try their expression's fast path themselves.
void MarkConditionsTried(CompiledFunction* code) {
    for (Statement* s : code->statements) {
        bool condition = s->kind == STMT_IF || s->kind == STMT_WHILE || s->kind == STMT_DO ||
                         s->kind == STMT_FOR;
        if (condition && s->expression && s->expression->quick)
            s->expression->flags |= NODE_QUICK_TRIED;
    }
}

bool IsComparison(int code) {
    return code == TK_EQ || code == TK_NE || code == TK_LT || code == TK_LE || code == TK_GT ||
           code == TK_GE;
}

// Characters (byte elements) and character constants read as numbers where
// only their number counts: operands of comparisons (which compare bytes as
// numbers), indexes, conditions and negations (whose truth is the number's).
// Nowhere else: `x = s[i]` keeps a byte, `s[i] + s[k]` adds as bytes. Runs
// after the numeric fast paths are chosen, before the runners.
void BindCharacterReads(CompiledFunction* code) {
    bool changed = false;
    for (Node* n : code->nodes) {
        if (n->kind == NODE_BINARY && IsComparison(n->code) && !(n->flags & NODE_HAS_EFFECTS)) {
            bool left = ReadCharacters(n->left);
            bool right = ReadCharacters(n->right);
            changed |= left || right;
        } else if (n->kind == NODE_PREFIX && n->code == TK_NOT) {
            changed |= ReadCharacters(n->left);
        } else if (n->kind == NODE_INDEX) {
            ReadCharacters(n->right);
        }
        // A comparison (and what holds it) may now have a fast path:
        // children come before their parents in the list.
        if (changed && !n->quick && (n->kind == NODE_BINARY || n->kind == NODE_PREFIX)) {
            n->flags &= ~NODE_QUICK_BOUND;
            BindQuick(n);
        }
    }
    for (Statement* s : code->statements) {
        bool condition = s->kind == STMT_IF || s->kind == STMT_WHILE || s->kind == STMT_DO ||
                         s->kind == STMT_FOR;
        if (condition && s->expression && s->expression->kind == NODE_INDEX)
            ReadCharacters(s->expression);
    }
}

// Chooses every node's fast path and runner, once per translated body.
void BindCompiled(CompiledFunction* code) {
    for (Node* n : code->nodes) BindQuick(n);
    BindCharacterReads(code);
    for (Node* n : code->nodes) BindRunner(n);
    MarkConditionsTried(code);
}

// In place before main runs, like every start-up hook of the program.
struct InstallRunnerBinder {
    InstallRunnerBinder() { SetRunnerBinder(BindCompiled); }
} installRunnerBinder;

} // namespace
