// The translator: a prepared token list becomes the compiled tree, once,
// before the function first runs. This is the language's one grammar:
//
//   statement  := "{" { statement } "}" | "if" condition statement ["else" statement]
//               | "while" condition statement | "do" statement "while" condition [";"]
//               | "for" "(" statement [condition] ";" [statement] ")" statement
//               | "switch" expression "{" { "case" expression [":"] | "default" [":"]
//                                          | statement } "}"
//               | "return" [expression] [";"] | "break" [";"] | "continue" [";"]
//               | "goto" name [";"] | name ":" | expression [";"] | ";"
//   condition  := "(" expression ")" when "++" or "--" follows it, else expression
//   expression := operand { postfix | binary } [ "," expression ]
//   operand    := value | local | "(" expression ")" | call | prefix operand-expression
//   call       := name "(" [ ["="] expression { "," ["="] expression } ] ")"
//   postfix    := "[" expression "]" | "." name | "++" | "--"
//   binary     := "?" expression ":" expression | op expression | "=" initializer
//   initializer:= "{" [ element { "," element } [","] ] "}",  element := initializer | expression
//
// Binary operators climb by the precedence class in their token code; a
// plain `=` chains to the right; the comma operator belongs to an expression
// only where no operator is pending. An expression ends at the first token
// that continues none of these.
//
// Errors. A program's text is only found wrong when control reaches the
// wrong part, and code that never runs stays silent. So a construct that
// cannot be formed becomes an error node in its place, holding the message
// and the token where reading it stops; the nodes before it in the same
// construct still run first, as they would have. Code passed over without
// running (an untaken branch, the rest of a loop, what a goto's search
// passes) is still read to find its end, so a parse error in it is raised
// too: each node and statement knows the first such error in it
// (skipError), which the runners raise where they pass code over. Braced
// blocks are passed over by their brackets, as are call arguments, indexes,
// member names and initializers: errors inside those are raised only when
// they run (NODE_RUN_ONLY). Once a statement raises whenever control passes
// it, nothing after it in its list can run, so translation of that list
// stops there.
#include <cstdlib>
#include <vector>
#include "eval/compiled.h"
#include "eval/compiled_internal.h"
#include "eval/run_compiled.h"
#include "eval/process_state.h"
#include "eval/stackcheck.h"
#include "frontend/functiontable.h"
#include "frontend/token.h"
#include "reports/errors.h"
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

// Statements nested this many levels apart check the machine stack.
constexpr int kStackCheckEvery = 8;

// What reading one expression gave. `node` runs its effects (and gives its
// value when hasValue); `ok` is false where reading stopped short: then
// `raised` tells whether `node` ends in an error node, or whether the reader
// of the enclosing construct raises its own message.
struct Parsed {
    Node* node = nullptr;
    bool hasValue = false;
    bool have = false;     // anything recognised (an empty statement is)
    bool ok = true;
    bool raised = false;
};

const Node* FirstOf(const Node* a, const Node* b, const Node* c = nullptr) {
    return a ? a : b ? b : c;
}

const Node* SkipOf(const Node* n) { return n ? n->skipError : nullptr; }

// The error a tree raises when it is read without running: children in the
// order reading meets them, except those read only when they run.
void SetSkipError(Node* n) {
    switch (n->kind) {
    case NODE_PREFIX:
    case NODE_POSTFIX:
    case NODE_INDEX:
    case NODE_MEMBER: n->skipError = SkipOf(n->left); break;
    case NODE_BINARY:
    case NODE_ASSIGN:
    case NODE_LOGICAL:
    case NODE_COMMA: n->skipError = FirstOf(SkipOf(n->left), SkipOf(n->right)); break;
    case NODE_CONDITIONAL:
        n->skipError = FirstOf(SkipOf(n->left), SkipOf(n->right), SkipOf(n->third));
        break;
    case NODE_ERROR:
        n->skipError = FirstOf(SkipOf(n->left), SkipOf(n->right),
                               n->code && !(n->flags & NODE_RUN_ONLY) ? n : nullptr);
        break;
    default: n->skipError = nullptr; break;
    }
}

