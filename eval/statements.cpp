// The statement executor: every statement kind run straight from the token
// list, with completion codes instead of unwinding and a walk with effects
// off for code that is not to run (or while a goto looks for its label).
#include "eval/statements.h"
#include <cstdio>
#include "host/signals.h"
#include "eval/calls.h"
#include "eval/expressions.h"
#include "eval/interpreter.h"
#include "eval/temporaries.h"
#include "eval/walk.h"
#include "frontend/errors.h"
#include "frontend/token.h"
#include "values/datablock.h"
#include "values/operandstack.h"
#include "values/varlist.h"

namespace {

// The completion codes a loop lets its body return. Adding them to the mask is what lets a break
// or continue inside the body pass the check in BreakOrContinue.
constexpr int LOOP_BITS = DONE_BREAK | DONE_CONTINUE | DONE_STATEMENT;

Token* Next(Token* t, Interpreter* f) { return StepToken(t, f); }

// A goto search is under way while the shared slot holds a name. A null slot pointer means this
// walk can never search.
bool Searching(const char** label) { return label && *label; }

// One statement's walk: the frame, its stack, and the flags it runs under.
// Code that is not to run (the untaken branch, the rest of a loop after
// break, everything a goto passes while it looks for its label) is walked
// with `active` off instead of being skipped by bracket counting: the walk
// is the only code that knows where a statement ends (an if without braces,
// an else that belongs to an inner if), so the two can never disagree. The
// price is a second walk over the code, which Token::skipEnd memoises.
struct Walk {
    // The frame whose status every step checks after an evaluation.
    Interpreter* f;
    OperandStack* st;
    // Completion codes the enclosing statement accepts. Most handlers filter their result through
    // it, so a code the caller does not expect comes out as 0.
    int mask;
    bool active;
    // One slot shared by every nested walk of a statement. Goto fills it, and a matching label in
    // Dispatch empties it, which ends the search for all of them at once.
    const char** label;
    // Effects happen only when the walk is active and no label is being looked for.
    bool Executing() const { return active && !Searching(label); }
    // Keeps the frame, stack and label slot; only the accepted codes and activity change for the
    // inner walk.
    int Run(Token** cursor, int mask2, bool active2) const {
        return ExecuteStatements(f, st, cursor, mask2, active2, label);
    }
};

// Nonzero once an error or an exit request has been recorded on the frame; every caller stops on
// it.
int StatusOf(Interpreter* f) { return f->status & STATUS_MASK; }

// Moves past a keyword and the ';' after it.
Token* PastSemicolon(Token* t, Interpreter* f) {
    Token* c = Next(t, f);
    if (c && c->code == TK_SEMICOLON) c = Next(c, f);
    return c;
}

int CodeTypeError(Interpreter* f, const Token* t) {
    RuntimeError(f, MSG_0002, t->code, TokenText(t->code));
    // Falls back to STATUS_ERROR when the report leaves no status set, so the caller still sees a
    // nonzero code.
    return StatusOf(f) ? StatusOf(f) : STATUS_ERROR;
}

int Block(const Walk& w, Token* t, Token** cursor) {
    // Starts as plain statement end if the caller wants one, or 0 if the caller keeps walking.
    int c = w.mask & DONE_STATEMENT;
    if (w.active) {
        Token* inner = Next(t, w.f);
        // DONE_STATEMENT is masked off for the inside, so the walk keeps going until the closing
        // brace answers DONE_BLOCK_END.
        c = w.Run(&inner, w.mask & ~DONE_STATEMENT, true);
        if (c == DONE_BLOCK_END) c = w.mask & DONE_STATEMENT;
    }
    *cursor = Next(t->partner, w.f);
    // An inactive block is passed without walking its inside, by jumping to the brace's partner.
    return c;
}

int BreakOrContinue(const Walk& w, Token* t, Token** cursor, int bit) {
    // A break or continue is only valid where an enclosing loop (or a switch, for break) put its
    // bit in the mask; elsewhere it is error 0002.
    if (!(w.mask & bit)) return CodeTypeError(w.f, t);
    *cursor = PastSemicolon(t, w.f);
    // Walked with effects off, it is just the end of one statement.
    return w.Executing() ? bit : (w.mask & DONE_STATEMENT);
}

int Goto(const Walk& w, Token* t, Token** cursor) {
    if (!w.Executing()) {
        *cursor = PastSemicolon(t, w.f);
        return w.mask & DONE_STATEMENT;
    }
    // A goto with no label name or an empty one raises 1209.
    if (!t->operand.text || !t->operand.text[0]) {
        RuntimeError(w.f, MSG_1209);
        return StatusOf(w.f) ? StatusOf(w.f) : STATUS_ERROR;
    }
    *w.label = t->operand.text;
    return DONE_GOTO;
}

int Return(const Walk& w, Token* t, Token** cursor) {
    Token* c = Next(t, w.f);
    // Everything the expression pushes is popped back to this count.
    uint32_t base = w.st->count;
    bool value = false;
    bool executing = w.Executing();
    // The expression is walked even when not executing, so the cursor still lands past it. A bare
    // return leaves value false and stores no result.
    bool ok = c && EvaluateExpression(w.f, w.st, &c, nullptr, &value, executing, true, true);
    *cursor = c;
    if (StatusOf(w.f)) return StatusOf(w.f);
    if (ok && executing && value && !StoreReturnValue(w.f, w.st)) return StatusOf(w.f);
    PopTo(w.st, base);
    return executing ? DONE_RETURN : (w.mask & DONE_STATEMENT);
}

int If(const Walk& w, Token* t, Token** cursor) {
    Token* c = Next(t, w.f);
    // Without execution the condition is only walked past.
    int cond = EvaluateCondition(w.f, w.st, &c, nullptr, w.Executing());
    if (StatusOf(w.f)) return StatusOf(w.f);
    bool searching = Searching(w.label);
    // While a goto searches, the then-branch is walked as active so the label can be found in it.
    int r = w.Run(&c, w.mask | DONE_STATEMENT, searching || (w.active && cond));
    // Example: a goto into the then-branch finds its label there, so foundInIf is true and any
    // else is then walked with effects off.
    bool foundInIf = searching && !Searching(w.label);
    *cursor = c;
    // Break, return, goto or a status from the branch leave at once, with no else walked.
    if (r != 0 && r != DONE_STATEMENT) return w.mask & r;
    if (c && c->code == TK_ELSE) {
        c = Next(c, w.f);
        bool act = !foundInIf && (Searching(w.label) || (w.active && !cond));
        r = w.Run(&c, w.mask | DONE_STATEMENT, act);
        *cursor = c;
    }
    return w.mask & r;
}

int While(const Walk& w, Token* t, Token** cursor) {
    Token* start = Next(t, w.f);
    bool searching = Searching(w.label);
    bool active = w.active;
    int cond, r;
    Token* c;
    do {
        c = start;
        // During a search the condition is walked without effects, and the body below still runs
        // active so the search can reach into it.
        cond = EvaluateCondition(w.f, w.st, &c, nullptr, active && !searching);
        if (StatusOf(w.f)) return StatusOf(w.f);
        r = w.Run(&c, w.mask | LOOP_BITS, searching || (active && cond));
        // The label was found in the body. The loop goes on as if the condition held, so the rest
        // of the code runs normally from there.
        if (searching && !Searching(w.label)) {
            searching = false;
            cond = 1;
        }
        // After a break, r becomes 0 and activity goes off, so any further pass only walks the
        // condition and body to move the cursor.
        if (r == DONE_BREAK) {
            r = 0;
            active = false;
        } else if (r == DONE_CONTINUE) {
            r = DONE_STATEMENT;
        }
    } while (cond && (r == 0 || r == DONE_STATEMENT));
    *cursor = c;
    return w.mask & r;
}

int Do(const Walk& w, Token* t, Token** cursor) {
    Token* bodyStart = Next(t, w.f);
    Token* whilePos = nullptr;
    bool broke = false;
    int r = 0, cond = 0;
    Token* c = bodyStart;
    do {
        c = bodyStart;
        // The body always starts the loop before any condition is looked at.
        r = w.Run(&c, w.mask | LOOP_BITS, w.active);
        // On the first pass a break or continue stops the walk early, so the `while` is not yet
        // found. A second walk of the body with effects off, and a fresh empty label slot, finds
        // where it ends.
        if (!whilePos && (r == DONE_BREAK || r == DONE_CONTINUE)) {
            c = bodyStart;
            const char* none = nullptr;
            int s = ExecuteStatements(w.f, w.st, &c, w.mask | LOOP_BITS, false, &none);
            if (StatusOf(w.f)) return s;
        }
        if (r == DONE_CONTINUE) r = DONE_STATEMENT;
        if (r == DONE_BREAK) {
            r = DONE_STATEMENT;
            broke = true;
        }
        if (r != DONE_STATEMENT) break;
        if (!whilePos) {
            if (!c || c->code != TK_WHILE) {
                RuntimeError(w.f, MSG_1204);
                break;
            }
            // Found once and reused by every later pass.
            whilePos = Next(c, w.f);
        }
        c = whilePos;
        bool searching = Searching(w.label);
        // After a break the condition is walked only to move past it.
        cond = EvaluateCondition(w.f, w.st, &c, nullptr, w.active && !broke && !searching);
        // A search still on after the body ends the loop, so the search goes on after the `do`.
        if (searching) cond = 0;
        if (StatusOf(w.f)) break;
    } while (cond);
    if (StatusOf(w.f)) return StatusOf(w.f);
    // The ';' after `while (...)` is consumed only on a normal end.
    if (r == DONE_STATEMENT && c && c->code == TK_SEMICOLON) c = Next(c, w.f);
    *cursor = c;
    return w.mask & r;
}

Token* PreviousCode(Token* t) {
    // Steps back over marker tokens to the last real token; used to check that the init clause
    // ended at a ';'.
    Token* p = t ? t->prev : nullptr;
    while (p && IsMarker(p)) p = p->prev;
    return p;
}

int ForFormatError(Interpreter* f) {
    RuntimeError(f, MSG_1205);
    return StatusOf(f) ? StatusOf(f) : STATUS_ERROR;
}

// A fourth clause would otherwise run as part of the increment, and the
// test would stand where the script did not put it (a loop without end).
int ForHeadSemicolons(Token* open, Token* close) {
    int count = 0;
    // Walks raw `next` links up to the closing parenthesis. `(i = 0; i < n; i++)` counts 2, and a
    // head with three or more semicolons raises 1205.
    for (Token* t = open->next; t && t != close; t = t->next) count += t->code == TK_SEMICOLON;
    return count;
}

// Runs the loop of an active `for`; *afterBody is where the body walked last
// ended.
int ForLoop(const Walk& w, Token* open, Token* bodyStart, Token** afterBody) {
    Token* close = open->partner;
    if (ForHeadSemicolons(open, close) > 2) return ForFormatError(w.f);
    Token* c = Next(open, w.f);
    // The init clause runs as one statement and must stop at the first ';'.
    int r = w.Run(&c, w.mask | DONE_STATEMENT, true);
    if (r != DONE_STATEMENT) return r;
    Token* before = PreviousCode(c);
    if (!before || before->code != TK_SEMICOLON) return ForFormatError(w.f);
    Token* testPos = c;
    do {
        c = testPos;
        int cond = 1;
        // An empty test (a ';' right away) counts as true.
        if (c && c->code != TK_SEMICOLON) {
            bool searching = Searching(w.label);
            cond = EvaluateCondition(w.f, w.st, &c, nullptr, !searching);
            if (StatusOf(w.f)) return StatusOf(w.f);
            // While searching, the test is taken as true so the body is walked to look for the
            // label.
            if (searching) cond = 1;
        }
        if (!cond) break;
        if (!c || c->code != TK_SEMICOLON) return ForFormatError(w.f);
        Token* incPos = Next(c, w.f);
        c = bodyStart;
        r = w.Run(&c, w.mask | LOOP_BITS, true);
        *afterBody = c;
        if (r == DONE_BREAK) {
            r = 0;
            break;
        }
        if (r == DONE_CONTINUE) r = DONE_STATEMENT;
        if (r != DONE_STATEMENT) break;
        // An empty increment leaves incPos at the closing parenthesis and is skipped.
        if (incPos != close) {
            c = incPos;
            r = w.Run(&c, INCREMENT_MASK, true);
            if (r != DONE_STATEMENT) break;
        }
    } while (!Searching(w.label));
    return r;
}

int For(const Walk& w, Token* t, Token** cursor) {
    Token* open = Next(t, w.f);
    if (!open || open->code != TK_GROUP_OPEN || !open->partner) return ForFormatError(w.f);
    Token* bodyStart = Next(open->partner, w.f);
    Token* afterBody = nullptr;
    int r = DONE_STATEMENT;
    if (w.active) {
        r = ForLoop(w, open, bodyStart, &afterBody);
        if (StatusOf(w.f)) return StatusOf(w.f);
        // A break gave 0, which becomes plain statement end here.
        r &= w.mask;
        if (r == 0) r = DONE_STATEMENT;
    }
    // After a normal or broken loop, or an inactive one, the body is walked with effects off just
    // to find where it ends. Token::skipEnd makes repeats cheap.
    if (!(r & (DONE_RETURN | DONE_GOTO | STATUS_MASK)) && !Searching(w.label)) {
        Token* c = bodyStart;
        const char* none = nullptr;
        int s = ExecuteStatements(w.f, w.st, &c, w.mask | LOOP_BITS, false, &none);
        if (StatusOf(w.f)) return s;
        *cursor = c;
    } else {
        // A search that did not end in the body goes on after it.
        *cursor = afterBody ? afterBody : bodyStart;
    }
    return w.mask & r;
}

struct SwitchState {
    // Points at the top of the switch's own stack, which stays alive through the whole body.
    VarRef* selector;
    // Once set, later case labels are passed without comparing, and statements fall through.
    bool matched = false;
    bool searching = false;
    // Default is taken at most once, so the second arrival at the closing brace ends the switch.
    bool usedDefault = false;
    // Holds the token after `default`, or after its colon if there is one.
    Token* defaultPos = nullptr;
};

// A `case` label: its value is compared only while nothing has matched.
bool SwitchCase(const Walk& w, SwitchState* s, Token** cursor) {
    Token* c = Next(*cursor, w.f);
    // The case value gets its own stack so the statement stack is not disturbed.
    OperandStack cs;
    InitStack(&cs);
    bool exec = !s->matched && !s->searching;
    bool value = false;
    bool ok = c && EvaluateExpression(w.f, &cs, &c, nullptr, &value, exec, false, true);
    if (!ok || !value) {
        ClearStack(&cs);
        // A case with no value raises 1208.
        RuntimeError(w.f, MSG_1208);
        return false;
    }
    if (c && c->code == TK_CASE_COLON) c = Next(c, w.f);
    if (exec) {
        VarRef* v = ItemRef(cs.top);
        if (!CheckDefined(v, w.f)) {
            ClearStack(&cs);
            return false;
        }
        // A match needs CompareValues to return 0.
        s->matched = CompareValues(s->selector, v) == 0;
    }
    ClearStack(&cs);
    *cursor = c;
    return true;
}

int SwitchBody(const Walk& w, SwitchState* s, Token* open) {
    Token* end = open->partner;
    Token* p = Next(open, w.f);
    for (;;) {
        if (!p) return CodeTypeError(w.f, end);
        // Example: `switch (x) { default: a; case 1: b; }` with x = 2. Case 1 fails and b is
        // walked past. At the brace the walk jumps back after `default`, runs a, falls through to
        // b, and ends.
        if (p == end) {
            if (s->matched || !s->defaultPos || s->usedDefault) return DONE_STATEMENT;
            s->matched = s->usedDefault = true;
            p = Next(s->defaultPos, w.f);
            continue;
        }
        if (p->code == TK_DEFAULT) {
            s->defaultPos = p;
            p = Next(p, w.f);
            if (p && p->code == TK_CASE_COLON) {
                s->defaultPos = p;
                p = Next(p, w.f);
            }
            continue;
        }
        if (p->code == TK_CASE) {
            if (!SwitchCase(w, s, &p)) return StatusOf(w.f) ? StatusOf(w.f) : STATUS_ERROR;
            continue;
        }
        // Statements run only once a case has matched, or to let a search look inside them.
        int r = w.Run(&p, w.mask | DONE_BREAK | DONE_STATEMENT, s->matched || s->searching);
        // A label found here starts execution from that point, as if a case had matched.
        if (s->searching && !Searching(w.label)) {
            s->matched = true;
            s->searching = false;
        }
        // A break ends only the switch, as a plain statement end.
        if (r == DONE_BREAK) return DONE_STATEMENT;
        if (r != DONE_STATEMENT) return r;
    }
}

int Switch(const Walk& w, Token* t, Token** cursor) {
    Token* c = Next(t, w.f);
    OperandStack sel;
    InitStack(&sel);
    bool value = false;
    // The selector is evaluated on its own stack, kept until the body is done.
    bool ok = c && EvaluateExpression(w.f, &sel, &c, nullptr, &value, w.Executing(), false, true);
    int r = DONE_STATEMENT;
    if (!ok || !value) {
        RuntimeError(w.f, MSG_1206);
        r = StatusOf(w.f) ? StatusOf(w.f) : STATUS_ERROR;
    } else if (!c || c->code != TK_BLOCK_OPEN || !c->partner) {
        RuntimeError(w.f, MSG_1207);
        r = StatusOf(w.f) ? StatusOf(w.f) : STATUS_ERROR;
    } else if (w.active) {
        SwitchState s;
        s.selector = ItemRef(sel.top);
        s.searching = Searching(w.label);
        // An undefined selector is an error only when actually switching, not while searching.
        if (!s.searching && !CheckDefined(s.selector, w.f)) r = StatusOf(w.f);
        else r = w.mask & SwitchBody(w, &s, c);
    }
    ClearStack(&sel);
    // On error the cursor stays at the token where checking stopped rather than past the body.
    if (c && c->code == TK_BLOCK_OPEN && c->partner && !(r & STATUS_MASK)) *cursor = Next(c->partner, w.f);
    else *cursor = c;
    return r;
}

int ExpressionStatement(const Walk& w, Token* t, Token** cursor) {
    Token* c = t;
    bool value = false;
    // Walked without effects when not executing, so the cursor still moves past it.
    bool ok = EvaluateExpression(w.f, w.st, &c, nullptr, &value, w.Executing(), true, true);
    *cursor = c;
    if (StatusOf(w.f)) return StatusOf(w.f);
    if (!ok) return CodeTypeError(w.f, t);
    return w.mask & DONE_STATEMENT;
}

int Dispatch(const Walk& w, Token* t, Token** cursor) {
    switch (t->code) {
    case TK_BLOCK_OPEN: return Block(w, t, cursor);
    // The cursor is left at the brace; Block moves past it through its partner.
    case TK_BLOCK_CLOSE: return DONE_BLOCK_END;
    case TK_LABEL:
        // Names are compared with NamesEqual. Emptying the slot ends the search for every walk
        // sharing it.
        if (Searching(w.label) && t->operand.text && NamesEqual(*w.label, t->operand.text))
            *w.label = nullptr;
        *cursor = Next(t, w.f);
        // A label is not a statement end. Returning 0 keeps the walk in ExecuteStatements going to
        // the code after it.
        return 0;
    case TK_BREAK: return BreakOrContinue(w, t, cursor, DONE_BREAK);
    case TK_CONTINUE: return BreakOrContinue(w, t, cursor, DONE_CONTINUE);
    case TK_GOTO: return Goto(w, t, cursor);
    case TK_RETURN: return Return(w, t, cursor);
    case TK_IF: return If(w, t, cursor);
    case TK_WHILE: return While(w, t, cursor);
    case TK_DO: return Do(w, t, cursor);
    case TK_FOR: return For(w, t, cursor);
    case TK_SWITCH: return Switch(w, t, cursor);
    default: return ExpressionStatement(w, t, cursor);
    }
}

} // namespace

