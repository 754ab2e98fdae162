// The translator from a prepared token list to the compiled tree. It follows
// the token walk's grammar step by step (the same precedence climbing, the
// same places where an expression may end), so that each construct means
// what it means to the walk. Anything unusual, including every form the walk
// would reject when it reaches it, makes the whole function stay on the walk:
// errors in code that never runs must stay silent.
#include <cstdlib>
#include <vector>
#include "eval/compiled.h"
#include "eval/compiled_internal.h"
#include "eval/run_compiled.h"
#include "frontend/functiontable.h"
#include "frontend/token.h"
#include "frontend/errors.h"
#include "values/datablock.h"

namespace {

Token* Skip(Token* t) {
    Token* n = t ? t->next : nullptr;
    while (n && IsMarker(n)) n = n->next;
    return n;
}

Token* PreviousCode(Token* t) {
    Token* p = t ? t->prev : nullptr;
    while (p && IsMarker(p)) p = p->prev;
    return p;
}

// How an expression may end, as the walk's callers ask for it.
enum ExpressionMode : int {
    ALLOW_COMMA = 1,      // the comma operator belongs to this expression
    EAT_SEMICOLON = 2     // a ';' after it is consumed (statements)
};

// What one expression gave: the value's node (null for none) and whether
// anything was recognised at all (an empty statement is).
struct Parsed {
    Node* value;
    bool recognised;
};

struct Translator {
    CompiledFunction* code;
    bool failed = false;
    int nesting = 0;   // statements and expressions being translated

    Node* NewNode(int kind, Token* token) {
        Node* n = static_cast<Node*>(CheckedCalloc(1, sizeof(Node)));
        n->kind = static_cast<uint8_t>(kind);
        n->depth = 1;
        n->token = token;
        n->at = token;
        code->nodes.push_back(n);
        return n;
    }
    Statement* NewStatement(int kind, Token* token) {
        Statement* s = static_cast<Statement*>(CheckedCalloc(1, sizeof(Statement)));
        s->kind = static_cast<uint8_t>(kind);
        s->token = token;
        code->statements.push_back(s);
        return s;
    }
    Node* Fail() {
        failed = true;
        return nullptr;
    }
    Statement* FailStatement() {
        failed = true;
        return nullptr;
    }

    // Enclosing switch bodies: a break is valid in one even outside loops.
    int switches = 0;