struct Translator {
    CompiledFunction* code;
    Token* last;           // the last token of the body, for reads past it
    int nesting = 0;       // statements being read, one inside another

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
    // An error raised at `at` after `first` and `then` have run.
    Node* Error(int message, Token* at, Node* first = nullptr, Node* then = nullptr,
                int argument = 0, bool runOnly = false);
    Node* Join(Node* n, Node* a, Node* b = nullptr, Node* c = nullptr);
    Parsed Failed(Node* chain) {
        Parsed p;
        p.node = chain;
        p.ok = false;
        p.raised = chain != nullptr;
        p.have = true;
        return p;
    }

    Parsed Expression(Token** cursor, Token* end, bool semicolon, bool comma, int pendingCode,
                      bool commaIfEmpty = false);
    Parsed Operand(Token** cursor, Token* end, bool* advance, int pendingCode);
    Parsed Group(Token** cursor);
    Parsed Prefix(Token** cursor, Token* end, bool first);
    Node* Call(Token* call);
    Node* Initializer(Token* open);
    Parsed OperatorLoop(Node* value, Token** cursor, Token* end, int pendingCode);
    Parsed Conditional(Node* value, Token** cursor);
    Parsed Logical(Node* value, Token** cursor);
    Node* Index(Node* value, Token* open);
    Parsed Binary(Node* value, Token** cursor, Token* end);
    Node* Condition(Token** cursor);

    Statement* One(Token** cursor, int loops, bool breaks);
    Statement* StatementAt(Token* t, Token** cursor, int loops, bool breaks);
    Statement* List(Token** cursor, Token* close, int loops, bool breaks);
    Statement* Fault(Token* t, Node* error);
    Statement* ExpressionStatement(Token* t, Token** cursor);
    Statement* Return(Token* t, Token** cursor);
    Statement* If(Token* t, Token** cursor, int loops, bool breaks);
    Statement* While(Token* t, Token** cursor, int loops);
    Statement* Do(Token* t, Token** cursor, int loops);
    Statement* For(Token* t, Token** cursor, int loops, bool breaks);
    void ForHead(Statement* s, Token* open, int loops, bool breaks);
    Statement* Switch(Token* t, Token** cursor, int loops);
    Statement* SwitchItem(Token** cursor, int loops);
    Statement* Label(Token** cursor, Statement* body);
};

Node* Translator::Error(int message, Token* at, Node* first, Node* then, int argument,
                        bool runOnly) {
    Node* n = NewNode(NODE_ERROR, at ? at : last);
    n->code = static_cast<int16_t>(message);
    n->integer = argument;
    if (runOnly) n->flags |= NODE_RUN_ONLY;
    Join(n, first, then);
    n->flags |= NODE_HAS_EFFECTS;
    return n;
}

uint8_t EffectsOf(const Node* n) { return n ? (n->flags & NODE_HAS_EFFECTS) : 0; }

void Deepen(Node* n, const Node* child) {
    if (child && child->depth >= n->depth) n->depth = child->depth + 1;
}

Node* Translator::Join(Node* n, Node* a, Node* b, Node* c) {
    n->left = a;
    n->right = b;
    n->third = c;
    n->flags |= EffectsOf(a) | EffectsOf(b) | EffectsOf(c);
    Deepen(n, a);
    Deepen(n, b);
    Deepen(n, c);
    SetSkipError(n);
    return n;
}

// A reader that needs a value and got none (or stopped short): the inner
// error stands, or this reader's own message is raised at `at` after what
// was read ran.
Node* NeedValue(Translator& tr, const Parsed& p, int message, Token* at) {
    if (p.raised) return p.node;
    return tr.Error(message, at, p.node);
}

