// Expression evaluation: precedence climbing straight over the token list,
// with the operand stack doubling as the operator stack; skip mode walks the
// same code with no effects.
#pragma once
#include <cstddef>
#include <cstdint>
#include "eval/interpreter.h"

struct Interpreter;
struct OperandStack;
struct Token;
struct VarRef;

// On return *cursor stands on the first token not consumed. The value, when
// *hasValue is set, is the top item of `stack`; the caller pops it.
bool EvaluateExpression(Interpreter* frame, OperandStack* stack, Token** cursor, Token* end,
                        bool* hasValue, bool execute, bool consumeSemicolon, bool allowComma);
// The truth value of the condition of if/while/do/for; 0 when skipping.
int EvaluateCondition(Interpreter* frame, OperandStack* stack, Token** cursor, Token* end,
                      bool execute);
// The array of an initializer list `{ ... }` (type and dims 0: from the first
// element), or null after a raised error.
VarRef* BuildArrayInitializer(Interpreter* frame, Token* open, int type, int dims);

// The top of `stack` indexed by i, or its member named by the member token,
// replaces it: an lvalue element or member of a variable, a copy of one of a
// temporary. False after a raised error.
bool ApplyIndex(Interpreter* frame, OperandStack* stack, int32_t i);
bool ApplyMember(Interpreter* frame, OperandStack* stack, Token* member);

// Records where the interpreter's stack starts; called once at start.
void MarkStackBase();

// Stack space: 8000 when the machine stack is nearly used up or calls nest
// too deeply. Raises and returns false then. Checked at every statement and
// expression, so the common case is a comparison inline.
extern const char* StackBase;
extern ptrdiff_t StackBudget;
constexpr int32_t kMaxCallDepth = 200000;
bool StackSpaceError(Interpreter* frame);
inline bool CheckStackSpace(Interpreter* frame) {
    intptr_t used = reinterpret_cast<intptr_t>(StackBase) -
                    reinterpret_cast<intptr_t>(__builtin_frame_address(0));
    if (__builtin_expect(used > StackBudget || frame->depth > kMaxCallDepth, 0))
        return StackSpaceError(frame);
    return true;
}
