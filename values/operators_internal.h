// Handlers behind ApplyOperator, shared between the operator files. Each
// pushes its result (a new temporary) on the stack; the assignments instead
// remove their own items and leave the left operand on top.
#pragma once
#include <cstdint>

struct Interpreter;
struct OperandStack;
struct VarRef;

// `code` is the binary or unary operator to compute (a compound assignment
// passes its plain operator). `left` is null for unary operators.
using OperatorHandler = int (*)(Interpreter* interp, OperandStack* stack, int code,
                                VarRef* left, VarRef* right);

int ArithmeticHandler(Interpreter*, OperandStack*, int code, VarRef* left, VarRef* right);
int AddSubtractHandler(Interpreter*, OperandStack*, int code, VarRef* left, VarRef* right);
int BitwiseHandler(Interpreter*, OperandStack*, int code, VarRef* left, VarRef* right);
int CompareHandler(Interpreter*, OperandStack*, int code, VarRef* left, VarRef* right);
int UnaryHandler(Interpreter*, OperandStack*, int code, VarRef* left, VarRef* right);

// A binary operator on two numeric scalars, computed and pushed as its
// handler would; false, pushing nothing, for any other operands and for a
// result the handler reports as an error.
bool ApplyToNumbers(OperandStack* stack, int code, const VarRef* left, const VarRef* right);

// Larger of the two numeric type codes: the type arithmetic computes in.
inline int PromotedType(int a, int b) { return a > b ? a : b; }

// True when the value at that stack position is a constant of the program
// text (the program's own value token, which no name holds): its block must
// not be handed out.
bool IsConstantAt(OperandStack* stack, uint32_t position);
// A new temporary holding a copy of the one-dimensional array that a
// constant denotes, seen from the same position; null when it cannot be copied.
VarRef* CopyConstantArray(const VarRef* source);