// `commaIfEmpty`: where the operand is missing, a comma still continues
// this expression (what stands before it is a value, not an operator).
Parsed Translator::Expression(Token** cursor, Token* end, bool semicolon, bool comma,
                              int pendingCode, bool commaIfEmpty) {
    Token* t = *cursor;
    if (!t || t == end) return Failed(Error(MSG_1504, t));
    // Nesting deep enough to exhaust the machine stack reads as the stack
    // error it would be at run time.
    if (MachineStackLow()) return Failed(Error(MSG_8000, t));
    bool advance = false;
    Parsed operand = Operand(&t, end, &advance, pendingCode);
    if (!operand.ok) {
        *cursor = t;
        return operand;
    }
    Parsed p;
    p.have = operand.have;
    p.hasValue = operand.have;
    p.node = operand.node;
    if (advance) t = Skip(t);
    if (p.hasValue) {
        Parsed loop = OperatorLoop(p.node, &t, end, pendingCode);
        if (!loop.ok) {
            *cursor = t;
            return loop;
        }
        p.node = loop.node;
    }
    if (t && t->code == TK_COMMA && comma && (pendingCode == 0 || (!p.hasValue && commaIfEmpty))) {
        Token* commaToken = t;
        Token* c = Skip(t);
        Parsed rest = c ? Expression(&c, end, false, true, pendingCode)
                        : Parsed{nullptr, false, false, false};
        t = c;
        if (!rest.ok && rest.raised) {
            *cursor = t;
            return Failed(Error(0, t, p.hasValue ? p.node : nullptr, rest.node));
        }
        Node* left = p.hasValue ? p.node : nullptr;
        if (rest.hasValue) {
            p.node = left ? Join(NewNode(NODE_COMMA, commaToken), left, rest.node) : rest.node;
        } else {
            // Only the left side runs; the expression has no value.
            p.node = left;
        }
        p.hasValue = rest.hasValue;
        p.have = true;
    }
    if (semicolon && t && t->code == TK_SEMICOLON) {
        t = Skip(t);
        p.have = true;
    }
    *cursor = t;
    p.ok = p.have;
    return p;
}

Parsed Translator::Operand(Token** cursor, Token* end, bool* advance, int pendingCode) {
    Token* t = *cursor;
    Parsed p;
    p.have = true;
    *advance = true;
    switch (t->code) {
    case TK_VALUE:
        p.node = NewNode(t->operand.ref && t->operand.ref->flags == 0 ? NODE_CONSTANT : NODE_GLOBAL,
                         t);
        return p;
    case TK_LOCAL:
        p.node = NewNode(NODE_LOCAL, t);
        p.node->slot = t->operand.slot;
        return p;
    case TK_GROUP_OPEN: return Group(cursor);
    case TK_CALL_NAMED:
    case TK_CALL:
        p.node = Call(t);
        *cursor = t->partner;
        return p;
    default:
        *advance = false;
        if (OperatorClass(t->code) == PREC_UNARY) return Prefix(cursor, end, pendingCode == 0);
        p.have = false;
        p.node = nullptr;
        return p;
    }
}

Parsed Translator::Group(Token** cursor) {
    Token* open = *cursor;
    Token* close = open->partner;
    Token* c = Skip(open);
    Parsed inner = c ? Expression(&c, close, false, true, 0) : Parsed{nullptr, false, false, false};
    if (!inner.ok || !inner.hasValue || c != close) {
        *cursor = c ? c : open;
        return Failed(NeedValue(*this, inner, MSG_1505, c ? c : open));
    }
    *cursor = close;
    inner.have = true;
    return inner;
}

// `first`: the operator starts its expression, so nothing stands before it.
Parsed Translator::Prefix(Token** cursor, Token* end, bool first) {
    Token* op = *cursor;
    Token* c = Skip(op);
    Parsed operand = c ? Expression(&c, end, false, true, op->code, first)
                       : Parsed{nullptr, false, false, false};
    *cursor = c;
    if (!operand.ok || !operand.hasValue) {
        if (operand.raised) return Failed(operand.node);
        return Failed(Error(MSG_1506, c ? c : op, operand.node, nullptr, c ? c->code : 0));
    }
    Node* n = Join(NewNode(NODE_PREFIX, op), operand.node);
    n->code = op->code;
    n->at = c;
    if (op->code == TK_INC || op->code == TK_DEC) n->flags |= NODE_HAS_EFFECTS;
    Parsed p;
    p.node = n;
    p.have = p.hasValue = true;
    return p;
}

