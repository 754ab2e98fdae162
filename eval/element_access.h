// Indexing and member access on the top of an operand stack, for the
// runners' general paths.
#pragma once
#include <cstdint>

struct Interpreter;
struct OperandStack;
struct Token;

// The top of `stack` indexed by i, or its member named by the member token,
// replaces it: an lvalue element or member of a variable, a copy of one of a
// temporary. False after a raised error.
bool ApplyIndex(Interpreter* frame, OperandStack* stack, int32_t i);
bool ApplyMember(Interpreter* frame, OperandStack* stack, Token* member);