// The value given to `return` becomes the frame's own result.
bool StoreReturnValue(Interpreter* f, OperandStack* st) {
    StackItem* item = st->top;
    VarRef* value = ItemRef(item);
    VarRef* result;
    // A literal is copied as text into a new byte variable.
    if (value->literal) {
        result = AllocVarRef();
        NewVar(result, KRO_BYTE, 1);
        if (!AssignText(result, f, value)) {
            FreeVar(result);
            return false;
        }
    } else {
        if (!CheckDefined(value, f)) return false;
        // The item is relabelled so it no longer counts as owned by the stack.
        if (item->kind == ITEM_OWNED && value->flags == 0) {
            // A temporary already belongs to nobody else: take it over.
            item->kind = ITEM_CELL;
            result = value;
        } else if (VarRef* moved = MoveReturnedLocal(f, value)) {
            result = moved;
        } else {
            result = CopyForPassing(f, value, IsConstantItem(item));
            if (!result) return false;
        }
    }
    // A result stored by an earlier return in the same frame is freed first.
    if (f->result) FreeVar(f->result);
    f->result = result;
    f->resultMode = RESULT_HANDED;
    return true;
}

// Set once an interrupt request has been taken.
bool ProgramInterrupted = false;

bool InterruptPending(Interpreter* f) {
    // Clearing the flag makes one request stop the program only once.
    if (!BreakRequested) return false;
    BreakRequested = 0;
    fputs("\n^C\n", stdout);
    fflush(stdout);
    ProgramInterrupted = true;
    // The walk then returns the exit status this records.
    RequestExit(f, kInterruptedStatus);
    return true;
}