// Arguments are read only when the call runs: an argument that does not
// read raises 1501 after the ones before it were evaluated.
Node* Translator::Call(Token* call) {
    Token* close = call->partner;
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
            Parsed arg = c ? Expression(&c, close, false, true, 0) : Parsed{nullptr, false, false, false};
            if (!arg.ok || !arg.hasValue || (c != close && (!c || c->code != TK_ARG_COMMA))) {
                Node* e = arg.raised ? arg.node
                                     : Error(MSG_1501, c, arg.node, nullptr,
                                             static_cast<int>(args.size() + 1), true);
                e->flags |= NODE_RUN_ONLY;
                args.push_back(e);
                break;
            }
            if (copy) arg.node->flags |= NODE_FORCE_COPY;
            args.push_back(arg.node);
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

// Elements become the node's arguments, nested lists initializer nodes; a
// list that does not read ends with the error it raises when built.
Node* Translator::Initializer(Token* open) {
    Token* close = open->partner;
    Node* n = NewNode(NODE_INITIALIZER, open);
    n->flags |= NODE_HAS_EFFECTS;
    std::vector<Node*> elements;
    Token* c = Skip(open);
    for (;;) {
        if (!c) {
            elements.push_back(Error(MSG_1509, c, nullptr, nullptr, 0, true));
            break;
        }
        if (c->code == TK_BLOCK_OPEN) {
            elements.push_back(Initializer(c));
            c = Skip(c->partner);
        } else {
            Parsed e = Expression(&c, close, false, false, 0);
            if (!e.ok || !e.hasValue) {
                elements.push_back(NeedValue(*this, e, MSG_1509, c));
                break;
            }
            elements.push_back(e.node);
        }
        if (c != close && (!c || c->code != TK_COMMA)) {
            elements.push_back(Error(MSG_1106, c, nullptr, nullptr, 0, true));
            break;
        }
        if (c == close) break;
        c = Skip(c);
        if (c == close) break;
    }
    n->argCount = static_cast<uint32_t>(elements.size());
    n->args = static_cast<Node**>(CheckedAlloc(sizeof(Node*) * elements.size()));
    for (size_t i = 0; i < elements.size(); i++) {
        elements[i]->flags |= NODE_RUN_ONLY;
        n->args[i] = elements[i];
        Deepen(n, elements[i]);
    }
    return n;
}

Parsed Translator::OperatorLoop(Node* value, Token** cursor, Token* end, int pendingCode) {
    int pending = pendingCode ? OperatorClass(pendingCode) : 0;
    Token* t = *cursor;
    Parsed p;
    p.have = p.hasValue = true;
    while (t && (OperatorClass(t->code) > pending ||
                 (t->code == TK_ASSIGN && pendingCode == TK_ASSIGN))) {
        switch (t->code) {
        case TK_COND:
        case TK_AND:
        case TK_OR: {
            Parsed r = t->code == TK_COND ? Conditional(value, &t) : Logical(value, &t);
            if (!r.ok) {
                *cursor = t;
                return r;
            }
            value = r.node;
            break;
        }
        case TK_INDEX_OPEN:
            value = Index(value, t);
            t = Skip(t->partner);
            break;
        case TK_MEMBER:
            if (!t->operand.text || !t->operand.text[0])
                value = Error(MSG_1602, t, value, nullptr, 0, true);
            else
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
                p.node = value;
                return p;
            }
            Parsed r = Binary(value, &t, end);
            if (!r.ok) {
                *cursor = t;
                return r;
            }
            value = r.node;
            break;
        }
        }
    }
    *cursor = t;
    p.node = value;
    return p;
}

// `c ? a : b`: both branches are read; the untaken one only for its end.
Parsed Translator::Conditional(Node* value, Token** cursor) {
    Token* q = *cursor;
    Node* n = NewNode(NODE_CONDITIONAL, q);
    Token* c = Skip(q);
    Parsed first = c ? Expression(&c, nullptr, false, true, 0) : Parsed{nullptr, false, false, false};
    *cursor = c;
    if (!first.ok || !first.hasValue) {
        Join(n, value, NeedValue(*this, first, MSG_1507, c));
        return Failed(n);
    }
    if (!c || c->code != TK_COND_COLON) {
        Join(n, value, first.node, Error(MSG_1203, c));
        return Failed(n);
    }
    c = Skip(c);
    Parsed second = c ? Expression(&c, nullptr, false, true, 0) : Parsed{nullptr, false, false, false};
    *cursor = c;
    if (!second.ok || !second.hasValue) {
        Join(n, value, first.node, NeedValue(*this, second, MSG_1507, c));
        return Failed(n);
    }
    Join(n, value, first.node, second.node);
    Parsed p;
    p.node = n;
    p.have = p.hasValue = true;
    return p;
}

