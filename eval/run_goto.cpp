// goto in compiled functions. The walk finds a label by walking the body
// again from the top with effects off and goes on from the label inside
// whatever encloses it: a loop around the label keeps looping, an if whose
// first branch held it skips its else, a switch runs on as matched. The
// search here visits the statements in the same order and resumes each
// enclosing statement the same way.
#include "eval/run_flow.h"
#include "eval/compiled.h"
#include "frontend/token.h"
#include "values/varlist.h"

namespace {

Flow Search(RunContext& cx, const Statement* s, bool* found);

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

Flow SearchLoop(RunContext& cx, const Statement* s, bool* found) {
    Flow flow = Search(cx, s->body, found);
    if (!*found) return FLOW_NEXT;
    if (flow == FLOW_BREAK) return FLOW_NEXT;
    if (!PassEnds(flow)) return flow;
    return ContinueLoop(cx, s);
}

// Only statements are searched: case values and the selector are not
// evaluated on the way, as the walk passes them with effects off.
Flow SearchSwitch(RunContext& cx, const Statement* s, bool* found) {
    for (const Statement* p = s->body; p; p = p->next) {
        if (p->kind == STMT_CASE || p->kind == STMT_DEFAULT) continue;
        Flow flow = Search(cx, p, found);
        if (!*found) continue;
        if (flow == FLOW_BREAK) return FLOW_NEXT;
        if (flow != FLOW_NEXT) return flow;
        return ContinueSwitch(cx, p->next);
    }
    return FLOW_NEXT;
}

Flow Search(RunContext& cx, const Statement* s, bool* found) {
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
    case STMT_IF: {
        Flow flow = Search(cx, s->body, found);
        if (*found || !s->other) return flow;
        return Search(cx, s->other, found);
    }
    case STMT_WHILE:
    case STMT_DO:
    case STMT_FOR: return SearchLoop(cx, s, found);
    case STMT_SWITCH: return SearchSwitch(cx, s, found);
    default: return FLOW_NEXT;
    }
}

} // namespace

Flow ResumeAtLabel(RunContext& cx, const Statement* body, bool* found) {
    *found = false;
    return SearchList(cx, body, found);
}