int ExecuteStatements(Interpreter* f, OperandStack* st, Token** cursor, int mask, bool active,
                      const char** label) {
    Walk w{f, st, mask, active, label};
    // A statement walked with effects off always ends at the same token: the
    // first such walk remembers it.
    Token* start = *cursor;
    // Only a one-statement walk with effects off and no search qualifies, because only then does
    // the end depend on the tokens alone.
    bool memo = !active && (mask & DONE_STATEMENT) && !Searching(label) && start;
    if (memo && start->skipEnd) {
        *cursor = start->skipEnd;
        return DONE_STATEMENT;
    }
    Token* t = start;
    for (;;) {
        // The stack-space and interrupt checks are paid only when code really runs.
        if (active) {
            if (!CheckStackSpace(f)) return StatusOf(f);
            if (InterruptPending(f)) return StatusOf(f);
        }
        if (!t) {
            // Running out of tokens before a statement ends raises 1504.
            RuntimeError(f, MSG_1504);
            return StatusOf(f) ? StatusOf(f) : STATUS_ERROR;
        }
        uint32_t base = st->count;
        size_t mark = KeepAliveMark();
        Token* next = t;
        int c = Dispatch(w, t, &next);
        // Stack items and kept-alive temporaries last only until their statement ends.
        PopTo(st, base);
        ReleaseKeepAlive(mark);
        // A status recorded on the frame wins over the status code a handler returned.
        if (c & STATUS_MASK) c = StatusOf(f) ? StatusOf(f) : c;
        // 0 means keep walking: inside a block, or after a label.
        if (c != 0) {
            if (c != DONE_BLOCK_END) *cursor = next;
            else *cursor = t;
            // Stored only after an error-free normal end, so a failed walk is never remembered.
            if (memo && c == DONE_STATEMENT && !f->status && next) start->skipEnd = next;
            return c;
        }
        t = next;
    }
}