Parsed Translator::Logical(Node* value, Token** cursor) {
    Token* op = *cursor;
    Node* n = NewNode(NODE_LOGICAL, op);
    n->code = op->code;
    Token* c = Skip(op);
    Parsed right = c ? Expression(&c, nullptr, false, true, op->code, true)
                     : Parsed{nullptr, false, false, false};
    *cursor = c;
    n->at = c;
    if (!right.ok || !right.hasValue) {
        Join(n, value, NeedValue(*this, right, MSG_1508, c));
        return Failed(n);
    }
    Join(n, value, right.node);
    Parsed p;
    p.node = n;
    p.have = p.hasValue = true;
    return p;
}

// The index is read only when it runs, as its own expression up to the `]`.
Node* Translator::Index(Node* value, Token* open) {
    Token* close = open->partner;
    Token* c = Skip(open);
    Parsed index = c ? Expression(&c, close, false, true, 0) : Parsed{nullptr, false, false, false};
    Node* i = index.node;
    if (!index.ok || !index.hasValue || c != close) {
        i = NeedValue(*this, index, MSG_1502, c);
        i->flags |= NODE_RUN_ONLY;
    }
    Node* n = Join(NewNode(NODE_INDEX, open), value, i);
    n->at = close;
    return n;
}

Parsed Translator::Binary(Node* value, Token** cursor, Token* end) {
    Token* op = *cursor;
    Token* c = Skip(op);
    Node* right;
    if (op->code == TK_ASSIGN && c && c->code == TK_BLOCK_OPEN) {
        right = Initializer(c);
        c = Skip(c->partner);
    } else {
        Parsed r = c ? Expression(&c, end, false, true, op->code, true)
                     : Parsed{nullptr, false, false, false};
        if (!r.ok || !r.hasValue) {
            *cursor = c;
            // The left side has run; then the right side's error.
            return Failed(Error(0, c, value,
                                r.raised ? r.node : Error(MSG_1504, c, r.node)));
        }
        right = r.node;
    }
    bool assign = OperatorClass(op->code) == PREC_ASSIGN;
    Node* n = Join(NewNode(assign ? NODE_ASSIGN : NODE_BINARY, op), value, right);
    n->code = op->code;
    n->at = c;
    if (assign) n->flags |= NODE_HAS_EFFECTS;
    *cursor = c;
    Parsed p;
    p.node = n;
    p.have = p.hasValue = true;
    return p;
}

// The condition of if/while/do/for: `(x) ++y` ends with the parentheses.
Node* Translator::Condition(Token** cursor) {
    Token* start = *cursor;
    Token* end = nullptr;
    Token* resume = nullptr;
    if (start && start->code == TK_GROUP_OPEN && start->partner) {
        Token* after = Skip(start->partner);
        if (after && (after->code == TK_INC || after->code == TK_DEC)) {
            end = start->partner;
            resume = after;
            start = Skip(start);
        }
    }
    Token* c = start;
    Parsed p = c ? Expression(&c, end, false, true, 0) : Parsed{nullptr, false, false, false};
    if (!p.ok || !p.hasValue) {
        *cursor = c;
        return NeedValue(*this, p, MSG_1503, c ? c : *cursor);
    }
    *cursor = resume ? resume : c;
    return p.node;
}

// A loop whose body is its block's end stops after one test, as a break.
Statement* LoopBody(Statement* body) {
    if (body->kind == STMT_EMPTY && body->token && body->token->code == TK_BLOCK_CLOSE)
        body->kind = STMT_BREAK;
    return body;
}

