// The operators over every kind of operand: results with their promoted
// types, and the errors of the permission table.
#include <cmath>
#include <limits>
#include "helpers.h"

namespace {

// b byte, i integer, f float, u undefined, a array {1,2,3}, e empty array,
// s structure {x: 1}, t text "abc"; `temp` pushes it as a temporary.
struct Operand {
    // Only the kinds b, i and f use number.
    char kind;
    double number = 0;
    bool temp = false;
};
Operand B(double v) { return {'b', v}; }
Operand I(double v) { return {'i', v}; }
Operand F(double v) { return {'f', v}; }
Operand U() { return {'u'}; }
Operand A() { return {'a'}; }
Operand E() { return {'e'}; }
Operand S() { return {'s'}; }
// An operand marked this way is pushed as a temporary, so assigning to it or incrementing it must
// fail with 1704.
Operand Tmp(Operand o) { o.temp = true; return o; }

// NaN is compared with isnan in Check, since NaN never equals itself.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const int32_t MIN = std::numeric_limits<int32_t>::min();
const int32_t MAX = std::numeric_limits<int32_t>::max();

struct Case {
    Operand left;   // kind 0: a unary operator
    int op;
    Operand right;
    char type;      // expected result type; 0 when an error is expected
    double value;
    int error;
};

// U always builds a variable and ignores temp, and any kind not listed here, such as 't', builds
// the text "abc".
VarRef* Build(TestValues& v, const Operand& o) {
    Role role = o.temp ? TEMPORARY : VARIABLE;
    switch (o.kind) {
    case 'b': return v.Byte(uint8_t(o.number), role);
    case 'i': return v.Int(int32_t(o.number), role);
    case 'f': return v.Float(o.number, role);
    case 'u': return v.Undefined();
    case 'a': return v.Ints({1, 2, 3}, role);
    case 'e': return v.Ints({}, role);
    case 's': return v.Struct({{"x", 1}}, role);
    default: return v.Text("abc", role);
    }
}

// Trace text made of each operand's kind and number around the operator's text, so a failing row
// can be told apart.
std::string Describe(const Case& c) {
    std::string s;
    if (c.left.kind) s += std::string(1, c.left.kind) + std::to_string(c.left.number) + " ";
    return s + CodeText(c.op) + " " + std::string(1, c.right.kind) + std::to_string(c.right.number);
}

// Pushes the left operand, if any, then the operator cell, then the right operand, and applies the
// operator. The check that an assignment returns its left operand relies on the codes from
// TK_ASSIGN to TK_SHR_ASSIGN being contiguous. An ASSERT failing here ends only this Check, so
// later rows still run.
void Check(const Case& c) {
    SCOPED_TRACE(Describe(c));
    TestValues v;
    OperandStack stack;
    InitStack(&stack);
    VarRef* left = c.left.kind ? Build(v, c.left) : nullptr;
    if (left) v.Push(&stack, left);
    v.PushOperator(&stack, c.op);
    v.Push(&stack, Build(v, c.right));
    testing::internal::CaptureStderr();
    int ok = ApplyOperator(&v.interp, &stack);
    int error = ErrorNumber(testing::internal::GetCapturedStderr());
    if (c.type == 0) {
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(v.interp.status, STATUS_ERROR);
        // An undefined operand may be reported as either 1607 or 1608.
        if (c.error == 1607) EXPECT_TRUE(error == 1607 || error == 1608) << error;
        else EXPECT_EQ(error, c.error);
    } else {
        ASSERT_EQ(ok, 1) << "error " << error;
        ASSERT_EQ(stack.count, 1u);
        VarRef* result = ItemRef(stack.top);
        // Every result is read through GetFloat, so byte and integer results compare as doubles,
        // for example 44.0 for a byte 44.
        int expectedType = c.type == 'b' ? KRO_BYTE : c.type == 'i' ? KRO_INT : KRO_FLOAT;
        EXPECT_EQ(result->block->type, expectedType);
        EXPECT_EQ(RemainingDims(result), 0);
        if (std::isnan(c.value)) EXPECT_TRUE(std::isnan(GetFloat(result)));
        else EXPECT_EQ(GetFloat(result), c.value);
        // Plain operators give a new temporary, assignments the left operand.
        if (c.op >= TK_ASSIGN && c.op <= TK_SHR_ASSIGN) EXPECT_EQ(result, left);
        else EXPECT_EQ(result->flags, 0);
    }
    // Releases the result and any temporaries the stack owns; the variables are freed when
    // TestValues goes out of scope.
    ClearStack(&stack);
}

// Byte arithmetic wraps modulo 256: 200+100 gives 44, 10-20 gives 246, 20*13 gives 4. A byte with
// an integer promotes to integer (300). Division truncates toward zero (-7/2 is -3, -7%2 is -1).
// Integers wrap: MAX+1 is MIN, 65536*65536 is 2^32, which wraps to 0, and MIN/-1 stays MIN. Any
// zero or NaN divisor gives 1702, % with a float 1612, a structure 1605, an array with a scalar
// 1604, and two arrays 1701.
const Case kArithmetic[] = {
    {B(200), TK_ADD, B(100), 'b', 44, 0},
    {B(200), TK_ADD, I(100), 'i', 300, 0},
    {B(10), TK_SUB, B(20), 'b', 246, 0},
    {B(20), TK_MUL, B(13), 'b', 4, 0},
    {B(7), TK_DIV, B(2), 'b', 3, 0},
    {B(200), TK_MOD, B(7), 'b', 4, 0},
    {I(7), TK_DIV, I(2), 'i', 3, 0},
    {I(-7), TK_DIV, I(2), 'i', -3, 0},
    {I(-7), TK_MOD, I(2), 'i', -1, 0},
    {F(7), TK_DIV, I(2), 'f', 3.5, 0},
    {I(1), TK_ADD, F(0.5), 'f', 1.5, 0},
    {I(MAX), TK_ADD, I(1), 'i', MIN, 0},
    {I(MIN), TK_SUB, I(1), 'i', MAX, 0},
    {I(65536), TK_MUL, I(65536), 'i', 0, 0},
    {I(MIN), TK_DIV, I(-1), 'i', MIN, 0},
    {I(MIN), TK_MOD, I(-1), 'i', 0, 0},
    {I(5), TK_MOD, I(0), 0, 0, 1702},
    {I(5), TK_DIV, I(0), 0, 0, 1702},
    {B(5), TK_DIV, B(0), 0, 0, 1702},
    {F(1), TK_DIV, F(0), 0, 0, 1702},
    {F(1), TK_DIV, F(NaN), 0, 0, 1702},
    {F(5.5), TK_MOD, I(2), 0, 0, 1612},
    {I(5), TK_MOD, F(2), 0, 0, 1612},
    {S(), TK_MUL, I(2), 0, 0, 1605},
    {I(2), TK_ADD, S(), 0, 0, 1605},
    {A(), TK_MUL, I(2), 0, 0, 1604},
    {I(2), TK_DIV, A(), 0, 0, 1604},
    {U(), TK_ADD, I(1), 0, 0, 1607},
    {I(1), TK_SUB, U(), 0, 0, 1607},
    {A(), TK_ADD, A(), 0, 0, 1701},
};

// >> shifts in zeros: -16 is 0xFFFFFFF0, and one place right gives 0x7FFFFFF8, which is
// 2147483640. Only the low five bits of the count count: 33 acts as 1, and -1 as 31, giving MIN. A
// byte wraps (0x80<<1 is 0) unless the count is an integer, which promotes the result (256).
const Case kBitsAndShifts[] = {
    {I(-16), TK_SHR, I(1), 'i', 2147483640.0, 0},
    {I(1), TK_SHL, I(33), 'i', 2, 0},
    {I(1), TK_SHL, I(-1), 'i', MIN, 0},
    {I(6), TK_BITAND, I(3), 'i', 2, 0},
    {I(6), TK_BITOR, I(3), 'i', 7, 0},
    {I(6), TK_BITXOR, I(3), 'i', 5, 0},
    {B(0xF0), TK_BITOR, B(0x0F), 'b', 255, 0},
    {B(0x80), TK_SHL, B(1), 'b', 0, 0},
    {B(1), TK_SHL, I(8), 'i', 256, 0},
    {F(1), TK_BITAND, I(1), 0, 0, 1612},
    {I(1), TK_SHR, F(1), 0, 0, 1612},
    {I(1), TK_BITOR, A(), 0, 0, 1604},
    {S(), TK_BITXOR, I(1), 0, 0, 1605},
};

// Results are always the integer 0 or 1, and mixed types compare by value, so the integer -1 is
// below the byte 0. NaN equals NaN and is not below 1. Structures can be tested for equality but
// not ordered (1605). An empty array equals 0, while a non-empty one is above 0 and equal to
// neither 0 nor 5.
const Case kComparisons[] = {
    {I(3), TK_LT, F(3.5), 'i', 1, 0},
    {B(200), TK_GT, I(100), 'i', 1, 0},
    {I(-1), TK_LT, B(0), 'i', 1, 0},
    {I(2), TK_GE, I(2), 'i', 1, 0},
    {I(2), TK_NE, I(2), 'i', 0, 0},
    {F(NaN), TK_EQ, F(NaN), 'i', 1, 0},
    {F(NaN), TK_LT, I(1), 'i', 0, 0},
    {S(), TK_EQ, S(), 'i', 1, 0},
    {S(), TK_LT, S(), 0, 0, 1605},
    {S(), TK_EQ, I(1), 'i', 0, 0},
    {E(), TK_EQ, I(0), 'i', 1, 0},
    {I(0), TK_EQ, E(), 'i', 1, 0},
    {A(), TK_EQ, I(0), 'i', 0, 0},
    {A(), TK_GT, I(0), 'i', 1, 0},
    {I(0), TK_LT, A(), 'i', 1, 0},
    {A(), TK_EQ, I(5), 'i', 0, 0},
    {U(), TK_EQ, I(0), 0, 0, 1607},
};

// Negation wraps: -1 as a byte is 255, and -MIN stays MIN. ~ on the float 2.5 gives -3 and stays a
// float, which matches complementing the truncated 2. ! gives 1 for an empty array, NaN and 0, and
// 0 for a non-empty array. A byte decremented from 0 gives 255.
const Case kUnary[] = {
    {{0}, TK_NEG, B(1), 'b', 255, 0},
    {{0}, TK_NEG, I(MIN), 'i', MIN, 0},
    {{0}, TK_NEG, F(2.5), 'f', -2.5, 0},
    {{0}, TK_COMPL, F(2.5), 'f', -3, 0},
    {{0}, TK_COMPL, B(0), 'b', 255, 0},
    {{0}, TK_COMPL, I(0), 'i', -1, 0},
    {{0}, TK_PLUS, B(7), 'b', 7, 0},
    {{0}, TK_NOT, E(), 'i', 1, 0},
    {{0}, TK_NOT, A(), 'i', 0, 0},
    {{0}, TK_NOT, F(NaN), 'i', 1, 0},
    {{0}, TK_NOT, I(0), 'i', 1, 0},
    {{0}, TK_NOT, S(), 0, 0, 1605},
    {{0}, TK_PLUS, A(), 0, 0, 1604},
    {{0}, TK_COMPL, A(), 0, 0, 1604},
    {{0}, TK_NEG, S(), 0, 0, 1605},
    {{0}, TK_NEG, U(), 0, 0, 1607},
    {{0}, TK_INC, I(4), 'i', 5, 0},
    {{0}, TK_DEC, B(0), 'b', 255, 0},
    {{0}, TK_INC, Tmp(I(4)), 0, 0, 1704},
    {{0}, TK_INC, S(), 0, 0, 1605},
    {{0}, TK_DEC, U(), 0, 0, 1607},
};

// The result takes the left operand's type: 2.7 and -2.7 truncate to 2 and -2, and 300 and -1
// stored in a byte give 44 and 255. An undefined left operand takes the float. 7*=1.5 gives 10.5,
// kept as 10. -16>>=28 gives 0xFFFFFFF0>>28, which is 15. A byte 250+=10 wraps to 4.
const Case kAssignments[] = {
    {I(0), TK_ASSIGN, F(2.7), 'i', 2, 0},
    {I(0), TK_ASSIGN, F(-2.7), 'i', -2, 0},
    {B(0), TK_ASSIGN, I(300), 'b', 44, 0},
    {B(0), TK_ASSIGN, I(-1), 'b', 255, 0},
    {U(), TK_ASSIGN, F(2.5), 'f', 2.5, 0},
    {Tmp(I(1)), TK_ASSIGN, I(2), 0, 0, 1704},
    {I(1), TK_ASSIGN, U(), 0, 0, 1607},
    {I(7), TK_MUL_ASSIGN, F(1.5), 'i', 10, 0},
    {I(7), TK_DIV_ASSIGN, I(0), 0, 0, 1702},
    {I(7), TK_MOD_ASSIGN, F(2), 0, 0, 1612},
    {F(7), TK_AND_ASSIGN, I(1), 0, 0, 1612},
    {I(1), TK_SHL_ASSIGN, I(4), 'i', 16, 0},
    {I(-16), TK_SHR_ASSIGN, I(28), 'i', 15, 0},
    {B(250), TK_ADD_ASSIGN, I(10), 'b', 4, 0},
    {I(5), TK_SUB_ASSIGN, I(7), 'i', -2, 0},
    {I(1), TK_ADD_ASSIGN, A(), 0, 0, 1604},
    {A(), TK_SUB_ASSIGN, A(), 0, 0, 1604},
    {S(), TK_ADD_ASSIGN, I(1), 0, 0, 1605},
    {Tmp(I(1)), TK_ADD_ASSIGN, I(1), 0, 0, 1704},
    {U(), TK_ADD_ASSIGN, I(1), 0, 0, 1607},
    {I(1), TK_XOR_ASSIGN, S(), 0, 0, 1605},
};

// Every row goes through Check separately, and SCOPED_TRACE names the row that failed.
TEST(OperatorTable, Arithmetic) { for (const Case& c : kArithmetic) Check(c); }
TEST(OperatorTable, BitsAndShifts) { for (const Case& c : kBitsAndShifts) Check(c); }
TEST(OperatorTable, Comparisons) { for (const Case& c : kComparisons) Check(c); }
TEST(OperatorTable, Unary) { for (const Case& c : kUnary) Check(c); }
TEST(OperatorTable, Assignments) { for (const Case& c : kAssignments) Check(c); }

// A binary operator with nothing below it on the stack fails with 1705.
TEST(OperatorTable, BinaryOperatorWithoutLeftOperand) {
    TestValues v;
    OperandStack stack;
    InitStack(&stack);
    v.PushOperator(&stack, TK_MUL);
    v.Push(&stack, v.Int(2));
    testing::internal::CaptureStderr();
    EXPECT_EQ(ApplyOperator(&v.interp, &stack), 0);
    EXPECT_EQ(ErrorNumber(testing::internal::GetCapturedStderr()), 1705);
    ClearStack(&stack);
}

} // namespace
