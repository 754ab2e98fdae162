// The compiled form of a function: its token list translated once, before its
// first run, into a tree of pre-resolved nodes. Each node keeps the token the
// program stands on when it applies the node, so errors name their line.
// Every body translates: text that forms no valid construct becomes an error
// node, raised when control reaches it (see compile.cpp for when that is).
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
    NODE_INITIALIZER,  // { ... } as the right side of a plain = (elements in args)
    NODE_ERROR         // evaluates left, then right, then raises message `code`
};

// Evaluating a right operand that changes variables (or may, by a call) can
// change the value of the left one: the left is then read only when the
// operator applies, as the program reads it then.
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

// An error node whose message is raised only when its construct runs:
// code that is passed over without running (an untaken branch, a goto's
// search) never looks inside arguments, indexes, initializers or members.
constexpr uint8_t NODE_RUN_ONLY = 64;

// Trees deeper than this check the machine stack as they are evaluated and
// take no numeric fast path (which recurses unchecked); shallower ones, all
// but the rarest, pay nothing for deep nesting.
constexpr uint32_t kCheckedDepth = 48;

struct Node {
    NodeRunner run;
    QuickRunner quick;  // null where there is no numeric fast path
    uint8_t kind;
    uint8_t flags;
    uint8_t immediate;  // constants: 1 integer, 2 float (in number/integer)
    int32_t integer;
    double number;
    int16_t code;       // operator code; NODE_ERROR: message index (0: right raises)
    uint32_t depth;     // levels of the tree this node heads
    int32_t slot;       // NODE_LOCAL
    Token* token;       // the operand's token, or the operator token
    Token* at;          // where the program stands when it applies this node
    Node* left;         // operand of unary nodes; base of index and member
    Node* right;        // index expression, right operand, second branch
    Node* third;        // the other branch of ?:
    Node** args;        // NODE_CALL, NODE_INITIALIZER
    uint32_t argCount;
    // The first error that passing over this tree without running it raises
    // (a parse error inside it), or null: untaken branches raise it.
    const Node* skipError;
    NodeRunner inner;   // a stack-checked deep node: its own runner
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
    STMT_GOTO,     // `goto name;` (the token holds the name)
    STMT_ERROR     // raises its expression's error whenever it is reached
};

// Where a malformed for or do statement raises its fault: before the
// initialization, after it, after a true test, or (do) after the first pass.
enum FaultStage : uint8_t { FAULT_NONE, FAULT_BEFORE_INIT, FAULT_AFTER_INIT, FAULT_AFTER_TEST,
                            FAULT_AFTER_PASS };

struct Statement {
    uint8_t kind;
    Token* token;        // where the statement starts
    Node* expression;    // expression, return value, or loop/if condition
    Node* increment;     // for
    Statement* init;     // for
    Statement* body;     // if part, loop body; first statement of a block
    Statement* other;    // else part; for: an increment that is not an expression
    Statement* next;     // next statement of the same list
    const Node* fault;   // for, do: the head's error, raised at faultStage
    const Node* skipError;   // what passing over the statement raises, or null
    uint8_t faultStage;
    uint8_t checksStack;     // nests deep enough to check the machine stack
    // Where the program stands when it checks that a value is defined: the '{'
    // after a switch's selector, the token after a case's colon.
    Token* at;
};

struct CompiledFunction;

// Chooses the node's runner (and a constant's immediate value); the
// operands' numeric fast paths are chosen first.
void BindRunner(Node* n);
// Chooses the node's numeric fast path (its operands' first).
void BindQuick(Node* n);

// Never null: every body translates, errors and all.
CompiledFunction* CompileFunction(FunctionRecord* record);
// How each translated body gets its runners (installed by the runners).
void SetRunnerBinder(void (*bind)(CompiledFunction* code));
// The first error in the body's text, or null: what --check reports.
const Node* FirstError(const CompiledFunction* code);
// Raises an error node's own message at its position, without running it.
void RaiseErrorNode(Interpreter* frame, const Node* error);
void FreeCompiledFunction(CompiledFunction* code);
// Runs a prepared, compiled body in its frame (locals and arguments set up
// by the caller).
void RunCompiled(Interpreter* frame, const CompiledFunction* code);