// A statement that raises `error` whenever control reaches it.
Statement* Translator::Fault(Token* t, Node* error) {
    Statement* s = NewStatement(STMT_ERROR, t);
    s->expression = error;
    s->skipError = error->skipError;
    return s;
}

Statement* Translator::List(Token** cursor, Token* close, int loops, bool breaks) {
    Statement* first = nullptr;
    Statement** link = &first;
    Token* c = *cursor;
    while (c && c != close) {
        // A label is a prefix of the statement after it; one that ends its
        // block labels nothing and is only a place to go to.
        Token* after = c->code == TK_LABEL ? Skip(c) : nullptr;
        Token* before = c;
        Statement* s = after && after == close ? Label(&c, nullptr) : One(&c, loops, breaks);
        *link = s;
        link = &s->next;
        if (s->skipError || c == before) break;   // nothing after it can run
        // Reading ran past the list's end: the next statement cannot start.
        if (!c) *link = Fault(close, Error(MSG_1504, close));
    }
    *cursor = close;
    if (!first) first = NewStatement(STMT_EMPTY, close);
    return first;
}

Statement* Translator::One(Token** cursor, int loops, bool breaks) {
    Token* t = *cursor;
    if (!t) return Fault(last, Error(MSG_1504, last));
    if (MachineStackLow()) return Fault(t, Error(MSG_8000, t));
    nesting++;
    Statement* s = StatementAt(t, cursor, loops, breaks);
    nesting--;
    // Deep statements check the machine stack as they run, every few levels.
    if (nesting % kStackCheckEvery == kStackCheckEvery - 1) s->checksStack = 1;
    return s;
}

Statement* Translator::StatementAt(Token* t, Token** cursor, int loops, bool breaks) {
    Token* c = Skip(t);
    switch (t->code) {
    case TK_BLOCK_OPEN: {
        Statement* s = NewStatement(STMT_BLOCK, t);
        s->body = List(&c, t->partner, loops, breaks);
        *cursor = Skip(t->partner);
        return s;
    }
    case TK_BREAK:
    case TK_CONTINUE: {
        bool allowed = t->code == TK_BREAK ? breaks : loops > 0;
        if (!allowed) return Fault(t, Error(MSG_0002, t, nullptr, nullptr, t->code));
        if (c && c->code == TK_SEMICOLON) c = Skip(c);
        *cursor = c;
        return NewStatement(t->code == TK_BREAK ? STMT_BREAK : STMT_CONTINUE, t);
    }
    case TK_RETURN: return Return(t, cursor);
    case TK_IF: return If(t, cursor, loops, breaks);
    case TK_WHILE: return While(t, cursor, loops);
    case TK_DO: return Do(t, cursor, loops);
    case TK_FOR: return For(t, cursor, loops, breaks);
    case TK_SWITCH: return Switch(t, cursor, loops);
    case TK_BLOCK_CLOSE:
        // A body that is its block's end (`if (x) }`): the block ends there,
        // which a loop around it sees as its end too.
        return NewStatement(STMT_EMPTY, t);
    case TK_LABEL: {
        Statement* s = Label(cursor, nullptr);
        Token* inner = *cursor;
        s->body = One(&inner, loops, breaks);
        s->skipError = s->body->skipError;
        *cursor = inner;
        return s;
    }
    case TK_GOTO: {
        Statement* s = NewStatement(STMT_GOTO, t);
        // A goto without a name raises only when it runs.
        if (!t->operand.text || !t->operand.text[0]) {
            s->kind = STMT_ERROR;
            s->expression = Error(MSG_1209, t, nullptr, nullptr, 0, true);
        }
        if (c && c->code == TK_SEMICOLON) c = Skip(c);
        *cursor = c;
        return s;
    }
    default: return ExpressionStatement(t, cursor);
    }
}

Statement* Translator::ExpressionStatement(Token* t, Token** cursor) {
    Token* e = t;
    Parsed p = Expression(&e, nullptr, true, true, 0);
    *cursor = e;
    if (!p.ok && p.raised) return Fault(t, p.node);
    if (!p.ok) return Fault(t, Error(MSG_0002, t, nullptr, nullptr, t->code));
    Statement* s = NewStatement(p.node ? STMT_EXPRESSION : STMT_EMPTY, t);
    s->expression = p.node;
    return s;
}

