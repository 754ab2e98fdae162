// goto in compiled functions. A goto searches its label from the top of the
// body, reading (not running) the code on the way, and goes on from the
// label inside whatever encloses it: a loop around the label keeps looping,
// an if whose first branch held it passes over its else, a switch runs on as
// matched. Code read on the way raises its parse errors, in the order the
// search meets them.
#include "eval/run_flow.h"
#include "eval/compiled.h"
#include "eval/compiled_internal.h"
#include "eval/interrupts.h"
#include "reports/errors.h"
#include "frontend/functiontable.h"
#include "host/signals.h"
#include "eval/stackcheck.h"
#include "frontend/token.h"
#include "values/varlist.h"

namespace {

Flow Search(RunContext& cx, const Statement* s, bool* found);

// A parse error met by the search ends it, and the run.
bool Read(RunContext& cx, const Node* n, bool* found) {
    if (PassOverCode(cx, n)) return true;
    *found = true;
    return false;
}

Flow Raise(RunContext& cx, const Node* error, bool* found) {
    RaiseErrorNode(cx.frame, error);
    *found = true;
    return FLOW_STOP;
}

// A list: the statement holding the label runs from there, then the rest.
Flow SearchList(RunContext& cx, const Statement* s, bool* found) {
    for (; s; s = s->next) {
        Flow flow = Search(cx, s, found);
        if (!*found) continue;
        if (flow != FLOW_NEXT) return flow;
        return RunStatementList(cx, s->next);
    }
    return FLOW_NEXT;
}

// A loop's body: a found label goes on with the loop.
Flow SearchBody(RunContext& cx, const Statement* s, bool* found) {
    Flow flow = Search(cx, s->body, found);
    if (!*found) return FLOW_NEXT;
    if (flow != FLOW_BREAK && !PassEnds(flow)) return flow;
    return ContinueLoop(cx, s, flow);
}

Flow SearchDo(RunContext& cx, const Statement* s, bool* found) {
    Flow flow = SearchBody(cx, s, found);
    if (*found) return flow;
    if (s->fault) return Raise(cx, s->fault, found);
    Read(cx, s->expression, found);
    return *found ? FLOW_STOP : FLOW_NEXT;
}

// The head is read in the order a running loop meets it: the test before
// the body, the step after it.
Flow SearchFor(RunContext& cx, const Statement* s, bool* found) {
    if (s->faultStage == FAULT_BEFORE_INIT) return Raise(cx, s->fault, found);
    Search(cx, s->init, found);
    if (*found) return cx.frame->status ? FLOW_STOP : ForAfterInit(cx, s);
    if (s->faultStage == FAULT_AFTER_INIT) return Raise(cx, s->fault, found);
    if (!Read(cx, s->expression, found)) return FLOW_STOP;
    if (s->faultStage == FAULT_AFTER_TEST) return Raise(cx, s->fault, found);
    Flow flow = SearchBody(cx, s, found);
    if (*found) return flow;
    if (!Read(cx, s->increment, found)) return FLOW_STOP;
    return s->other ? Search(cx, s->other, found) : FLOW_NEXT;
}

// Case values are read, not compared, on the way.
Flow SearchSwitch(RunContext& cx, const Statement* s, bool* found) {
    if (!Read(cx, s->expression, found)) return FLOW_STOP;
    for (const Statement* p = s->body; p; p = p->next) {
        if (p->kind == STMT_DEFAULT) continue;
        if (p->kind == STMT_CASE) {
            if (!Read(cx, p->expression, found)) return FLOW_STOP;
            continue;
        }
        Flow flow = Search(cx, p, found);
        if (!*found) continue;
        if (flow == FLOW_BREAK) return FLOW_NEXT;
        if (flow != FLOW_NEXT) return flow;
        return ContinueSwitch(cx, p->next);
    }
    return FLOW_NEXT;
}

Flow SearchIf(RunContext& cx, const Statement* s, bool* found) {
    if (!Read(cx, s->expression, found)) return FLOW_STOP;
    Flow flow = Search(cx, s->body, found);
    if (*found) {
        // The else part is passed over after a label found in the if part.
        if (flow == FLOW_NEXT && !PassOverStatement(cx, s->other)) return FLOW_STOP;
        return flow;
    }
    return s->other ? Search(cx, s->other, found) : FLOW_NEXT;
}

Flow Search(RunContext& cx, const Statement* s, bool* found) {
    if (!CheckStackSpace(cx.frame)) {
        *found = true;
        return FLOW_STOP;
    }
    switch (s->kind) {
    case STMT_LABEL: {
        const char* name = s->token->operand.text;
        if (name && NamesEqual(name, cx.label)) {
            *found = true;
            cx.label = nullptr;
            return s->body ? RunStatement(cx, s->body) : FLOW_NEXT;
        }
        return s->body ? Search(cx, s->body, found) : FLOW_NEXT;
    }
    case STMT_BLOCK: return SearchList(cx, s->body, found);
    case STMT_EXPRESSION:
    case STMT_RETURN: return Read(cx, s->expression, found) ? FLOW_NEXT : FLOW_STOP;
    case STMT_ERROR: return s->skipError ? Raise(cx, s->skipError, found) : FLOW_NEXT;
    case STMT_IF: return SearchIf(cx, s, found);
    case STMT_WHILE:
        if (!Read(cx, s->expression, found)) return FLOW_STOP;
        return SearchBody(cx, s, found);
    case STMT_DO: return SearchDo(cx, s, found);
    case STMT_FOR: return SearchFor(cx, s, found);
    case STMT_SWITCH: return SearchSwitch(cx, s, found);
    default: return FLOW_NEXT;
    }
}

} // namespace

Flow ResumeAtLabel(RunContext& cx, const Statement* body, bool* found) {
    *found = false;
    return SearchList(cx, body, found);
}

void RunCompiled(Interpreter* frame, const CompiledFunction* code) {
    RunContext cx{frame, frame->run, frame->locals,
                  frame->function ? static_cast<uint32_t>(frame->function->nameCount -
                                                          frame->function->paramCount)
                                  : 0u,
                  frame->argRefs, frame->argRefs ? frame->argCount : 0u};
    RunCompiledBody(cx, code);
}


// The body runner: each goto searches the body from the top again.
namespace {

// After a goto has left the body: resumed at its label, for as long as
// gotos leave it again. Out of line, so that a body without one (every
// call's) pays for no register saves.
[[gnu::noinline]] void ResumeAfterGoto(RunContext& cx, const CompiledFunction* code) {
    Flow flow = FLOW_GOTO;
    while (flow == FLOW_GOTO) {
        if (__builtin_expect(BreakRequested != 0, 0) && InterruptPending(cx.frame)) return;
        const char* label = cx.label;
        bool found = false;
        flow = ResumeAtLabel(cx, code->body, &found);
        if (!found) {
            cx.frame->position = code->end;
            RuntimeError(cx.frame, MSG_1405, label);
            return;
        }
    }
}

} // namespace

void RunCompiledBody(RunContext& cx, const CompiledFunction* code) {
    if (!CheckStackSpace(cx.frame)) return;
    Flow flow = RunStatementList(cx, code->body);
    if (__builtin_expect(flow == FLOW_GOTO, 0)) ResumeAfterGoto(cx, code);
}