    Parsed Expression(Token** cursor, Token* end, int mode, int pendingCode);
    Node* Value(Token** cursor, Token* end, int mode, int pendingCode);
    Node* Operand(Token** cursor, Token* end, bool* have);
    Node* Call(Token* call);
    Node* OperatorLoop(Node* value, Token** cursor, Token* end, int pendingCode);
    Node* Condition(Token** cursor);
    Statement* One(Token** cursor, int loops);
    Statement* List(Token** cursor, Token* close, int loops);
    Statement* Switch(Token* t, Token** cursor, int loops);
    Statement* Label(Token** cursor, Statement* body);
    Statement* SwitchItem(Token** cursor, int loops);
};

// Counts one level of the translator's own recursion; past the compiled
// form's nesting bound the function stays on the walk.
struct NestingLevel {
    Translator& tr;
    explicit NestingLevel(Translator& t) : tr(t) {
        if (++tr.nesting > kMaxCompiledNesting) tr.failed = true;
    }
    ~NestingLevel() { tr.nesting--; }
};

uint8_t EffectsOf(const Node* n) { return n ? (n->flags & NODE_HAS_EFFECTS) : 0; }

// The node's depth grows past one node's child: saturated, bounded by
// kMaxCompiledNesting when the function is compiled.
void Deepen(Node* n, const Node* child) {
    if (child && child->depth >= n->depth)
        n->depth = child->depth == UINT16_MAX ? UINT16_MAX : child->depth + 1;
}

Node* Join(Node* n, Node* a, Node* b = nullptr, Node* c = nullptr) {
    n->left = a;
    n->right = b;
    n->third = c;
    n->flags |= EffectsOf(a) | EffectsOf(b) | EffectsOf(c);
    Deepen(n, a);
    Deepen(n, b);
    Deepen(n, c);
    return n;
}

// An expression that must give a value (null and failed otherwise).
Node* Translator::Value(Token** cursor, Token* end, int mode, int pendingCode) {
    Parsed p = Expression(cursor, end, mode, pendingCode);
    if (failed || !p.value) return Fail();
    return p.value;
}

Node* Translator::Call(Token* call) {
    Token* close = call->partner;
    if (!close) return Fail();
    Node* n = NewNode(NODE_CALL, call);
    n->at = close;
    n->flags |= NODE_HAS_EFFECTS;
    std::vector<Node*> args;
    Token* c = Skip(call);
    if (c != close) {
        for (;;) {
            bool copy = false;
            if (c && c->code == TK_ASSIGN) {
                copy = true;
                c = Skip(c);
            }
            Node* arg = Value(&c, close, ALLOW_COMMA, 0);
            if (!arg || (c != close && (!c || c->code != TK_ARG_COMMA))) return Fail();
            if (copy) arg->flags |= NODE_FORCE_COPY;   // each node has one place
            args.push_back(arg);
            if (c == close) break;
            c = Skip(c);
        }
    }
    n->argCount = static_cast<uint32_t>(args.size());
    if (!args.empty()) {
        n->args = static_cast<Node**>(CheckedAlloc(sizeof(Node*) * args.size()));
        for (size_t i = 0; i < args.size(); i++) {
            n->args[i] = args[i];
            n->flags |= EffectsOf(args[i]);
            Deepen(n, args[i]);
        }
    }
    return n;
}

Node* Translator::Operand(Token** cursor, Token* end, bool* have) {
    Token* t = *cursor;
    *have = true;
    switch (t->code) {
    case TK_VALUE: {
        Node* n = NewNode(t->operand.ref && t->operand.ref->flags == 0 ? NODE_CONSTANT : NODE_GLOBAL,
                          t);
        *cursor = Skip(t);
        return n;
    }
    case TK_LOCAL: {
        Node* n = NewNode(NODE_LOCAL, t);
        n->slot = t->operand.slot;
        *cursor = Skip(t);
        return n;
    }
    case TK_GROUP_OPEN: {
        Token* close = t->partner;
        Token* c = Skip(t);
        if (!close || !c) return Fail();
        Node* inner = Value(&c, close, ALLOW_COMMA, 0);
        if (!inner || c != close) return Fail();
        *cursor = Skip(close);
        return inner;
    }
    case TK_CALL_NAMED:
    case TK_CALL: {
        Node* n = Call(t);
        if (n) *cursor = Skip(t->partner);
        return n;
    }
    default:
        if (OperatorClass(t->code) == PREC_UNARY) {
            Token* c = Skip(t);
            if (!c) return Fail();
            Node* operand = Value(&c, end, ALLOW_COMMA, t->code);
            if (!operand) return nullptr;
            Node* n = Join(NewNode(NODE_PREFIX, t), operand);
            n->code = t->code;
            n->at = c;
            if (t->code == TK_INC || t->code == TK_DEC) n->flags |= NODE_HAS_EFFECTS;
            *cursor = c;
            return n;
        }
        *have = false;
        return nullptr;
    }
}

Node* Translator::OperatorLoop(Node* value, Token** cursor, Token* end, int pendingCode) {
    int pending = pendingCode ? OperatorClass(pendingCode) : 0;
    Token* t = *cursor;
    while (t && (OperatorClass(t->code) > pending ||
                 (t->code == TK_ASSIGN && pendingCode == TK_ASSIGN))) {
        switch (t->code) {
        case TK_COND: {
            Token* c = Skip(t);
            if (!c) return Fail();
            Node* first = Value(&c, nullptr, ALLOW_COMMA, 0);
            if (!first || !c || c->code != TK_COND_COLON) return Fail();
            c = Skip(c);
            if (!c) return Fail();
            Node* second = Value(&c, nullptr, ALLOW_COMMA, 0);
            if (!second) return nullptr;
            value = Join(NewNode(NODE_CONDITIONAL, t), value, first, second);
            t = c;
            break;
        }
        case TK_AND:
        case TK_OR: {
            Token* c = Skip(t);
            if (!c) return Fail();
            Node* right = Value(&c, nullptr, ALLOW_COMMA, t->code);
            if (!right) return nullptr;
            value = Join(NewNode(NODE_LOGICAL, t), value, right);
            value->code = t->code;
            value->at = c;
            t = c;
            break;
        }
        case TK_INDEX_OPEN: {
            Token* close = t->partner;
            Token* c = Skip(t);
            if (!close || !c) return Fail();
            Node* index = Value(&c, close, ALLOW_COMMA, 0);
            if (!index || c != close) return Fail();
            value = Join(NewNode(NODE_INDEX, t), value, index);
            value->at = close;
            t = Skip(close);
            break;
        }
        case TK_MEMBER:
            if (!t->operand.text || !t->operand.text[0]) return Fail();
            value = Join(NewNode(NODE_MEMBER, t), value);
            t = Skip(t);
            break;
        case TK_INC:
        case TK_DEC:
            value = Join(NewNode(NODE_POSTFIX, t), value);
            value->code = t->code;
            value->flags |= NODE_HAS_EFFECTS;
            t = Skip(t);
            break;
        default: {
            if (OperatorClass(t->code) == PREC_UNARY) {
                *cursor = t;
                return value;
            }
            Token* c = Skip(t);
            if (!c) return Fail();
            Node* right;
            if (t->code == TK_ASSIGN && c->code == TK_BLOCK_OPEN) {
                if (!c->partner) return Fail();
                right = NewNode(NODE_INITIALIZER, c);
                right->flags |= NODE_HAS_EFFECTS;
                c = Skip(c->partner);
            } else {
                right = Value(&c, end, ALLOW_COMMA, t->code);
                if (!right) return nullptr;
            }
            bool assign = OperatorClass(t->code) == PREC_ASSIGN;
            value = Join(NewNode(assign ? NODE_ASSIGN : NODE_BINARY, t), value, right);
            value->code = t->code;
            value->at = c;
            if (assign) value->flags |= NODE_HAS_EFFECTS;
            t = c;
            break;
        }
        }
    }
    *cursor = t;
    return value;
}

Parsed Translator::Expression(Token** cursor, Token* end, int mode, int pendingCode) {
    NestingLevel level(*this);
    Token* t = *cursor;
    if (failed || !t || t == end) {
        Fail();
        return {nullptr, false};
    }
    bool have = false;
    Node* value = Operand(&t, end, &have);
    if (failed) return {nullptr, false};
    if (have) {
        value = OperatorLoop(value, &t, end, pendingCode);
        if (failed) return {nullptr, false};
    }
    if (t && t->code == TK_COMMA && (mode & ALLOW_COMMA) && pendingCode == 0) {
        Token* c = Skip(t);
        if (!value || !c) {
            Fail();
            return {nullptr, false};
        }
        Node* rest = Value(&c, end, ALLOW_COMMA, 0);
        if (!rest) return {nullptr, false};
        value = Join(NewNode(NODE_COMMA, t), value, rest);
        have = true;
        t = c;
    }
    if ((mode & EAT_SEMICOLON) && t && t->code == TK_SEMICOLON) {
        t = Skip(t);
        have = true;
    }
    *cursor = t;
    return {value, have};
}

// The condition of if/while/do/for: `(x) ++y` ends with the parentheses.
Node* Translator::Condition(Token** cursor) {
    Token* start = *cursor;
    if (start && start->code == TK_GROUP_OPEN && start->partner) {
        Token* after = Skip(start->partner);
        if (after && (after->code == TK_INC || after->code == TK_DEC)) {
            Token* c = Skip(start);
            Node* inner = Value(&c, start->partner, ALLOW_COMMA, 0);
            if (!inner || c != start->partner) return Fail();
            *cursor = after;
            return inner;
        }
    }
    return Value(cursor, nullptr, ALLOW_COMMA, 0);
}

Statement* Translator::List(Token** cursor, Token* close, int loops) {
    Statement* first = nullptr;
    Statement** link = &first;
    Token* c = *cursor;
    while (c && !(c->code == TK_BLOCK_CLOSE && (c == close || !close))) {
        if (c->code == TK_BLOCK_CLOSE) return FailStatement();
        // A label is a prefix of the statement after it; one that ends its
        // block labels nothing and is only a place to go to.
        Token* after = c->code == TK_LABEL ? Skip(c) : nullptr;
        Statement* s = after && after->code == TK_BLOCK_CLOSE && after == close
                           ? Label(&c, nullptr)
                           : One(&c, loops);
        if (!s) return nullptr;
        *link = s;
        link = &s->next;
    }
    if (!c) return FailStatement();
    *cursor = c;
    if (!first) first = NewStatement(STMT_EMPTY, c);
    return first;
}

Statement* Translator::One(Token** cursor, int loops) {
    NestingLevel level(*this);
    Token* t = *cursor;
    if (failed || !t) return FailStatement();
    Token* c = Skip(t);
    switch (t->code) {
    case TK_BLOCK_OPEN: {
        if (!t->partner || !c) break;
        Statement* s = NewStatement(STMT_BLOCK, t);
        s->body = List(&c, t->partner, loops);
        if (!s->body) return nullptr;
        *cursor = Skip(t->partner);
        return s;
    }
    case TK_BREAK:
    case TK_CONTINUE: {
        if (loops == 0 && (t->code == TK_CONTINUE || switches == 0)) break;
        if (c && c->code == TK_SEMICOLON) c = Skip(c);
        *cursor = c;
        return NewStatement(t->code == TK_BREAK ? STMT_BREAK : STMT_CONTINUE, t);
    }
    case TK_RETURN: {
        if (!c) break;
        Statement* s = NewStatement(STMT_RETURN, t);
        Parsed p = Expression(&c, nullptr, ALLOW_COMMA | EAT_SEMICOLON, 0);
        if (failed || !p.recognised) break;
        s->expression = p.value;
        *cursor = c;
        return s;
    }
    case TK_IF: {
        Statement* s = NewStatement(STMT_IF, t);
        if (!c || !(s->expression = Condition(&c))) break;
        if (!(s->body = One(&c, loops))) break;
        if (c && c->code == TK_ELSE) {
            c = Skip(c);
            if (!(s->other = One(&c, loops))) break;
        }
        *cursor = c;
        return s;
    }
    case TK_WHILE: {
        Statement* s = NewStatement(STMT_WHILE, t);
        if (!c || !(s->expression = Condition(&c))) break;
        if (!(s->body = One(&c, loops + 1))) break;
        *cursor = c;
        return s;
    }
    case TK_DO: {
        Statement* s = NewStatement(STMT_DO, t);
        if (!(s->body = One(&c, loops + 1))) break;
        if (!c || c->code != TK_WHILE) break;
        c = Skip(c);
        if (!c || !(s->expression = Condition(&c))) break;
        if (c && c->code == TK_SEMICOLON) c = Skip(c);
        *cursor = c;
        return s;
    }
    case TK_FOR: {
        Token* open = c;
        if (!open || open->code != TK_GROUP_OPEN || !open->partner) break;
        Token* close = open->partner;
        Statement* s = NewStatement(STMT_FOR, t);
        c = Skip(open);
        if (!c) break;
        s->init = One(&c, loops);
        if (!s->init || (s->init->kind != STMT_EXPRESSION && s->init->kind != STMT_EMPTY)) break;
        Token* before = PreviousCode(c);
        if (!c || !before || before->code != TK_SEMICOLON) break;
        if (c->code != TK_SEMICOLON && !(s->expression = Condition(&c))) break;
        if (!c || c->code != TK_SEMICOLON) break;
        c = Skip(c);
        if (c != close) {
            if (!c) break;
            Parsed p = Expression(&c, nullptr, ALLOW_COMMA | EAT_SEMICOLON, 0);
            if (failed || !p.value || c != close) break;
            s->increment = p.value;
        }
        c = Skip(close);
        if (!c || !(s->body = One(&c, loops + 1))) break;
        *cursor = c;
        return s;
    }
    case TK_SWITCH: return Switch(t, cursor, loops);
    case TK_BLOCK_CLOSE:
    case TK_LABEL: {
        Statement* s = Label(cursor, nullptr);
        if (!s) return nullptr;
        Token* inner = *cursor;
        if (!(s->body = One(&inner, loops))) return nullptr;
        *cursor = inner;
        return s;
    }
    case TK_GOTO: {
        // An empty label is an error the walk raises when it gets there.
        if (!t->operand.text || !t->operand.text[0]) break;
        if (c && c->code == TK_SEMICOLON) c = Skip(c);
        *cursor = c;
        return NewStatement(STMT_GOTO, t);
    }
    case TK_CASE:
    case TK_DEFAULT:
    case TK_ELSE:
    case TK_CASE_COLON:
        break;
    default: {
        Token* e = t;
        Parsed p = Expression(&e, nullptr, ALLOW_COMMA | EAT_SEMICOLON, 0);
        if (failed || !p.recognised) break;
        Statement* s = NewStatement(p.value ? STMT_EXPRESSION : STMT_EMPTY, t);
        s->expression = p.value;
        *cursor = e;
        return s;
    }
    }
    return FailStatement();
}

// `name:` on its own; the caller gives it the statement it labels.
Statement* Translator::Label(Token** cursor, Statement* body) {
    Token* t = *cursor;
    Statement* s = NewStatement(STMT_LABEL, t);
    s->body = body;
    *cursor = Skip(t);
    return s;
}

// `switch (selector) { items }`: the walk's own order of labels and
// statements is kept, so the runner can match, fall through and take the
// default exactly where the walk does.
Statement* Translator::Switch(Token* t, Token** cursor, int loops) {
    Token* c = Skip(t);
    if (!c) return FailStatement();
    Statement* s = NewStatement(STMT_SWITCH, t);
    Parsed p = Expression(&c, nullptr, ALLOW_COMMA, 0);
    if (failed || !p.value || !c || c->code != TK_BLOCK_OPEN || !c->partner) return FailStatement();
    s->expression = p.value;
    s->at = c;
    Token* close = c->partner;
    Statement** link = &s->body;
    c = Skip(c);
    switches++;
    while (c && c != close) {
        Statement* item = SwitchItem(&c, loops);
        if (!item) return FailStatement();
        *link = item;
        link = &item->next;
    }
    switches--;
    if (c != close) return FailStatement();
    *cursor = Skip(close);
    return s;
}

Statement* Translator::SwitchItem(Token** cursor, int loops) {
    Token* t = *cursor;
    Token* c = Skip(t);
    if (t->code == TK_DEFAULT) {
        if (c && c->code == TK_CASE_COLON) c = Skip(c);
        *cursor = c;
        return NewStatement(STMT_DEFAULT, t);
    }
    if (t->code != TK_CASE) return One(cursor, loops);
    if (!c) return FailStatement();
    Statement* s = NewStatement(STMT_CASE, t);
    s->expression = Value(&c, nullptr, ALLOW_COMMA, 0);
    if (!s->expression) return FailStatement();
    if (c && c->code == TK_CASE_COLON) c = Skip(c);
    if (!c) return FailStatement();
    s->at = c;
    *cursor = c;
    return s;
}

// Conditions try their expression's fast path themselves.
void MarkConditionsTried(CompiledFunction* code) {
    for (Statement* s : code->statements) {
        bool condition = s->kind == STMT_IF || s->kind == STMT_WHILE || s->kind == STMT_DO ||
                         s->kind == STMT_FOR;
        if (condition && s->expression && s->expression->quick)
            s->expression->flags |= NODE_QUICK_TRIED;
    }
}

} // namespace

CompiledFunction* CompileFunction(FunctionRecord* record) {
    Token* open = record->code;
    if (!open || open->code != TK_BLOCK_OPEN) return nullptr;
    CompiledFunction* code = new CompiledFunction();
    Translator tr{code};
    Token* c = Skip(open);
    code->body = c ? tr.List(&c, open->partner, 0) : nullptr;
    code->end = open->partner;
    if (tr.failed || !code->body) {
        FreeCompiledFunction(code);
        return nullptr;
    }
    for (Node* n : code->nodes) {
        if (n->depth > kMaxCompiledNesting) {
            FreeCompiledFunction(code);
            return nullptr;
        }
    }
    for (Node* n : code->nodes) BindQuick(n);
    BindCharacterReads(code);
    for (Node* n : code->nodes) BindRunner(n);
    MarkConditionsTried(code);
    // The table frees records without knowing this form; whoever makes one
    // makes sure the table can free it.
    SetCompiledRelease(FreeCompiledFunction);
    return code;
}

void FreeCompiledFunction(CompiledFunction* code) {
    if (!code) return;
    for (Node* n : code->nodes) {
        free(n->args);
        free(n);
    }
    for (Statement* s : code->statements) free(s);
    delete code;
}