// `return` with something unreadable after it returns nothing.
Statement* Translator::Return(Token* t, Token** cursor) {
    Statement* s = NewStatement(STMT_RETURN, t);
    Token* c = Skip(t);
    Parsed p = c ? Expression(&c, nullptr, true, true, 0) : Parsed{nullptr, false, false, false};
    *cursor = c;
    if (!p.ok && p.raised) {
        s->kind = STMT_ERROR;
        s->expression = p.node;
        s->skipError = p.node->skipError;
        return s;
    }
    if (p.ok && p.hasValue) {
        s->expression = p.node;
        s->skipError = SkipOf(p.node);
        return s;
    }
    if (!p.node) return s;
    // Effects without a value (`return a, )`): they run, nothing is returned.
    Statement* effects = NewStatement(STMT_EXPRESSION, t);
    effects->expression = p.node;
    effects->next = s;
    Statement* block = NewStatement(STMT_BLOCK, t);
    block->body = effects;
    return block;
}

Statement* Translator::If(Token* t, Token** cursor, int loops, bool breaks) {
    Statement* s = NewStatement(STMT_IF, t);
    Token* c = Skip(t);
    s->expression = Condition(&c);
    s->skipError = SkipOf(s->expression);
    if (!s->skipError) {
        s->body = One(&c, loops, breaks);
        s->skipError = s->body->skipError;
        if (!s->skipError && c && c->code == TK_ELSE) {
            c = Skip(c);
            s->other = One(&c, loops, breaks);
            s->skipError = s->other->skipError;
        }
    }
    *cursor = c;
    return s;
}

Statement* Translator::While(Token* t, Token** cursor, int loops) {
    Statement* s = NewStatement(STMT_WHILE, t);
    Token* c = Skip(t);
    s->expression = Condition(&c);
    s->skipError = SkipOf(s->expression);
    if (!s->skipError) {
        s->body = LoopBody(One(&c, loops + 1, true));
        s->skipError = s->body->skipError;
    }
    *cursor = c;
    return s;
}

// A do without its while raises 1204 after the body's first pass.
Statement* Translator::Do(Token* t, Token** cursor, int loops) {
    Statement* s = NewStatement(STMT_DO, t);
    Token* c = Skip(t);
    s->body = LoopBody(One(&c, loops + 1, true));
    s->skipError = s->body->skipError;
    // A body that is its block's end ends the block before any while.
    bool blockEnd = s->body->kind == STMT_BREAK && s->body->token->code == TK_BLOCK_CLOSE;
    if (!s->skipError && !blockEnd) {
        if (!c || c->code != TK_WHILE) {
            s->fault = Error(MSG_1204, c);
            s->faultStage = FAULT_AFTER_PASS;
            s->skipError = s->fault;
        } else {
            c = Skip(c);
            s->expression = Condition(&c);
            s->skipError = SkipOf(s->expression);
            if (c && c->code == TK_SEMICOLON) c = Skip(c);
        }
    }
    *cursor = c;
    return s;
}

// A fourth clause would otherwise run as part of the increment, and the
// test would stand where the script did not put it (a loop without end).
int HeadSemicolons(Token* open, Token* close) {
    int count = 0;
    for (Token* t = open->next; t && t != close; t = t->next) count += t->code == TK_SEMICOLON;
    return count;
}

// The head is read only when the loop runs: a for passed over is passed by
// its brackets, so errors in its head are raised only then.
Statement* Translator::For(Token* t, Token** cursor, int loops, bool breaks) {
    Token* open = Skip(t);
    if (!open || open->code != TK_GROUP_OPEN || !open->partner)
        return Fault(t, Error(MSG_1205, open ? open : t));
    Statement* s = NewStatement(STMT_FOR, t);
    Token* c = Skip(open->partner);
    s->body = LoopBody(One(&c, loops + 1, true));
    s->skipError = s->body->skipError;
    *cursor = c;
    ForHead(s, open, loops, breaks);
    return s;
}

