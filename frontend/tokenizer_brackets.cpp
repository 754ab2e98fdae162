// Brackets of the tokenizer: partners of closing brackets, call and
// grouping parentheses, the three kinds of colon, and the cutting out of
// function definitions with their scopes.
#include <cstdlib>
#include <cstring>
#include "frontend/functiontable.h"
#include "reports/instance.h"
#include "reports/errors.h"
#include "frontend/tokenizer_internal.h"

namespace tokenizer {

namespace {

// closed pairs whole; null when the scope's first token comes first.
template <typename Stop>
Token* WalkBack(Translation& tr, Token* from, Stop stop) {
    // Moving backwards, a token that has a partner is jumped to that partner, so a closed pair is
    // passed over whole. The stop test runs before the scope check, so the scope's first token can
    // itself be returned.
    for (Token* t = from; t; t = t->prev) {
        if (stop(t)) return t;
        if (t == tr.scope->first) return nullptr;
        if (t->partner) t = t->partner;
    }
    return nullptr;
}


}  // namespace

// --- scopes -------------------------------------------------------------------

void FinishScope(Translation& tr, BracketScope& scope) {
    // Only the first non-zero counter is reported, in the order braces, call parens, group parens,
    // brackets, then conditionals. The scope is registered either way, then its name is freed and
    // the record reset.
    struct Count {
        int32_t value;
        int kind;
        char open, close;
    } counts[] = {
        {scope.braces, MSG_KIND_BLOCK, '{', '}'},
        {scope.callParens, MSG_KIND_CALL, '(', ')'},
        {scope.groupParens, MSG_KIND_GROUP, '(', ')'},
        {scope.brackets, MSG_KIND_ARRAY, '[', ']'},
        {scope.conditionals, MSG_KIND_COND, '?', ':'},
    };
    for (const Count& c : counts) {
        if (c.value == 0) continue;
        ReportError(tr.interp, MSG_1101, MessageString(c.kind), c.open, scope.name, c.close);
        Fail(tr);
        break;
    }
    AddFunction(tr.interp->functions, NewScriptFunction(scope.name, scope.first));
    free(scope.name);
    scope = BracketScope{};
}

// Back in the global list after a function: the markers say where we are.
void ResumeGlobal(Translation& tr) {
    // This reopens the global list after the token that preceded the definition. A file marker is
    // written only if the source file changed while the function was read; a line marker is always
    // written.
    tr.scope = &tr.global;
    tr.pending = NewToken(tr.globalTail);
    tr.listFile = tr.globalFile;
    if (!SameFile(tr.listFile, tr.top->fileName)) WriteFile(tr);
    WriteLine(tr);
}

// Parameters are names with a lower-case letter, separated by commas.
void CheckParameters(Translation& tr, Token* callNamed) {
    // Each parameter between the call name and its partner must be a TK_NAME with at least one
    // lower-case letter. The argument commas between them are removed from the list.
    Token* close = callNamed->partner;
    Token* t = Next(callNamed);
    // number tells message 1401 which parameter failed. In "f(a, B)" the comma is dropped, B has
    // no lower-case letter, and 2 is reported.
    int number = 1;
    while (t && t != close && t->code == TK_NAME) {
        bool lower = false;
        for (const char* p = t->operand.text; *p; ++p) lower |= (*p >= 'a' && *p <= 'z');
        if (!lower) break;
        Token* after = Next(t);
        if (!after || after->code != TK_ARG_COMMA) {
            if (after != close) ++number;
            t = after;
            break;
        }
        // Destroying the comma unlinks it, so Next(t) now reaches the following parameter.
        DestroyToken(after);
        t = Next(t);
        ++number;
    }
    if (t != close) {
        ReportError(tr.interp, MSG_1401, number, callNamed->operand.text);
        Fail(tr);
    }
}

bool OpensFunction(Translation& tr, Token** callNamed) {
    // A '{' opens a definition only straight after a call name's closing paren, at the top level
    // of the global code where only the initial brace is open. The token before the name must also
    // pass the same code test Colon uses for labels.
    Token* p = Prev(tr.pending);
    if (!p || p->code != TK_CALL_CLOSE || tr.scope != &tr.global || tr.global.braces != 1)
        return false;
    Token* named = p->partner;
    if (!named || named->code != TK_CALL_NAMED) return false;
    Token* before = Prev(named);
    if (!before || !(before->code <= 20 || before->code == TK_MEMBER)) return false;
    *callNamed = named;
    return true;
}

void StartFunction(Translation& tr, Token* callNamed) {
    // The list is cut just before the call name. The global part now ends at globalTail and the
    // function list begins at the name.
    tr.globalTail = callNamed->prev;
    tr.globalFile = tr.listFile;
    callNamed->prev->next = nullptr;
    callNamed->prev = nullptr;
    // When the source has a file name, the function list gets its own TK_FILE and TK_LINE markers
    // ahead of the name.
    if (tr.top->fileName) {
        Token* file = NewToken(nullptr);
        file->code = TK_FILE;
        file->operand.text = CheckedStrdup(tr.top->fileName);
        Token* line = NewToken(file);
        line->code = TK_LINE;
        line->operand.line = tr.top->line;
        line->next = callNamed;
        callNamed->prev = line;
        tr.listFile = tr.top->fileName;
    }
    tr.function = BracketScope{};
    tr.function.ok = &tr.ok;
    tr.function.instance = tr.interp;
    tr.function.name = CheckedStrdup(callNamed->operand.text);
    // The pending token becomes the '{' that OpenBrace emits next. CloseBrace detects the end of
    // the function by walking back to it.
    tr.function.first = tr.pending;
    tr.scope = &tr.function;
    CheckParameters(tr, callNamed);
}

// --- brackets -----------------------------------------------------------------

void OpenBrace(Translation& tr) {
    // The definition check runs before the emit, so the brace is the new scope's first token and
    // is counted in the function scope.
    Token* callNamed;
    if (OpensFunction(tr, &callNamed)) StartFunction(tr, callNamed);
    Emit(tr, TK_BLOCK_OPEN);
    tr.scope->braces++;
}

void CloseParen(Translation& tr) {
    // Finds the nearest open group paren or call name in the current scope; paired ones are jumped
    // over.
    Token* open = WalkBack(tr, tr.pending->prev, [](Token* t) {
        return t->code == TK_GROUP_OPEN || t->code == TK_CALL_NAMED;
    });
    if (!open) {
        ReportError(tr.interp, MSG_1103, tr.scope->name);
        return Fail(tr);
    }
    if (open->code == TK_GROUP_OPEN) {
        tr.scope->groupParens--;
        Pair(open, Emit(tr, TK_GROUP_CLOSE));
        return;
    }
    tr.scope->callParens--;
    Token* close = Emit(tr, TK_CALL_CLOSE);
    Pair(open, close);
    // Only commas directly inside the call become argument commas. In "f(a, g(b, c))" the walk
    // jumps from g's close to g, so only the first comma changes.
    for (Token* t = close->prev; t && t != open; t = t->prev) {
        if (t->partner) {
            t = t->partner;
            continue;
        }
        if (t->code == TK_COMMA) t->code = TK_ARG_COMMA;
    }
}

void CloseBracket(Translation& tr) {
    Token* open = WalkBack(tr, tr.pending->prev, [](Token* t) { return t->code == TK_INDEX_OPEN; });
    if (!open) {
        ReportError(tr.interp, MSG_1104, tr.scope->name);
        return Fail(tr);
    }
    tr.scope->brackets--;
    Pair(open, Emit(tr, TK_INDEX_CLOSE));
}

void CloseBrace(Translation& tr) {
    Token* first = tr.scope->first;
    // The stop also fires at the scope's first token, so reaching it is told apart from finding an
    // inner '{'. In the global scope, reaching it means a surplus '}'.
    Token* open = WalkBack(tr, tr.pending->prev, [first](Token* t) {
        return t->code == TK_BLOCK_OPEN || t == first;
    });
    if (!open || (open == first && tr.scope == &tr.global)) {
        ReportError(tr.interp, MSG_1102, tr.scope->name);
        return Fail(tr);
    }
    tr.scope->braces--;
    if (open != first) {
        Pair(open, Emit(tr, TK_BLOCK_CLOSE));
        return;
    }
    // The function's list ends here: its last token is the closing brace.
    Token* close = tr.pending;
    // Reusing the pending token as the brace leaves no spare token after it in the function list.
    close->code = TK_BLOCK_CLOSE;
    Pair(open, close);
    FinishScope(tr, tr.function);
    // ResumeGlobal creates the next pending token, this time in the global list.
    ResumeGlobal(tr);
}

void OpenParen(Translation& tr) {
    // A name right before '(' turns into a call name that also stands for the open paren, so no
    // separate token is emitted.
    Token* p = Prev(tr.pending);
    if (p && p->code == TK_NAME) {
        p->code = TK_CALL_NAMED;
        tr.scope->callParens++;
        return;
    }
    Emit(tr, TK_GROUP_OPEN);
    tr.scope->groupParens++;
}

// Tells three colons apart: a label after a name, the colon of a case or default, and the colon of
// a conditional.
void Colon(Translation& tr) {
    Token* p = Prev(tr.pending);
    Token* q = Prev(p);
    // A name with no token before it, such as at the start of the list, becomes TK_LABEL.
    if (p && p->code == TK_NAME && (!q || q->code <= 20 || q->code == TK_MEMBER)) {
        p->code = TK_LABEL;
        return;
    }
    if (p && p->code == TK_DEFAULT) {
        Emit(tr, TK_CASE_COLON);
        return;
    }
    if (p && p->code == TK_CASE) {
        ReportError(tr.interp, MSG_1201, tr.scope->name);
        return Fail(tr);
    }
    // Searches back for an open '?' or a case, giving up at any semicolon. found == p means
    // nothing stands between that token and the colon.
    bool stopped = false;
    Token* found = WalkBack(tr, p, [&stopped](Token* t) {
        if (t->code == TK_SEMICOLON) stopped = true;
        return stopped || t->code == TK_COND || t->code == TK_CASE;
    });
    if (!found || stopped || found == p) {
        ReportError(tr.interp, MSG_1202, tr.scope->name);
        return Fail(tr);
    }
    if (found->code == TK_CASE) {
        Emit(tr, TK_CASE_COLON);
        return;
    }
    // The '?' gets this colon as its partner, so later walks pass over the whole conditional.
    tr.scope->conditionals--;
    Pair(found, Emit(tr, TK_COND_COLON));
}


}  // namespace tokenizer
