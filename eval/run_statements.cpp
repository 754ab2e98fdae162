// Statements of compiled functions. Control flows by the returned Flow
// instead of completion masks: the translator has already checked every
// break and continue against its loop, so only the executed path matters.
#include "eval/calls.h"
#include "eval/element_access.h"
#include "eval/stackcheck.h"
#include "frontend/functiontable.h"
#include "eval/compiled_internal.h"
#include "eval/run_compiled.h"
#include "eval/run_flow.h"
#include "eval/interrupts.h"
#include "eval/temporaries.h"
#include "reports/errors.h"
#include "host/signals.h"

namespace {

// Code passed over without running is still read to its end: a parse error
// in it is raised there.
inline bool PassOver(RunContext& cx, const Statement* s) {
    if (__builtin_expect(s && s->skipError != nullptr, 0)) {
        RaiseErrorNode(cx.frame, s->skipError);
        return false;
    }
    return true;
}

inline bool PassOver(RunContext& cx, const Node* n) {
    if (__builtin_expect(n && n->skipError != nullptr, 0)) {
        RaiseErrorNode(cx.frame, n->skipError);
        return false;
    }
    return true;
}

[[gnu::always_inline]] inline Flow RunOne(RunContext& cx, const Statement* s);
// Each kind's runner stays a function of its own (declared so before any is
// defined), so that the dispatch is a jump and a block's statements run
// without the loops' register saves.
[[gnu::noinline]] Flow Return(RunContext& cx, const Statement* s);
[[gnu::noinline]] Flow While(RunContext& cx, const Statement* s);
[[gnu::noinline]] Flow Do(RunContext& cx, const Statement* s);
[[gnu::noinline]] Flow For(RunContext& cx, const Statement* s);
[[gnu::noinline]] Flow Switch(RunContext& cx, const Statement* s);
[[gnu::noinline]] Flow RunStatements(RunContext& cx, const Statement* s);

// The truth of a condition; a raised error leaves the frame's status set.
bool GeneralCondition(RunContext& cx, const Node* n, bool* truth) {
    size_t mark = KeepAliveMark(cx.run);
    Value v;
    bool ok = Evaluate(cx, n, WANT_VALUE, &v);
    if (!ok) {
        RuntimeError(cx.frame, MSG_1503);
    } else if (v.tag == VAL_INT) {
        *truth = v.l != 0;
    } else if (v.tag == VAL_FLOAT) {
        *truth = v.f != 0.0 && v.f == v.f;
    } else {
        int t = 0;
        ok = GetBool(RefOf(v), cx.frame, &t) != 0;
        *truth = t != 0;
        ReleaseValue(v);
    }
    ReleaseKeepAlive(cx.run, mark);
    return ok && !cx.frame->status;
}

// Numeric conditions, the commonest, take their truth from the fast path.
inline bool Condition(RunContext& cx, const Node* n, bool* truth) {
    Value v;
    if (n->quick && n->quick(cx, n, &v)) {
        *truth = v.tag == VAL_INT ? v.l != 0 : (v.f != 0.0 && v.f == v.f);
        return true;
    }
    return GeneralCondition(cx, n, truth);
}

inline bool Expression(RunContext& cx, const Node* n) {
    Value v;
    if (n->flags & NODE_PLAIN_UPDATE) {
        // Its general fallback may still give a made item.
        if (!n->run(cx, n, WANT_NOTHING, &v)) return false;
        ReleaseValue(v);
        return true;
    }
    size_t mark = KeepAliveMark(cx.run);
    // A dropped value needs no inline read of a variable: the runner itself.
    if (n->run(cx, n, WANT_NOTHING, &v)) ReleaseValue(v);
    ReleaseKeepAlive(cx.run, mark);
    return !cx.frame->status;
}

// `return local;` of a structure: the result takes the local's block, which
// the end of the call would free right after copying it.
bool ReturnMoved(RunContext& cx, const Node* e) {
    if (e->kind != NODE_LOCAL || e->slot < 0 || static_cast<uint32_t>(e->slot) >= cx.localCount)
        return false;
    VarRef* local = cx.locals[e->slot];
    if (!local || local->flags != 1 || !MovableStructure(local)) return false;
    Interpreter* f = cx.frame;
    // The local's own record becomes the result: nothing runs in this call
    // after its return, and the slot left empty is not freed at its end.
    VarRef* result = local;
    result->index = 0;
    result->flags = 0;
    cx.locals[e->slot] = nullptr;
    if (f->result) FreeVar(f->result);
    f->result = result;
    f->resultMode = RESULT_HANDED;
    return true;
}

Flow Return(RunContext& cx, const Statement* s) {
    const Node* e = s->expression;
    if (!e) return FLOW_RETURN;
    Value v;
    // A number for a caller that takes it as such: straight from the fast path.
    ImmediateResult* r = cx.frame->immediateResult;
    if (r && e->quick && e->quick(cx, e, &v)) {
        r->kind = v.tag == VAL_INT ? 1 : 2;
        if (v.tag == VAL_INT) r->integer = v.l;
        else r->number = v.f;
        return FLOW_RETURN;
    }
    if (ReturnMoved(cx, e)) return FLOW_RETURN;
    size_t mark = KeepAliveMark(cx.run);
    bool ok = Evaluate(cx, e, WANT_VALUE, &v);
    if (ok && IsImmediate(v) && cx.frame->immediateResult) {
        ImmediateResult* r = cx.frame->immediateResult;
        r->kind = v.tag == VAL_INT ? 1 : 2;
        if (v.tag == VAL_INT) r->integer = v.l;
        else r->number = v.f;
    } else if (ok && IsImmediate(v)) {
        Interpreter* f = cx.frame;
        VarRef* result = AllocVarRef();
        NewVar(result, v.tag == VAL_INT ? KRO_INT : KRO_FLOAT, 0);
        StoreInto(&result->block->value, result->block->type, v);
        if (f->result) FreeVar(f->result);
        f->result = result;
        f->resultMode = RESULT_HANDED;
    } else if (ok) {
        OperandStack st;
        InitStack(&st);
        PushValue(&st, v);
        StoreReturnValue(cx.frame, &st);
        ClearStack(&st);
    }
    ReleaseKeepAlive(cx.run, mark);
    return cx.frame->status ? FLOW_STOP : FLOW_RETURN;
}


// A loop that ends passes over its body once more (and, after a break, its
// condition first).
Flow While(RunContext& cx, const Statement* s) {
    for (;;) {
        bool truth = false;
        if (!Condition(cx, s->expression, &truth)) return FLOW_STOP;
        if (!truth) return PassOver(cx, s->body) ? FLOW_NEXT : FLOW_STOP;
        Flow flow = RunOne(cx, s->body);
        if (flow == FLOW_BREAK)
            return PassOver(cx, s->expression) && PassOver(cx, s->body) ? FLOW_NEXT : FLOW_STOP;
        if (!PassEnds(flow)) return flow;
    }
}

// The rest of a do loop after a pass of its body: the missing while of a
// malformed one, then the condition (only read after a break).
Flow DoAfterPass(RunContext& cx, const Statement* s, Flow flow, bool first) {
    bool broke = flow == FLOW_BREAK;
    if (first && (broke || flow == FLOW_CONTINUE) && !PassOver(cx, s->body)) return FLOW_STOP;
    if (!broke && !PassEnds(flow)) return flow;
    if (first && s->fault) {
        RaiseErrorNode(cx.frame, s->fault);
        return FLOW_STOP;
    }
    if (broke) return PassOver(cx, s->expression) ? FLOW_NEXT : FLOW_STOP;
    return FLOW_CONTINUE;   // go on: test the condition
}

Flow Do(RunContext& cx, const Statement* s) {
    for (bool first = true;; first = false) {
        Flow flow = DoAfterPass(cx, s, RunOne(cx, s->body), first);
        if (flow != FLOW_CONTINUE) return flow;
        bool truth = false;
        if (!Condition(cx, s->expression, &truth)) return FLOW_STOP;
        if (!truth) return FLOW_NEXT;
    }
}

Flow Fault(RunContext& cx, const Statement* s) {
    RaiseErrorNode(cx.frame, s->fault);
    return FLOW_STOP;
}

// The step of a for loop: an expression, or (rarely) another statement.
inline Flow ForStep(RunContext& cx, const Statement* s) {
    if (!s->increment && !s->other) return FLOW_NEXT;
    // Ctrl+C after the body's last statement stops before the step.
    if (__builtin_expect(BreakRequested != 0, 0) && InterruptPending(cx.frame)) return FLOW_STOP;
    if (s->increment) return Expression(cx, s->increment) ? FLOW_NEXT : FLOW_STOP;
    return RunOne(cx, s->other);
}

// A for loop from its test on (its start, or a goto into its body).
Flow ForFromTest(RunContext& cx, const Statement* s) {
    for (;;) {
        if (s->expression) {
            bool truth = false;
            if (!Condition(cx, s->expression, &truth)) return FLOW_STOP;
            if (!truth) break;
        }
        if (__builtin_expect(s->faultStage == FAULT_AFTER_TEST, 0)) return Fault(cx, s);
        Flow flow = RunOne(cx, s->body);
        if (flow == FLOW_BREAK) break;
        if (!PassEnds(flow)) return flow;
        flow = ForStep(cx, s);
        if (flow != FLOW_NEXT) return flow;
    }
    return PassOver(cx, s->body) ? FLOW_NEXT : FLOW_STOP;
}

Flow For(RunContext& cx, const Statement* s) {
    if (__builtin_expect(s->faultStage == FAULT_BEFORE_INIT, 0)) return Fault(cx, s);
    const Statement* init = s->init;
    if (init->kind == STMT_EXPRESSION) {
        if (!Expression(cx, init->expression)) return FLOW_STOP;
    } else if (init->kind != STMT_EMPTY) {
        Flow flow = RunOne(cx, init);
        if (flow != FLOW_NEXT) return flow;
    }
    if (__builtin_expect(s->faultStage == FAULT_AFTER_INIT, 0)) return Fault(cx, s);
    return ForFromTest(cx, s);
}

// The selector as a variable for the general comparison: a number made into
// a cell on `st`; a variable stays itself, so a case that changes it is seen.
VarRef* ComparedRef(Value& v, OperandStack* st) {
    if (!IsImmediate(v)) return RefOf(v);
    PushValue(st, v);
    return ItemRef(st->top);
}

// Compares a case's value with the selector: the case value must be
// defined, the selector is read as it is at this moment.
bool CaseMatches(RunContext& cx, Value selector, const Statement* item, bool* match) {
    size_t mark = KeepAliveMark(cx.run);
    Value v;
    if (!Evaluate(cx, item->expression, WANT_VALUE, &v)) {
        RuntimeError(cx.frame, MSG_1208);
        ReleaseKeepAlive(cx.run, mark);
        return false;
    }
    cx.frame->position = item->at;
    if (selector.tag == VAL_REF) LoadScalar(selector.ref, &selector);
    bool ok = true;
    if (selector.tag == VAL_INT && v.tag == VAL_INT) {
        *match = selector.l == v.l;
    } else {
        OperandStack st;
        InitStack(&st);
        VarRef* value = ComparedRef(v, &st);
        ok = CheckDefined(value, cx.frame);
        if (ok) *match = CompareValues(ComparedRef(selector, &st), value) == 0;
        ClearStack(&st);
    }
    ReleaseValue(v);
    ReleaseKeepAlive(cx.run, mark);
    return ok;
}

// Labels are looked at only until one matches; the default is taken at the
// end of the body when nothing matched, and the run falls through from it.
Flow SwitchBody(RunContext& cx, const Statement* s, const Value& selector) {
    const Statement* defaultAt = nullptr;
    for (const Statement* p = s->body; p; p = p->next) {
        if (p->kind == STMT_DEFAULT) {
            defaultAt = p;
        } else if (p->kind == STMT_CASE) {
            bool matched = false;
            if (!CaseMatches(cx, selector, p, &matched)) return FLOW_STOP;
            if (matched) return ContinueSwitch(cx, p->next);
        } else if (!PassOver(cx, p)) {
            return FLOW_STOP;
        }
    }
    return defaultAt ? ContinueSwitch(cx, defaultAt->next) : FLOW_NEXT;
}

Flow Switch(RunContext& cx, const Statement* s) {
    size_t mark = KeepAliveMark(cx.run);
    Value selector;
    Flow flow = FLOW_STOP;
    if (!Evaluate(cx, s->expression, WANT_ITEM, &selector)) {
        RuntimeError(cx.frame, MSG_1206);
    } else {
        cx.frame->position = s->at;
        if (IsImmediate(selector) || CheckDefined(RefOf(selector), cx.frame))
            flow = SwitchBody(cx, s, selector);
        ReleaseValue(selector);
    }
    ReleaseKeepAlive(cx.run, mark);
    return flow;
}

// Statements other than expressions, out of line: the commonest statement,
// an expression, is run where the list is stepped through, without this switch's
// register saves.
[[gnu::noinline]] Flow If(RunContext& cx, const Statement* s) {
    bool truth = false;
    if (!Condition(cx, s->expression, &truth)) return FLOW_STOP;
    if (truth) {
        Flow flow = RunOne(cx, s->body);
        if (flow == FLOW_NEXT && !PassOver(cx, s->other)) return FLOW_STOP;
        return flow;
    }
    if (!PassOver(cx, s->body)) return FLOW_STOP;
    return s->other ? RunOne(cx, s->other) : FLOW_NEXT;
}

// A statement that raises its error whenever it is reached.
[[gnu::noinline]] Flow RunError(RunContext& cx, const Statement* s) {
    size_t mark = KeepAliveMark(cx.run);
    Value v;
    if (Evaluate(cx, s->expression, WANT_NOTHING, &v)) ReleaseValue(v);
    ReleaseKeepAlive(cx.run, mark);
    return cx.frame->status ? FLOW_STOP : FLOW_NEXT;
}

// A labelled statement, out of line: the statement runner inlined here
// would cost the dispatch below its register saves on every statement.
[[gnu::noinline]] Flow RunLabeled(RunContext& cx, const Statement* s) {
    return s->body ? RunOne(cx, s->body) : FLOW_NEXT;
}

[[gnu::always_inline]] inline Flow Dispatch(RunContext& cx, const Statement* s) {
    switch (s->kind) {
    case STMT_EMPTY: return FLOW_NEXT;
    case STMT_BLOCK: return RunStatements(cx, s->body);
    case STMT_IF: return If(cx, s);
    case STMT_WHILE: return While(cx, s);
    case STMT_DO: return Do(cx, s);
    case STMT_FOR: return For(cx, s);
    case STMT_RETURN: return Return(cx, s);
    case STMT_BREAK: return FLOW_BREAK;
    case STMT_CONTINUE: return FLOW_CONTINUE;
    case STMT_SWITCH: return Switch(cx, s);
    case STMT_LABEL: return RunLabeled(cx, s);
    case STMT_GOTO:
        cx.label = s->token->operand.text;
        return FLOW_GOTO;
    case STMT_ERROR: return RunError(cx, s);
    default: return FLOW_STOP;
    }
}

// Statements nest without bound: every few levels one checks the stack, out
// of line, so the common dispatch needs no frame of its own.
[[gnu::noinline]] Flow RunDeep(RunContext& cx, const Statement* s) {
    if (!CheckStackSpace(cx.frame)) return FLOW_STOP;
    return Dispatch(cx, s);
}

[[gnu::noinline]] Flow RunOther(RunContext& cx, const Statement* s) {
    if (__builtin_expect(s->checksStack, 0)) return RunDeep(cx, s);
    return Dispatch(cx, s);
}

// Every statement looks at the interrupt flag (a loop's body is at least one
// statement, so Ctrl+C ends any loop), inline since it is nearly never set.
// The stack is checked by compound statements (RunOther) and on entry to
// every body, not here.
[[gnu::always_inline]] inline Flow RunOne(RunContext& cx, const Statement* s) {
    Interpreter* f = cx.frame;
    f->position = s->token;
    if (__builtin_expect(BreakRequested != 0, 0) && InterruptPending(f)) return FLOW_STOP;
    if (s->kind == STMT_EXPRESSION) return Expression(cx, s->expression) ? FLOW_NEXT : FLOW_STOP;
    return RunOther(cx, s);
}

// A block's list, or the body's, from `s` on.
Flow RunStatements(RunContext& cx, const Statement* s) {
    for (; s; s = s->next) {
        Flow flow = RunOne(cx, s);
        if (flow != FLOW_NEXT) return flow;
    }
    return FLOW_NEXT;
}

} // namespace