void Translator::ForHead(Statement* s, Token* open, int loops, bool breaks) {
    Token* close = open->partner;
    if (HeadSemicolons(open, close) > 2) {
        // Found once the loop's start has been read, up to its body.
        s->fault = Error(MSG_1205, Skip(close), nullptr, nullptr, 0, true);
        s->faultStage = FAULT_BEFORE_INIT;
        return;
    }
    Token* c = Skip(open);
    s->init = One(&c, loops, breaks);
    if (s->init->skipError) return;
    Token* before = PreviousCode(c);
    if (!before || before->code != TK_SEMICOLON) {
        s->fault = Error(MSG_1205, c, nullptr, nullptr, 0, true);
        s->faultStage = FAULT_AFTER_INIT;
        return;
    }
    if (c && c->code != TK_SEMICOLON) {
        s->expression = Condition(&c);
        if (s->expression->skipError) return;
    }
    if (!c || c->code != TK_SEMICOLON) {
        s->fault = Error(MSG_1205, c, nullptr, nullptr, 0, true);
        s->faultStage = FAULT_AFTER_TEST;
        return;
    }
    c = Skip(c);
    if (c == close) return;
    // The increment is one statement; what may follow it in the head never runs.
    Statement* step = One(&c, 0, false);
    if (step->kind == STMT_EXPRESSION) s->increment = step->expression;
    else if (step->kind != STMT_EMPTY) s->other = step;
}

Statement* Translator::Switch(Token* t, Token** cursor, int loops) {
    Token* c = Skip(t);
    Statement* s = NewStatement(STMT_SWITCH, t);
    Parsed p = c ? Expression(&c, nullptr, false, true, 0) : Parsed{nullptr, false, false, false};
    if (!p.ok || !p.hasValue) {
        *cursor = c;
        return Fault(t, NeedValue(*this, p, MSG_1206, c));
    }
    if (!c || c->code != TK_BLOCK_OPEN || !c->partner) {
        *cursor = c;
        return Fault(t, Error(0, c, p.node, Error(MSG_1207, c)));
    }
    s->expression = p.node;
    s->skipError = p.node->skipError;
    s->at = c;
    Token* close = c->partner;
    *cursor = Skip(close);
    Statement** link = &s->body;
    c = Skip(c);
    while (c && c != close) {
        Statement* item = SwitchItem(&c, loops);
        *link = item;
        link = &item->next;
        if (item->skipError) break;
    }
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
    if (t->code != TK_CASE) return One(cursor, loops, true);
    Statement* s = NewStatement(STMT_CASE, t);
    Parsed p = c ? Expression(&c, nullptr, false, true, 0) : Parsed{nullptr, false, false, false};
    if (!p.ok || !p.hasValue) {
        s->expression = NeedValue(*this, p, MSG_1208, c);
        s->skipError = s->expression->skipError;
        *cursor = c;
        return s;
    }
    s->expression = p.node;
    s->skipError = p.node->skipError;
    if (c && c->code == TK_CASE_COLON) c = Skip(c);
    s->at = c;
    *cursor = c;
    return s;
}

// `name:` on its own; the caller gives it the statement it labels.
Statement* Translator::Label(Token** cursor, Statement* body) {
    Token* t = *cursor;
    Statement* s = NewStatement(STMT_LABEL, t);
    s->body = body;
    *cursor = Skip(t);
    return s;
}

} // namespace

// The runners, which sit above the calls that translate a body on its first
// run, give the nodes their runners through the hook they install.
void SetRunnerBinder(void (*bind)(CompiledFunction* code)) { BindRunnersHook = bind; }

CompiledFunction* CompileFunction(FunctionRecord* record) {
    CompiledFunction* code = new CompiledFunction();
    Token* open = record->code;
    code->begin = open;
    while (open && IsMarker(open)) open = open->next;
    Translator tr{code, open};
    if (!open || open->code != TK_BLOCK_OPEN || !open->partner) {
        code->body = tr.Fault(open, tr.Error(MSG_1504, open));
        code->end = open;
    } else {
        tr.last = open->partner;
        Token* c = Skip(open);
        code->body = tr.List(&c, open->partner, 0, false);
        code->end = open->partner;
    }
    if (BindRunnersHook) BindRunnersHook(code);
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
