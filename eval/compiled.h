// The compiled form of a function: its token list translated once, before its
// first run, into a tree of pre-resolved nodes. Each node keeps the token the
// token walk would stand on at the same step, so errors name the same line.
// A function that uses anything the translator does not cover keeps running
// on the token walk, as a whole: the two never mix inside one body.
#pragma once
#include <cstdint>

struct Interpreter;
struct FunctionRecord;
struct Token;
struct VarRef;
struct RunContext;
struct Value;
struct Node;

// What the consumer of an expression does with its value.
enum Want : uint8_t {
    WANT_VALUE,    // reads it now: a variable's number may come as immediate
    WANT_ITEM,     // may keep, change or pass it: variables stay references
    WANT_NOTHING   // drops it (expression statements)
};

// Each node runs through its own small function, chosen once when the
// function is compiled: one indirect call per node instead of one large
// switch whose every entry pays for the largest case.
using NodeRunner = bool (*)(RunContext& cx, const Node* n, Want want, Value* out);
// The numeric fast path of an expression without effects whose operands are
// variables and number constants: its integer or float value, or false with
// nothing changed and nothing raised, when the general runner must decide.
// Re-running the tree then is safe, since reading it changes nothing.
using QuickRunner = bool (*)(RunContext& cx, const Node* n, Value* out);

enum NodeKind : uint8_t {
    NODE_CONSTANT,     // a literal of the program (token)
    NODE_GLOBAL,       // a global or environment variable (token's ref)
    NODE_LOCAL,        // a parameter (slot < 0) or local (slot >= 0)
    NODE_CALL,         // a call; the token is TK_CALL_NAMED or TK_CALL
    NODE_PREFIX,       // ! ~ + - ++ -- before an operand
    NODE_POSTFIX,      // ++ -- after an operand
    NODE_BINARY,       // arithmetic, comparison, bitwise, shift
    NODE_ASSIGN,       // = and the compound assignments
    NODE_LOGICAL,      // && ||
    NODE_CONDITIONAL,  // ?:
    NODE_INDEX,        // a[i]
    NODE_MEMBER,       // s.name
    NODE_COMMA,        // a, b
    NODE_INITIALIZER   // { ... } as the right side of a plain =
};

// Evaluating a right operand that changes variables (or may, by a call) can
// change the value of the left one: the left is then read only when the
// operator applies, as the token walk reads it.
constexpr uint8_t NODE_HAS_EFFECTS = 1;
// An argument written `=x`: passed as a copy.
constexpr uint8_t NODE_FORCE_COPY = 2;
// A binary node whose left operand is read when the operator applies.
constexpr uint8_t NODE_READ_LATE = 4;
// The node's consumer (a parent with a fast path, a condition, an
// assignment) has already tried the node's fast path when its general
// runner is reached: trying again would only repeat the failed attempt.
constexpr uint8_t NODE_QUICK_TRIED = 8;
// The node's fast path has been chosen (each node is bound once).
constexpr uint8_t NODE_QUICK_BOUND = 16;
// A variable's update by numbers (`v = e`, `v op= e`, `v++` with e free of
// calls and members): it holds no block for the statement, and a raised
// error is its false result, so a statement of it needs neither the
// statement's keep-alive mark nor a look at the status (its value is still
// released: the general fallback may give a made item).
constexpr uint8_t NODE_PLAIN_UPDATE = 32;

// Nesting of compiled statements and expression trees is bounded, so that
// running a body needs a known amount of machine stack: the stack is checked
// on entry to each body instead of at every statement. Deeper bodies stay on
// the token walk, which checks as it goes.
// Long else-if chains and sums nest too: the bound leaves room for them,
// and the stack's reserve above each check covers that many levels.
constexpr int kMaxCompiledNesting = 400;

struct Node {
    NodeRunner run;
    QuickRunner quick;  // null where there is no numeric fast path
    uint8_t kind;
    uint8_t flags;
    uint8_t immediate;  // constants: 1 integer, 2 float (in number/integer)
    int32_t integer;
    double number;
    int16_t code;       // operator code
    uint16_t depth;     // levels of the tree this node heads
    int32_t slot;       // NODE_LOCAL
    Token* token;       // the operand's token, or the operator token
    Token* at;          // where the token walk stands when it applies this node
    Node* left;         // operand of unary nodes; base of index and member
    Node* right;        // index expression, right operand, second branch
    Node* third;        // the other branch of ?:
    Node** args;        // NODE_CALL
    uint32_t argCount;
    // NODE_MEMBER: where the member was last found in its structure; tried
    // first, since one access site nearly always meets the same layout.
    mutable uint32_t memberPosition;
};

enum StatementKind : uint8_t {
    STMT_EXPRESSION,
    STMT_EMPTY,
    STMT_BLOCK,
    STMT_IF,
    STMT_WHILE,
    STMT_DO,
    STMT_FOR,
    STMT_RETURN,
    STMT_BREAK,
    STMT_CONTINUE,
    STMT_SWITCH,   // its items (cases, default, statements) are its body list
    STMT_CASE,     // `case value:` inside a switch body
    STMT_DEFAULT,  // `default:` inside a switch body
    STMT_LABEL,    // `name:` and the statement it labels (body; none at a block's end)
    STMT_GOTO      // `goto name;` (the token holds the name)
};

struct Statement {
    uint8_t kind;
    Token* token;        // where the statement starts
    Node* expression;    // expression, return value, or loop/if condition
    Node* increment;     // for
    Statement* init;     // for
    Statement* body;     // if part, loop body; first statement of a block
    Statement* other;    // else part
    Statement* next;     // next statement of the same list
    // Where the walk stands when it checks that a value is defined: the '{'
    // after a switch's selector, the token after a case's colon.
    Token* at;
};

struct CompiledFunction;

// Chooses the node's runner (and a constant's immediate value); the
// operands' numeric fast paths are chosen first.
void BindRunner(Node* n);
// Chooses the node's numeric fast path (its operands' first).
void BindQuick(Node* n);

// Null when the body uses something only the token walk runs.
CompiledFunction* CompileFunction(FunctionRecord* record);
void FreeCompiledFunction(CompiledFunction* code);
// Runs a prepared, compiled body in its frame (locals and arguments set up
// by the caller, as for the token walk).
void RunCompiled(Interpreter* frame, const CompiledFunction* code);