Flow RunStatement(RunContext& cx, const Statement* s) { return RunOne(cx, s); }
Flow RunStatementList(RunContext& cx, const Statement* s) { return RunStatements(cx, s); }

Flow ContinueLoop(RunContext& cx, const Statement* loop, Flow pass) {
    if (loop->kind == STMT_WHILE) {
        if (pass == FLOW_BREAK)
            return PassOver(cx, loop->expression) && PassOver(cx, loop->body) ? FLOW_NEXT : FLOW_STOP;
        return While(cx, loop);
    }
    if (loop->kind == STMT_DO) {
        Flow flow = DoAfterPass(cx, loop, pass, true);
        if (flow != FLOW_CONTINUE) return flow;
        bool truth = false;
        if (!Condition(cx, loop->expression, &truth)) return FLOW_STOP;
        return truth ? Do(cx, loop) : FLOW_NEXT;
    }
    if (pass == FLOW_BREAK) return PassOver(cx, loop->body) ? FLOW_NEXT : FLOW_STOP;
    Flow flow = ForStep(cx, loop);
    if (flow != FLOW_NEXT) return flow;
    return ForFromTest(cx, loop);
}

Flow ForAfterInit(RunContext& cx, const Statement* loop) {
    if (loop->faultStage == FAULT_AFTER_INIT) return Fault(cx, loop);
    return ForFromTest(cx, loop);
}

bool PassOverCode(RunContext& cx, const Node* n) { return PassOver(cx, n); }
bool PassOverStatement(RunContext& cx, const Statement* s) { return PassOver(cx, s); }

Flow ContinueSwitch(RunContext& cx, const Statement* item) {
    for (; item; item = item->next) {
        if (item->kind == STMT_DEFAULT) continue;
        if (item->kind == STMT_CASE) {
            if (!PassOver(cx, item)) return FLOW_STOP;
            continue;
        }
        Flow flow = RunOne(cx, item);
        if (flow == FLOW_BREAK) return FLOW_NEXT;
        if (flow != FLOW_NEXT) return flow;
    }
    return FLOW_NEXT;
}
